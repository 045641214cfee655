/*
 * Builds the noise-threshold dialog and keeps its level rows and threshold edit in step with the
 * device. The constructor loads one row per possible input and shows only the first inputs_ of
 * them, then sizes the window to fit those rows. It starts the poll timer when the link is open
 * with commands enabled. Each tick asks the link for the input noise, and the replies reach
 * on_message, which fills the shown rows. Stepping and typing both show the new threshold and
 * commit it through CommitThreshold. finish, closeEvent and the destructor all call stop(), and
 * after that the timer and message handlers do nothing.
 */
#include "dialogs/noise_threshold/noise_threshold_window.h"

#include <algorithm>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QProgressBar>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "link/device_link.h"
#include "link/dsp_subcommands.h"
#include "link/messages.h"
#include "link/update_records.h"
#include "model/edit/noise_threshold.h"
#include "model/equalizer_manager.h"
#include "model/units/number_text.h"
#include "ui/display_scale.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

// The design width is handed to NoiseWindowWidth together with the input count, and that call
// gives the window's real width.
constexpr int kLayoutWidth = 440;
constexpr int kLayoutHeight = 344;
constexpr int kCloseMargin = 8;
// Every bar starts at this value and stays there until the first reply arrives.
constexpr int kLevelFloor = -100;

// This translated text stands in for a number while the threshold is off, and both readers of the
// edit compare against it.
QString off_text() { return ui::tr_key(QStringLiteral("${off}")); }

}  // namespace

NoiseThresholdWindow::NoiseThresholdWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link)
    : ui::Window(owner), manager_(manager), link_(link), inputs_(NoiseInputCount(manager)) {
  setObjectName(QStringLiteral("NoiseThresholdWnd"));
  load_layout(QStringLiteral("xml/noise_threshold.ui"));
  // Creates kNoiseMaxInputs rows side by side; the loop below hides the ones past inputs_.
  load_rows(QStringLiteral("inputs"), QStringLiteral("xml/row_noise_input.ui"), kNoiseMaxInputs, Direction::Horizontal);
  // The shown groups stand side by side from the left, whatever room the hidden ones leave.
  if (QWidget* host = find(QStringLiteral("inputs"))) {
    if (auto* box = qobject_cast<QBoxLayout*>(host->layout())) box->addStretch(1);
  }
  // Hidden rows are still labelled and reset, so every row starts from the same state.
  for (int i = 0; i < kNoiseMaxInputs; ++i) {
    const bool shown = i < inputs_;
    control(QStringLiteral("prg_group_%d"), i).set_visible(shown);
    control(QStringLiteral("in_%d"), i).set_visible(shown);
    // Labels count from 1, so row 0 reads "IN1".
    control(QStringLiteral("in_%d"), i).set_text(QStringLiteral("IN%1").arg(i + 1));
    control(QStringLiteral("progress_%d"), i).set_value(kLevelFloor);
  }
  setFixedSize(ui::scaled(NoiseWindowWidth(kLayoutWidth, inputs_)), ui::scaled(kLayoutHeight));
  // The groups' container is as wide as the groups shown, inside the narrower window.
  if (QWidget* host = find(QStringLiteral("inputs"))) {
    // This runs after setFixedSize, so width() is already the final width. For example, a host at
    // x 20 and 420 wide in a 300-wide window becomes 280 wide.
    host->resize(std::min(host->width(), width() - host->x()), host->height());
  }
  // The close button stays in the corner of the narrower or wider window.
  if (QWidget* close = find(QStringLiteral("closebtn"))) {
    // Measured from the final width, so the button sits kCloseMargin scaled pixels from the new
    // right edge.
    close->move(width() - close->width() - ui::scaled(kCloseMargin), close->y());
  }
  show_threshold(manager_.Device().inputThreshold);
  set_slot(WindowSlot::InputNoise);
  // With no open link, or with commands disabled, no timer runs and the bars keep kLevelFloor.
  if (link_.is_open() && link_.cmd_enabled()) start_timer(kNoisePollTimer, kNoisePollMs);
}

NoiseThresholdWindow::~NoiseThresholdWindow() { stop(); }

void NoiseThresholdWindow::stop() {
  stopped_ = true;
  kill_timer(kNoisePollTimer);
}

void NoiseThresholdWindow::finish(int result) {
  stop();
  end_modal(result);
}

void NoiseThresholdWindow::closeEvent(QCloseEvent* event) {
  stop();
  ui::Window::closeEvent(event);
}

void NoiseThresholdWindow::on_timer(int id) {
  // stopped_ is checked as well, so a tick handled after stop() sends no request.
  if (id != kNoisePollTimer || stopped_) return;
  RequestInputNoise(link_, inputs_);
}

void NoiseThresholdWindow::on_message(PostedMessage& message) {
  // Only input-noise replies to a DSP value read are used, and every message is dropped once the
  // dialog has stopped.
  if (stopped_ || message.id != WM_READ_DSP_VALUE || message.wparam != DSP_INPUT_NOISE) return;
  const auto* block = message.record<InputNoiseBlock>();
  if (!block) return;
  const auto& v = block->noise;
  logf("input noise value %.1f %.1f %.1f %.1f %.2f %.1f\n", v[0], v[1], v[2], v[3], v[4], v[5]);
  for (int i = 0; i < inputs_; ++i) {
    // Only the first inputs_ levels are read from the block.
    const float level = v[static_cast<size_t>(i)];
    control(QStringLiteral("noise_%d"), i).set_text(QString::asprintf(" %.1f", static_cast<double>(level)));
    // The bar takes the level cut toward zero, so -42.7 shows as " -42.7" in the text and as -42
    // on the bar.
    control(QStringLiteral("progress_%d"), i).set_value(static_cast<int>(level));
  }
}

std::vector<ui::NotifyRoute> NoiseThresholdWindow::make_routes() {
  using namespace ui::event;
  // Return always commits the typed text, while losing focus commits only text that differs from
  // the stored threshold's text.
  return {
      {"confirm_btn", kClick, [this](const ui::Notification&) { finish(1); }, "apply"},
      {"cancel_btn", kClick, [this](const ui::Notification&) { finish(0); }, "cancel"},
      {"closebtn", kClick, [this](const ui::Notification&) { finish(0); }, "cancel"},
      {"value_edt", kValueChangedUp, [this](const ui::Notification&) { step(+1); }, "step up"},
      {"value_edt", kValueChangedDown, [this](const ui::Notification&) { step(-1); }, "step down"},
      {"value_edt", kReturn, [this](const ui::Notification&) { commit_typed(false); }, "typed value"},
      {"value_edt", kKillFocus, [this](const ui::Notification&) { commit_typed(true); }, "typed value"},
  };
}

void NoiseThresholdWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void NoiseThresholdWindow::show_threshold(int value) {
  const auto text = ThresholdText(value);
  control(QStringLiteral("value_edt")).set_text(text ? from_utf8(*text) : off_text());
}

// Off text gives kInputThresholdOff, and an unparsable text falls back to the stored threshold. A
// parsed value passes through LimitThreshold first.
int NoiseThresholdWindow::shown_threshold() const {
  const QString text = control(QStringLiteral("value_edt")).text().trimmed();
  if (text == off_text()) return kInputThresholdOff;
  const auto typed = ParseNumberWithUnit(utf8(text), "dBu");
  return typed ? LimitThreshold(*typed) : manager_.Device().inputThreshold;
}

// The step starts from what the edit shows, so an uncommitted typed value is the base.
void NoiseThresholdWindow::step(int delta) {
  const int value = StepThreshold(shown_threshold(), delta);
  show_threshold(value);
  CommitThreshold(manager_, link_, value);
}

void NoiseThresholdWindow::commit_typed(bool only_when_typed) {
  const QString text = control(QStringLiteral("value_edt")).text().trimmed();
  const int stored = manager_.Device().inputThreshold;
  const auto stored_text = ThresholdText(stored);
  // Leaving the edit with the stored value's text unchanged sends nothing to the device.
  if (only_when_typed && text == (stored_text ? from_utf8(*stored_text) : off_text())) return;
  int value = kInputThresholdOff;
  // "${off}" is matched here regardless of letter case.
  if (text.compare(off_text(), Qt::CaseInsensitive) != 0) {
    const auto typed = ParseNumberWithUnit(utf8(text), "dBu");
    if (!typed) {
      // An unreadable entry is replaced by the stored value and nothing is committed.
      show_threshold(stored);
      return;
    }
    value = LimitThreshold(*typed);
  }
  show_threshold(value);
  CommitThreshold(manager_, link_, value);
}

}  // namespace rm::dialogs
