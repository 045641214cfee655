#include "app/panels/focused_output_panel.h"

#include "base/clock.h"
#include "model/edit/delay_ops.h"
#include "model/edit/output_reset.h"
#include "model/edit/queue_wait.h"
#include "model/equalizer_manager.h"
#include "ui/message_box.h"
#include "model/profile/output_topology.h"
#include "model/units/output_gain.h"

namespace rm::app {
namespace {

using namespace ui::event;

void show_crossover(ui::Window& w, const ChannelSettings& ch) {
  const FilterConfig& hp = ch.crossover.hp;
  const FilterConfig& lp = ch.crossover.lp;
  w.control(QStringLiteral("hp_type")).set_current(hp.type);
  w.control(QStringLiteral("hp_slop")).set_current(hp.slope);
  w.control(QStringLiteral("hp_freq")).set_text(QStringLiteral("%1Hz").arg(hp.fs));
  w.control(QStringLiteral("lp_type")).set_current(lp.type);
  w.control(QStringLiteral("lp_slop")).set_current(lp.slope);
  w.control(QStringLiteral("lp_freq")).set_text(QStringLiteral("%1Hz").arg(lp.fs));
}

void show_bands(ui::Window& w, const SceneProfile& p, int c, bool peq_mode) {
  const ChannelSettings& ch = *p.outputs.at(c);
  const int count = p.BandCount(c);
  for (int i = 0; i < kMaxBandCount; ++i) {
    const EqBand* band = i < count ? p.Band(c, i) : nullptr;
    const bool active = band && !ch.bypass && band->enable;
    const float gain = active ? band->eqGain : 0.0f;
    w.control(QStringLiteral("eq_container_%d"), i).set_enabled(band != nullptr);
    w.control(QStringLiteral("eq_freq_%d"), i).set_enabled(band && peq_mode);
    w.control(QStringLiteral("eq_q_%d"), i).set_enabled(band && peq_mode);
    w.control(QStringLiteral("eq_freq_%d"), i).set_text(band ? QString::number(band->freq) : QStringLiteral("0"));
    w.control(QStringLiteral("eq_q_%d"), i).set_text(band ? QString::number(band->eqFactor, 'f', 2) : QStringLiteral("0"));
    w.control(QStringLiteral("eq_gain_%d"), i).set_text(QString::number(gain, 'f', 1));
    w.control(QStringLiteral("eq_slider_%d"), i).set_value(static_cast<int>(gain * 10.0f));
    w.control(QStringLiteral("pt_enable_%d"), i).set_selected(active && gain != 0.0f);
  }
}

}  // namespace

FocusedOutputPanel::FocusedOutputPanel(MainScreen& screen) : Panel(screen) {
  using P = FocusedOutputPanel;
  notify_routes_ = {
      {"btn_reset_eq", kClick, nullptr, "SetOutputEqReset"},
      {"btn_bypass", kClick, on(&P::on_bypass), "SetOutputBypass"},
      {"btn_reset_output", kClick, on(&P::on_reset_output), "SetOutputReset"},
      {"btn_lock_output", kClick, on(&P::on_lock), "SetOutpuLock"},
      {"btn_link_output", kClick, on(&P::on_link), "SetOutputLink"},
      {"btn_reset_link", kClick, on(&P::on_reset_groups), "link reset"},
      {"btn_arg_eq", kClick, nullptr, "GEQ/PEQ mode"},
      {"pt_enable_*", kClick, nullptr, "OnEqEnable"},
      {"eq_slider_%d", kValueChanged, nullptr, "band slider"},
      {"eq_slider_%d", kMoveValueChanged, nullptr, "band slider"},
      // One step up or down of an edit's value.
      {"eq_freq_%d", kValueChangedUp, nullptr, "SetEqFreqUp"},
      {"eq_freq_%d", kValueChangedDown, nullptr, "SetEqFreqUp"},
      {"eq_q_%d", kValueChangedUp, nullptr, "SetEqQUp"},
      {"eq_q_%d", kValueChangedDown, nullptr, "SetEqQUp"},
      {"eq_gain_%d", kValueChangedUp, nullptr, "SetEqGainUp"},
      {"eq_gain_%d", kValueChangedDown, nullptr, "SetEqGainUp"},
      {"hp_freq", kValueChangedUp, nullptr, "SetHpFreqUp"},
      {"hp_freq", kValueChangedDown, nullptr, "SetHpFreqUp"},
      {"lp_freq", kValueChangedUp, nullptr, "SetLpFreqUp"},
      {"lp_freq", kValueChangedDown, nullptr, "SetLpFreqUp"},
      // Return and leaving an edit commit its text (Return on a band edit moves the focus instead).
      {"hp_freq", kReturn, nullptr, "set HP freq"},
      {"lp_freq", kReturn, nullptr, "set LP freq"},
      {"eq_freq_%d", kKillFocus, nullptr, "SetChEqEdit"},
      {"eq_q_%d", kKillFocus, nullptr, "SetChEqEdit"},
      {"eq_gain_%d", kKillFocus, nullptr, "SetChEqEdit"},
      {"hp_freq", kKillFocus, nullptr, "set HP freq"},
      {"lp_freq", kKillFocus, nullptr, "set LP freq"},
      {"comb_eq_type", kItemSelect, nullptr, "band type"},
      {"hp_type", kItemSelect, nullptr, "set HP type"},
      {"lp_type", kItemSelect, nullptr, "set LP type"},
      {"hp_slop", kItemSelect, nullptr, "set HP slope"},
      {"lp_slop", kItemSelect, nullptr, "set LP slope"},
  };
}

void FocusedOutputPanel::build() {
  window().load_rows(QStringLiteral("eq_bands"), QStringLiteral("xml/row_eq_band.ui"), kMaxBandCount,
                     ui::Window::Direction::Horizontal);
  for (int band = 0; band < kMaxBandCount; ++band) {
    control(QStringLiteral("eq_no_%d"), band).set_text(QString::number(band + 1));
  }
}

void FocusedOutputPanel::refresh() {
  const SceneProfile& p = manager().LiveProfile();
  const int c = manager().Device().focusedOutput;
  const ChannelSettings& focused = *p.outputs.at(c);
  control(QStringLiteral("label_channel_name")).set_text(QString::fromStdString(OutputLabel(c)));
  const int gain_slider = OutputGainToSlider(focused.gain);
  control(QStringLiteral("slider_ch_volume")).set_value(gain_slider);
  control(QStringLiteral("edit_ch_volume")).set_text(QString::fromStdString(FormatOutputGain(gain_slider)));
  control(QStringLiteral("ch_mute")).set_selected(focused.mute != 0);
  // The focused output's phase button follows the output like its mute.
  ui::Control phase = control(QStringLiteral("ch_phase"));
  phase.set_selected(focused.phase != 0);
  phase.set_text(focused.phase ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
  show_crossover(window(), focused);
  const bool peq_mode = control(QStringLiteral("btn_arg_eq")).selected();
  show_bands(window(), p, c, peq_mode);
  control(QStringLiteral("btn_bypass"))
      .set_text(focused.bypass ? QStringLiteral("${restore_eq}") : QStringLiteral("${bypass_eq}"));
}

bool FocusedOutputPanel::ask(std::string_view key) {
  const QString text = QLatin1String("${") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) +
                       QLatin1Char('}');
  return ui::MessageBox::question(&window(), text) == 1;
}

void FocusedOutputPanel::on_bypass(const ui::Notification&) {
  SetOutputBypass(manager(), link(), [this](std::string_view key) { return ask(key); });
  if (screen_.redraw) screen_.redraw();
}

void FocusedOutputPanel::on_reset_output(const ui::Notification&) {
  // "${default}" (1), "${cancel}" (0 or closed), "${emptied}" (2).
  const int answer = ui::MessageBox::show(&window(), QStringLiteral("${tips}"), QStringLiteral("${empty_output_tips}"),
                                          {QStringLiteral("${default}"), QStringLiteral("${cancel}"),
                                           QStringLiteral("${emptied}")});
  if (answer != 1 && answer != 2) return;
  SetOutputReset(manager(), link(), answer == 1 ? ResetChoice::kDefault : ResetChoice::kEmptied);
  if (screen_.redraw) screen_.redraw();
  if (screen_.wait_for_queue) screen_.wait_for_queue(kResetQueueWaitSteps);
}

void FocusedOutputPanel::on_lock(const ui::Notification&) {
  SetOutpuLock(manager(), link(), [this](std::string_view key) { return ask(key); });
  if (screen_.redraw) screen_.redraw();
}

void FocusedOutputPanel::on_link(const ui::Notification&) {
  // Every volume sent by the link is immediate, so the limiter's clock is never consulted for a delay.
  VolumeLimiter limiter(steady_clock());
  const LinkResult r = SetOutputLink(manager(), link(), limiter, [this]() -> std::optional<LinkCopy> {
    // "${copy_left_to_right}" (1), "${cancel}" (0 or closed), "${copy_right_to_left}" (2).
    const int answer = ui::MessageBox::show(&window(), QStringLiteral("${tips}"), QStringLiteral("${link_tips}"),
                                            {QStringLiteral("${copy_left_to_right}"), QStringLiteral("${cancel}"),
                                             QStringLiteral("${copy_right_to_left}")});
    if (answer == 1) return LinkCopy::kLeftToRight;
    if (answer == 2) return LinkCopy::kRightToLeft;
    return std::nullopt;
  });
  if (r.outcome == LinkOutcome::kNotLinkable) ui::MessageBox::notice(&window(), QStringLiteral("${not_linkable_tips}"));
  if (screen_.redraw) screen_.redraw();
}

void FocusedOutputPanel::on_reset_groups(const ui::Notification&) {
  ResetOutputGroups(manager());
  if (screen_.redraw) screen_.redraw();
}

}  // namespace rm::app
