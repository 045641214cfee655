// CMainWnd's output switches and volume: the mute, phase and solo clicks, the output volume with
// its send limiter (CACHE_TIMER), and the same routines run for device reports and for the refresh
// from the model. The model and link side lives in model/output_ops; this file draws.
#include "app/live_profile_view.h"
#include "app/main_window.h"
#include "base/log.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/output_ops.h"

namespace rm::app {

int CMainWnd::output_of(const ui::Notification& n) const {
  if (n.index >= 0 && n.index < kOutputCount) return n.index;
  return manager_->Device().focusedOutput;
}

void CMainWnd::redraw_outputs(const std::vector<int>& outputs) {
  bool focused = false;
  for (int c : outputs) {
    show_output(*this, *manager_, c);
    focused = focused || c == manager_->Device().focusedOutput;
  }
  if (focused) show_focused_output(*this, *manager_);
}

void CMainWnd::on_output_mute(const ui::Notification& n) {
  const bool on = control(n.name).selected();
  redraw_outputs(SetOutputMute(*manager_, *link_, output_of(n), on, Spread::kLinked));
}

void CMainWnd::on_output_phase(const ui::Notification& n) {
  const bool on = control(n.name).selected();
  redraw_outputs(SetOutputPhase(*manager_, *link_, output_of(n), on, Spread::kLinked));
}

void CMainWnd::on_output_solo(const ui::Notification& n) {
  const int c = output_of(n);
  redraw_outputs(SetOutputSolo(*manager_, *link_, c, control(n.name).selected(), Spread::kLinked));
  focus_output(c);
}

void CMainWnd::on_output_volume(const ui::Notification& n) {
  const int c = output_of(n);
  const VolumeResult r =
      SetOutputVolume(*manager_, *link_, *volume_limiter_, c, control(n.name).value(), VolumeFlags{true, false, false});
  redraw_outputs(r.changed);
  if (r.deferred) start_timer(kCacheTimer, VolumeLimiter::kCacheTimerMs);
}

void CMainWnd::on_cache_timer() {
  // One shot: the timer only carries the last deferred volume.
  kill_timer(kCacheTimer);
  redraw_outputs(SendPendingVolume(*manager_, *link_, *volume_limiter_).changed);
}

void CMainWnd::show_synchronize_group(int c) {
  const int g = *manager_->LiveProfile().synchronizeGroup.at(c);
  ui::Control button = control(QStringLiteral("ch_synchronize_%d"), c);
  button.set_text_color(GroupColour(g));
  button.set_selected(g >= 1);
}

void CMainWnd::on_synchronize_pick(const ui::MenuItemRecord& item) {
  const int c = synchronize_menu_channel_;
  bool ok = false;
  const int g = item.name.section(QLatin1Char('_'), -1).toInt(&ok);
  if (!ok || c < 0 || c >= kOutputCount) return;
  for (int changed : SetSynchronizeGroup(*manager_, *link_, c, g)) show_synchronize_group(changed);
  control(QStringLiteral("btn_link_output")).set_enabled(LinkButtonEnabled(*manager_));
  focus_output(c);
}

// A report carries one output's own value: it goes back to the device through the click routine,
// but does not spread to the output's mates, whose own reports follow.
void CMainWnd::run_record_routines(const ApplyResult& a) {
  EqualizerManager& m = *manager_;
  if (a.output >= 0 && a.output < kOutputCount) {
    const ChannelSettings& ch = *m.LiveProfile().outputs.at(a.output);
    if (a.has(kOutputMuteChanged)) SetOutputMute(m, *link_, a.output, ch.mute != 0, Spread::kSelfOnly);
    if (a.has(kOutputPhaseChanged)) SetOutputPhase(m, *link_, a.output, ch.phase != 0, Spread::kSelfOnly);
    if (a.has(kOutputSoloChanged)) SetOutputSolo(m, *link_, a.output, ch.solo != 0, Spread::kSelfOnly);
  }
  if (a.has(kRolesChanged)) show_speaker_icons(*this, m);
  if (a.has(kUsbOptionChanged) && SetUsbOption(m, *link_, m.Device().usbUdpOrScp)) show_source(*this, m);
}

void CMainWnd::refresh_through_routines() {
  EqualizerManager& m = *manager_;
  SceneProfile& p = m.LiveProfile();
  show_speaker_icons(*this, m);
  for (int c = 0; c < kOutputCount; ++c) {
    const ChannelSettings& ch = *p.outputs.at(c);
    SetOutputMute(m, *link_, c, ch.mute != 0, Spread::kSelfOnly);
    SetOutputSolo(m, *link_, c, ch.solo != 0, Spread::kSelfOnly);
    SetOutputPhase(m, *link_, c, ch.phase != 0, Spread::kSelfOnly);
  }
  show_outputs(*this, m);
  for (int c = 0; c < kOutputCount; ++c) {
    SetSynchronizeGroup(m, *link_, c, *p.synchronizeGroup.at(c));
    show_synchronize_group(c);
  }
  control(QStringLiteral("btn_link_output")).set_enabled(LinkButtonEnabled(m));
  for (int k = 0; k < kBridgePairCount; ++k) SetBridgeFlag(m, *link_, k, *p.bridge.at(k) != 0, true);
  show_bridges(*this, m);
}

}  // namespace rm::app
