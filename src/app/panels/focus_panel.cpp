/*
 * Turns keyboard notifications from the main screen's edits into focus moves. Left or Right at an
 * edit's end asks the focus cycle for the next name, using the focused output's band count and
 * whether the boundary edits are enabled. Return on a band edit follows the band row instead.
 * Every control that gains the focus updates the screen's current channel or speaker position and
 * decides which single delay slider is visible. Names the cycle does not know produce no move, and
 * the focus stays where it was.
 */
#include "app/panels/focus_panel.h"

#include "app/panels/focus_cycle.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"

namespace rm::app {
namespace {

using namespace ui::event;

}  // namespace

FocusPanel::FocusPanel(MainScreen& screen) : Panel(screen) {
  using P = FocusPanel;
  // Each cycle edit gets both Left and Right, and on_edit_cycle tells them apart by the event. An
  // edit routed here but missing from the cycle's name list gets an empty answer, so the focus
  // stays put.
  notify_routes_ = {
      {"eq_freq_%d", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"eq_freq_%d", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"eq_q_%d", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"eq_q_%d", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"eq_gain_%d", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"eq_gain_%d", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"edit_ch_volume_%d", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"edit_ch_volume_%d", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"edit_ch_delay_%d", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"edit_ch_delay_%d", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"hp_freq", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"hp_freq", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"lp_freq", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"lp_freq", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"edit_main_volume", kValueChangedLeft, on(&P::on_edit_cycle), "focus cycle"},
      {"edit_main_volume", kValueChangedRight, on(&P::on_edit_cycle), "focus cycle"},
      {"eq_freq_%d", kReturn, on(&P::on_eq_return), "EQ row focus"},
      {"eq_q_%d", kReturn, on(&P::on_eq_return), "EQ row focus"},
      {"eq_gain_%d", kReturn, on(&P::on_eq_return), "EQ row focus"},
      {"*", kSetFocus, on(&P::on_focus), "focus"},
  };
}

void FocusPanel::on_edit_cycle(const ui::Notification& n) {
  FocusCycleState state;
  // The EQ rows show the focused output, whichever channel's edit was last entered.
  state.band_count = ClassBandCount(manager().Device().focusedOutput);
  state.first_freq_enabled = control(QStringLiteral("eq_freq_0")).enabled();
  // The last band's Q edit is index band_count - 1; with 21 bands that is eq_q_20.
  state.last_q_enabled = control(QStringLiteral("eq_q_%d"), state.band_count - 1).enabled();
  // Right moves forward; Left, the only other event routed here, moves backward.
  const QString next = next_in_cycle(n.name, n.event == QLatin1String(kValueChangedRight), state);
  if (!next.isEmpty()) control(next).set_focus();
}

void FocusPanel::on_eq_return(const ui::Notification& n) {
  const QString next = next_on_return(n.name, ClassBandCount(manager().Device().focusedOutput));
  if (!next.isEmpty()) control(next).set_focus();
}

void FocusPanel::on_focus(const ui::Notification& n) {
  const bool delay_control =
      n.pattern == QLatin1String("edit_ch_delay_%d") || n.pattern == QLatin1String("slider_ch_delay_%d");
  // Only a delay edit or delay slider keeps its own slider shown. Any other control gaining the
  // focus passes -1, which matches no channel, so every delay slider is hidden.
  show_delay_slider(delay_control ? n.index : -1);
  const bool channel_control = delay_control || n.pattern == QLatin1String("edit_ch_volume_%d") ||
                               n.pattern == QLatin1String("slider_ch_volume_%d");
  // Volume and delay controls, edits or sliders, make their channel current. An index outside 0 to
  // kOutputCount-1 leaves the current channel unchanged.
  if (channel_control && n.index >= 0 && n.index < kOutputCount) screen_.current_channel = n.index;
  // A speaker delay control with index 0 or below leaves the current speaker position unchanged.
  if (n.pattern == QLatin1String("spk_delay_%d") && n.index >= 1) screen_.current_speaker = n.index;
}

void FocusPanel::show_delay_slider(int channel) {
  for (int c = 0; c < kOutputCount; ++c) { control(QStringLiteral("slider_ch_delay_%d"), c).set_visible(c == channel); }
}

}  // namespace rm::app
