/*
 * Drives the automatic calibration dialog through a set of state flags. on_start checks the
 * options and the chosen outputs, and the optional before_start callback may defer begin_run,
 * which starts the measurement on the worker thread. A poll timer then runs PollAutoCal jobs.
 * Replies arrive through on_message: on_status moves the progress and queues the data to fetch in
 * wanted_, while on_eq_band and on_spectrum_point store results and redraw. A run ends either on
 * the amplifier's side (finish_run) or on the window's side (request_stop, send_stop, end_run).
 * Afterwards decide or on_close sends the apply or discard choice. run_job keeps a count of
 * pending results that busy() reports.
 */
#include "dialogs/autocal/auto_cal_window.h"

#include <QCloseEvent>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "base/log.h"
#include "link/device_link.h"
#include "link/dsp_subcommands.h"
#include "link/messages.h"
#include "link/update_records.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "ui/controls/custom_controls.h"
#include "ui/controls/ui_equalizer_ac.h"
#include "ui/message_box.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

constexpr uint32_t kGreyText = 0xFF888888;

QString key_text(std::string_view key) {
  // Wraps a text key as "${key}", the same form as the literal keys set on controls in this file.
  return QStringLiteral("${%1}").arg(QLatin1String(key.data(), static_cast<qsizetype>(key.size())));
}

struct CorrectionOption {
  const char* name;
  uint32_t bit;
};
// Maps each correction check box to the bit on_option sets or clears in module_.
constexpr CorrectionOption kCorrectionOptions[] = {
    {"irc_eq", kIrcCorrectEq}, {"irc_delay", kIrcCorrectDelay}, {"irc_phase", kIrcCorrectPhase}};

}  // namespace

AutoCalWindow::AutoCalWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, BeforeStart before_start)
    : ui::Window(owner),
      manager_(manager),
      link_(link),
      before_start_(std::move(before_start)),
      curve_freq_(AutoCalCurveFrequencies()) {
  setObjectName(QStringLiteral("AutoCalWnd"));
  // The layout names the curve display and the progress ring.
  ui::register_custom_controls();
  load_layout(QStringLiteral("xml/auto_cal.ui"));
  if (auto* ac = control(QStringLiteral("equalizer_ac")).as<ui::UIEqualizerAc>()) {
    ac->setLegendLabels(QStringLiteral("${lbl_legend_correction}"), QStringLiteral("${lbl_legend_measured}"));
  }
  control(QStringLiteral("display_eq")).set_selected(show_eq_);
  control(QStringLiteral("display_spk")).set_selected(show_spectrum_);
  set_up_channels();
  show_idle_buttons();
  set_slot(WindowSlot::Calibration);
}

AutoCalWindow::~AutoCalWindow() = default;

QString AutoCalWindow::channel_name(int channel) const {
  QString name = QStringLiteral("CH%1").arg(channel + 1);
  // Channel 0 becomes "CH1", followed by a space and the translated role name when RoleName gives
  // one.
  if (const auto role = RoleName(manager_.LiveProfile().outputRole.value_or(channel, kRoleEmpty))) {
    name += QLatin1Char(' ') + ui::tr_key(key_text(*role));
  }
  return name;
}

void AutoCalWindow::set_up_channels() {
  blocks_ = AutoCalBlocks(manager_.LiveProfile());
  auto* ac = control(QStringLiteral("equalizer_ac")).as<ui::UIEqualizerAc>();
  for (int i = 0; i < kAutoCalOutputs; ++i) {
    ui::Control box = control(QStringLiteral("ch_checkbox_%d"), i);
    const AutoCalBlock block = blocks_[static_cast<size_t>(i)];
    // Only the first output starts chosen; the user adds the others.
    box.set_selected(i == 0 && block == AutoCalBlock::None);
    // A blocked output's box cannot be ticked and gets kGreyText. on_start also ignores disabled
    // boxes.
    box.set_enabled(block == AutoCalBlock::None);
    if (block != AutoCalBlock::None) box.set_text_color(kGreyText);
    // visible_ starts in step with the boxes, so only ticked outputs show curves.
    visible_[static_cast<size_t>(i)] = box.selected();
    if (ac) ac->setChannelName(i, channel_name(i));
  }
  redraw_eq();
  redraw_spectra();
}

void AutoCalWindow::redraw_eq() {
  auto* ac = control(QStringLiteral("equalizer_ac")).as<ui::UIEqualizerAc>();
  if (!ac) return;
  for (int i = 0; i < kAutoCalOutputs; ++i) {
    const std::vector<double> db = results_.CorrectionCurve(i);
    ac->setEqCurve(i, curve_freq_, db);
    // Every curve is set, but it is shown only when both the EQ display and its output's box are
    // on.
    ac->setEqVisible(i, show_eq_ && visible_[static_cast<size_t>(i)]);
  }
}

void AutoCalWindow::redraw_spectra() {
  auto* ac = control(QStringLiteral("equalizer_ac")).as<ui::UIEqualizerAc>();
  if (!ac) return;
  for (int i = 0; i < kAutoCalOutputs; ++i) {
    std::vector<ui::SpectrumPoint> points;
    for (const IrcPoint& p : results_.SpectrumCurve(i)) points.push_back({p.freq, p.level});
    ac->setSpectrum(i, points);
    ac->setSpectrumVisible(i, show_spectrum_ && visible_[static_cast<size_t>(i)]);
  }
}

void AutoCalWindow::show_idle_buttons() {
  control(QStringLiteral("start_auto_cal")).set_text(QStringLiteral("${start_irc}"));
  control(QStringLiteral("start_auto_cal")).set_enabled(true);
  control(QStringLiteral("closebtn")).set_enabled(true);
}

// ------------------------------------------------------------------------------------ notifications

std::vector<ui::NotifyRoute> AutoCalWindow::make_routes() {
  using namespace ui::event;
  return {
      {"irc_eq", kSelectChanged, ui::handler_of(this, &AutoCalWindow::on_option), "correction option"},
      {"irc_delay", kSelectChanged, ui::handler_of(this, &AutoCalWindow::on_option), "correction option"},
      {"irc_phase", kSelectChanged, ui::handler_of(this, &AutoCalWindow::on_option), "correction option"},
      {"ch_checkbox_*", kSelectChanged, ui::handler_of(this, &AutoCalWindow::on_option), "show output"},
      {"display_eq", kSelectChanged, ui::handler_of(this, &AutoCalWindow::on_option), "show EQ"},
      {"display_spk", kSelectChanged, ui::handler_of(this, &AutoCalWindow::on_option), "show spectra"},
      {"start_auto_cal", kClick, ui::handler_of(this, &AutoCalWindow::on_start), "start"},
      {"irc_save_data", kClick, [this](const ui::Notification&) { decide(kIrcApply); }, "apply"},
      {"irc_cancel_data", kClick, [this](const ui::Notification&) { decide(kIrcDiscard); }, "discard"},
      {"closebtn", kClick, ui::handler_of(this, &AutoCalWindow::on_close), "close"},
  };
}

void AutoCalWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void AutoCalWindow::on_option(const ui::Notification& n) {
  const bool on = control(n.name).selected();
  for (const CorrectionOption& option : kCorrectionOptions) {
    // A correction box only changes module_ and returns. Every other name falls through to the
    // display toggles below.
    if (n.name != QLatin1String(option.name)) continue;
    module_ = on ? (module_ | option.bit) : (module_ & ~option.bit);
    if (option.bit == kIrcCorrectPhase) logf("mOptionIrcDelay %d\n", on ? 1 : 0);
    logf("mIrcModel %02x\n", module_);
    return;
  }
  const QLatin1String box_prefix("ch_checkbox_");
  // The box number follows the prefix; for example, "ch_checkbox_3" gives 3.
  const int box = n.name.startsWith(box_prefix) ? n.name.mid(box_prefix.size()).toInt() : -1;
  if (n.name.startsWith(box_prefix) && box >= 0 && box < kAutoCalOutputs) {
    visible_[static_cast<size_t>(box)] = on;
    redraw_eq();
    redraw_spectra();
  } else if (n.name == QLatin1String("display_eq")) {
    show_eq_ = on;
    redraw_eq();
  } else if (n.name == QLatin1String("display_spk")) {
    show_spectrum_ = on;
    redraw_spectra();
  }
}

// ------------------------------------------------------------------------------------ the run

void AutoCalWindow::on_start() {
  // While a run is going, begin_run has relabelled this button as the stop button.
  if (running_) {
    request_stop(Fault{});
    return;
  }
  if (busy()) return;
  // At least one correction bit must be set before a run can start.
  if (module_ == 0) {
    ui::MessageBox::show(this, QStringLiteral("${tips}"), QStringLiteral("${irc_option_warning_tips}"),
                         {QStringLiteral("${confirm}")});
    return;
  }
  std::array<bool, kAutoCalEffects> effects{};
  for (int i = 0; i < kAutoCalEffects; ++i)
    effects[static_cast<size_t>(i)] = control(QStringLiteral("audio_effect_%d"), i).selected();
  eq_mode_ = AutoCalEqMode(effects);
  std::array<bool, kAutoCalOutputs> chosen{};
  for (int i = 0; i < kAutoCalOutputs; ++i) {
    const ui::Control box = control(QStringLiteral("ch_checkbox_%d"), i);
    // A disabled box is skipped even if it is ticked, so blocked outputs never enter channels_.
    chosen[static_cast<size_t>(i)] = box.selected() && box.enabled();
  }
  channels_ = AutoCalChannelMask(chosen);
  logf("mIrcCh = 0x%x\n", channels_);
  if (channels_ == 0) {
    // A measurement without outputs would finish with a result that changes nothing.
    ui::MessageBox::notice(this, QStringLiteral("${irc_channel_warning_tips}"));
    return;
  }
  decided_ = false;
  if (!link_.is_open()) {
    ui::MessageBox::notice(this, QStringLiteral("${irc_not_connected}"));
    return;
  }
  if (!before_start_) {
    begin_run();
    return;
  }
  // Applying a result overwrites the tuned EQ of every measured output: the opener backs it up first.
  control(QStringLiteral("start_auto_cal")).set_enabled(false);
  // The QPointer becomes null if the window is destroyed before go_on arrives, and the callback
  // then does nothing.
  QPointer<AutoCalWindow> self(this);
  before_start_([self](bool go_on) {
    if (!self) return;
    self->control(QStringLiteral("start_auto_cal")).set_enabled(true);
    if (go_on) self->begin_run();
  });
}

void AutoCalWindow::begin_run() {
  // Every result and flag from a previous run is reset before the start job is queued.
  results_.Clear();
  redraw_eq();
  redraw_spectra();
  wanted_.clear();
  fault_ = Fault{};
  unheard_polls_ = 0;
  status_ = IRC_RET_START_TEST;
  progress_ = 0;
  completed_ = false;
  decided_ = false;
  applied_ = false;
  stopping_ = false;
  running_ = true;
  control(QStringLiteral("progress")).set_value(0);
  control(QStringLiteral("start_auto_cal")).set_text(QStringLiteral("${stop}"));
  control(QStringLiteral("tips")).set_text(QStringLiteral("${start_irc_tips}"));
  control(QStringLiteral("closebtn")).set_enabled(false);
  logf("AutoCalThread begin\n");
  DeviceLink* link = &link_;
  const AutoCalRequest request{module_, channels_, eq_mode_};
  // The job captures the link pointer and a copy of the request rather than the window, because it
  // runs on the worker thread.
  run_job<bool>(
      [link, request](const std::atomic<bool>&) { return StartAutoCal(*link, request); },
      [this](bool started) {
        // A stop requested while the start was under way is sent only now, because request_stop
        // skipped sending it while busy().
        if (stopping_) {
          send_stop();
        } else if (!started) {
          end_run(
              Fault{link_.is_open() ? QStringLiteral("${irc_no_answer}") : QStringLiteral("${irc_device_lost}"), {}});
        } else {
          start_timer(kAutoCalPollTimer, kAutoCalPollMs);
        }
      });
}

void AutoCalWindow::on_timer(int id) {
  if (id == kAutoCalPollTimer) poll();
}

void AutoCalWindow::poll() {
  // A poll still waiting for its reply is not overtaken; its own read is bounded.
  if (!running_ || stopping_ || busy()) return;
  heard_in_poll_ = false;
  DeviceLink* link = &link_;
  // std::exchange hands the queued requests to this job and empties wanted_, so reports that
  // arrive during the poll wait for the next one.
  run_job<AutoCalPoll>([link, wanted = std::exchange(wanted_, {})](
                           const std::atomic<bool>& stop) { return PollAutoCal(*link, wanted, stop); },
                       [this](AutoCalPoll result) { on_polled(result); });
}

// Runs after every reply of the poll has been handled.
void AutoCalWindow::on_polled(const AutoCalPoll& result) {
  if (stopping_) {
    send_stop();
    return;
  }
  // Every item fetched must have produced complete data. The first incomplete item aborts the run,
  // going through the amplifier if it is still running.
  for (const IrcWanted& w : result.fetched) {
    const bool whole =
        w.kind == IrcData::Spectrum ? results_.SpectrumComplete(w.channel) : results_.EqComplete(w.channel);
    if (whole) continue;
    const Fault fault{QStringLiteral("${irc_data_incomplete}"), channel_name(w.channel)};
    // A result with a channel's data missing is no result, even when the amplifier has finished.
    if (running_) request_stop(fault);
    else end_run(fault);
    return;
  }
  if (!running_) return;  // the amplifier reported the end of the run
  if (!result.answered) {
    // Nothing goes to an amplifier that does not answer; it is left as it is.
    kill_timer(kAutoCalPollTimer);
    end_run(Fault{link_.is_open() ? QStringLiteral("${irc_no_answer}") : QStringLiteral("${irc_device_lost}"), {}});
    return;
  }
  // on_status sets heard_in_poll_, so any status resets the count, and each silent poll adds one
  // until the limit stops the run.
  unheard_polls_ = heard_in_poll_ ? 0 : unheard_polls_ + 1;
  if (unheard_polls_ >= kAutoCalMaxUnheardPolls) request_stop(Fault{QStringLiteral("${irc_no_status}"), {}});
}

void AutoCalWindow::on_message(PostedMessage& message) {
  if (message.id != WM_READ_IRC_VALUE) return;
  // A message without a record carries a status in wparam. For a record, wparam tells EQ bands
  // from spectrum points.
  if (message.record<Record>() == nullptr) {
    on_status(static_cast<int>(message.wparam), message.value());
  } else if (message.wparam == DSP_IRC_EQ) {
    on_eq_band(message);
  } else if (message.wparam == DSP_IRC_SPECTRUM) {
    on_spectrum_point(message);
  }
}

void AutoCalWindow::on_status(int status, int64_t value) {
  // status_ and heard_in_poll_ are updated even after a stop, so late statuses still count as
  // heard.
  status_ = status;
  heard_in_poll_ = true;
  if (!running_ || stopping_) return;
  if (const auto key = AutoCalStatusKey(status)) control(QStringLiteral("tips")).set_text(key_text(*key));
  switch (status) {
    case IRC_RET_SPEAKER_RTA_UPDATE:
    case IRC_RET_EQ_DATA_UPDATE: {
      // A report about an output outside channels_ is treated as an amplifier fault.
      if (!AutoCalChannelChosen(channels_, value)) {
        request_stop(Fault{QStringLiteral("${irc_bad_channel}"), {}});
        return;
      }
      current_channel_ = static_cast<int>(value);
      const IrcWanted w{status == IRC_RET_SPEAKER_RTA_UPDATE ? IrcData::Spectrum : IrcData::Eq,
                        static_cast<uint8_t>(value)};
      // Duplicates are dropped, so each report is fetched once by the next poll.
      if (std::find(wanted_.begin(), wanted_.end(), w) == wanted_.end()) wanted_.push_back(w);
      return;
    }
    case IRC_RET_TEST_DATA_UPDATE: return;  // its value is no progress
    case IRC_RET_TEST_FAIL:
      // A failed run is not completed, so decide refuses it and on_close does not offer to apply
      // it.
      completed_ = false;
      finish_run();
      if (const auto key = AutoCalFailKey(value)) control(QStringLiteral("tips")).set_text(key_text(*key));
      return;
    default: break;
  }
  // Other statuses carry the progress, and AutoCalFinished decides whether this one ends the run.
  progress_ = static_cast<int>(value);
  control(QStringLiteral("progress")).set_value(progress_);
  if (AutoCalFinished(status)) {
    completed_ = true;
    finish_run();
    control(QStringLiteral("tips")).set_text(QStringLiteral("${irc_completed}"));
  }
}

void AutoCalWindow::on_eq_band(const PostedMessage& message) {
  const auto* band = message.record<IrcEqBand>();
  // Bands that arrive outside a run or after a stop are ignored.
  if (!band || !running_ || stopping_) return;
  logf("message DSP_IRC_EQ\n");
  const bool last =
      results_.StoreBand(band->channel, band->band, static_cast<int32_t>(band->freq), band->Q, band->gain);
  logf("ch(%d), band(%d), freq=%d, Q=%1.2f, Gain=%.2f\n", band->channel, band->band, band->freq,
       static_cast<double>(band->Q), static_cast<double>(band->gain));
  // The curve is redrawn once, when StoreBand reports the channel's last band.
  if (!last) return;
  logf("update EQ response\n");
  redraw_eq();
  logf("update EQ response end\n");
}

void AutoCalWindow::on_spectrum_point(const PostedMessage& message) {
  const auto* point = message.record<IrcSpectrumBand>();
  if (!point || !running_ || stopping_) return;
  if (results_.StorePoint(point->channel, point->band, point->freq, point->gain)) redraw_spectra();
}

// The amplifier ended the run itself (finished or failed).
void AutoCalWindow::finish_run() {
  // Unlike end_run, this leaves completed_ as on_status set it, so a finished result can still be
  // applied.
  kill_timer(kAutoCalPollTimer);
  running_ = false;
  show_idle_buttons();
  logf("AutoCalThread end, pwm->mIrcStatus=0x%x\n", status_);
}

void AutoCalWindow::request_stop(Fault fault) {
  // Repeated stop requests keep the first fault.
  if (!running_ || stopping_) return;
  stopping_ = true;
  fault_ = std::move(fault);
  kill_timer(kAutoCalPollTimer);
  control(QStringLiteral("start_auto_cal")).set_enabled(false);
  control(QStringLiteral("tips")).set_text(QStringLiteral("${irc_stopping}"));
  // A request under way finishes first; its result sends the stop.
  if (!busy()) send_stop();
}

void AutoCalWindow::send_stop() {
  DeviceLink* link = &link_;
  // A closed link is not written to. The run ends with fault_ whether or not the stop got an
  // answer.
  run_job<bool>([link](const std::atomic<bool>&) { return link->is_open() && SendAutoCalControl(*link, kIrcStop, 0); },
                [this](bool) { end_run(fault_); });
}

void AutoCalWindow::end_run(const Fault& fault) {
  running_ = false;
  stopping_ = false;
  completed_ = false;
  show_idle_buttons();
  logf("AutoCalThread end, pwm->mIrcStatus=0x%x\n", status_);
  // An empty key means the user stopped the run. Otherwise "%s" in the translated text is replaced
  // by the argument, such as the channel name.
  if (fault.key.isEmpty()) {
    control(QStringLiteral("tips")).set_text(QStringLiteral("${irc_stoped}"));
  } else {
    QString text = ui::tr_key(fault.key);
    text.replace(QLatin1String("%s"), fault.argument);
    control(QStringLiteral("tips")).set_text(text);
    // No notice box is shown when the window is about to close anyway.
    if (!close_after_stop_) ui::MessageBox::notice(this, text);
  }
  if (close_after_stop_) {
    closing_ = true;
    end_modal(0);
  }
}

// ------------------------------------------------------------------------------------ apply, discard, close

void AutoCalWindow::decide(uint8_t on) {
  // Applying or discarding needs a finished, undecided run and no job in flight; otherwise the tip
  // asks the user to start a run.
  if (running_ || !completed_ || decided_ || busy()) {
    control(QStringLiteral("tips")).set_text(QStringLiteral("${irc_start_tips}"));
    return;
  }
  DeviceLink* link = &link_;
  // Only applying sends eq_mode_; discarding sends 0.
  const uint8_t mode = on == kIrcApply ? eq_mode_ : 0;
  run_job<bool>([link, on, mode](const std::atomic<bool>&) { return SendAutoCalControl(*link, on, mode); },
                [this, on](bool answered) {
                  if (!answered) {
                    ui::MessageBox::notice(this, link_.is_open() ? QStringLiteral("${irc_no_answer}")
                                                                 : QStringLiteral("${irc_device_lost}"));
                    return;
                  }
                  // decided_ stays false when the amplifier did not answer, so the user can try
                  // again.
                  decided_ = true;
                  applied_ = on == kIrcApply;
                  control(QStringLiteral("tips"))
                      .set_text(applied_ ? QStringLiteral("${irc_applyed}") : QStringLiteral("${irc_canceled}"));
                });
}

void AutoCalWindow::on_close() {
  if (running_) {
    // The measurement is stopped on the amplifier before the window goes.
    close_after_stop_ = true;
    request_stop(Fault{});
    return;
  }
  if (busy()) return;
  // Once a choice has been made, the window closes at once and returns 1 only if the result was
  // applied.
  if (decided_) {
    closing_ = true;
    end_modal(applied_ ? 1 : 0);
    return;
  }
  // An undecided finished result asks first. A "no", or having no result, sends a discard.
  if (completed_ && ui::MessageBox::question(this, QStringLiteral("${irc_apply_tips}")) == 1) {
    close_with(kIrcApply, 1);
    return;
  }
  close_with(kIrcDiscard, 0);
}

void AutoCalWindow::close_with(uint8_t on, int result) {
  // With no link nothing can be sent, so the window closes and reports that nothing was applied.
  if (!link_.is_open()) {
    closing_ = true;
    end_modal(0);
    return;
  }
  DeviceLink* link = &link_;
  const uint8_t mode = on == kIrcApply ? eq_mode_ : 0;
  run_job<bool>([link, on, mode](const std::atomic<bool>&) { return SendAutoCalControl(*link, on, mode); },
                [this, result](bool answered) {
                  // Returns 1 only when an apply was asked for and answered. The window closes
                  // even without an answer.
                  applied_ = result == 1 && answered;
                  closing_ = true;
                  end_modal(applied_ ? 1 : 0);
                });
}

void AutoCalWindow::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    // Closed from the title bar: as the close button, but also while a run goes on.
    event->ignore();
    on_close();
    return;
  }
  ui::Window::closeEvent(event);
}

}  // namespace rm::dialogs
