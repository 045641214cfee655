/*
 * Lets the phone page read and drive the main window. State() gathers a snapshot from the live
 * profile, device state, A/B slots and window controls. Apply() checks that the amplifier is
 * ready, focuses the edit's output when needed, then sets a window control and sends the
 * notification that control would send, so the window's own handlers do the work. Scene loads
 * instead run on a worker thread and report back on the window.
 */
#include "app/remote_bridge.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "app/main_window.h"
#include "app/panels/history_panel.h"
#include "dialogs/common/protection_notice.h"
#include "model/edit/scene_slots.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/sync/scene_threads.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"
#include "ui/notifications.h"

namespace rm::app {

namespace {

QString Pattern(const char* p) { return QLatin1String(p); }

}  // namespace

remote::RemoteState RemoteBridge::State() {
  remote::RemoteState s;
  EqualizerManager& m = window_.manager();
  const SceneProfile& p = m.LiveProfile();
  // The amplifier counts as present only while the connect button shows connected.
  s.amplifier = window_.connect_button_state() == ConnectButton::Connected;
  s.main_volume = p.mainVolume;
  const std::string volume = FormatMainVolume(p.mainVolume);
  // A volume of 0 is shown with the window's "off" text, not the formatted number.
  s.main_volume_text = p.mainVolume == 0 ? MainScreen::shown_off().toStdString() : volume;
  s.main_mute = p.mainMute != 0;
  s.scene = m.Device().currentSceneId;
  // Scene slots 1 to 10 go to indices 0 to 9.
  for (int n = 1; n <= 10; ++n) s.scene_names[static_cast<size_t>(n - 1)] = SceneSlotText(m, n);
  const AbSlots& ab = window_.history().ab();
  s.ab_available = ab.Has(AbSlot::kA) && ab.Has(AbSlot::kB);
  // 'A' or 'B' for the slot playing, 0 when neither is.
  s.ab_playing = ab.Playing() == AbSlot::kA ? 'A' : ab.Playing() == AbSlot::kB ? 'B' : 0;
  // The focused output is clamped into the valid range before it indexes the outputs.
  const int c = std::clamp(m.Device().focusedOutput, 0, kOutputCount - 1);
  s.output = c;
  const ChannelSettings& ch = *p.outputs.at(c);
  // Gain in the slider's units, divided by ten; band gains are rounded to one decimal and curve
  // magnitudes to two.
  s.output_gain = OutputGainToSlider(ch.gain) / 10.0;
  s.output_mute = ch.mute != 0;
  s.output_phase = ch.phase != 0;
  for (int b = 0; b < p.BandCount(c); ++b) {
    const EqBand* band = p.Band(c, b);
    // A band the window does not let the user move (not peaking, bypassed) is not movable here either.
    s.bands.push_back(
        {band->freq, std::round(band->eqGain * 10.0) / 10.0, window_.control(Pattern("eq_slider_%d"), b).enabled()});
  }
  if (const ChannelCurve* curve = m.Curve(c)) {
    // Every step-th point is sent; for example 512 computed points and 128 sent give a step of 4,
    // sending indices 0, 4, …, 508.
    const int step = kCurvePointCount / kCurvePoints;
    for (int i = 0; i < kCurvePointCount; i += step) {
      s.curve.emplace_back(curve->freq[static_cast<size_t>(i)],
                           std::round(curve->magnitude[static_cast<size_t>(i)] * 100.0) / 100.0);
    }
  }
  return s;
}

// Returns an empty string on success, otherwise a message for the page.
std::string RemoteBridge::Apply(const remote::RemoteEdit& e) {
  using remote::RemoteOp;
  // Refused while disconnected or while either the connection worker or the scene worker is
  // running.
  if (window_.connect_button_state() != ConnectButton::Connected || window_.controller().WorkerRunning() ||
      scene_worker_.running()) {
    return "the amplifier is not ready";
  }
  const SceneProfile& p = window_.manager().LiveProfile();
  // Output and band edits act on the focused output, as the window's own controls do.
  const bool per_output = e.op == RemoteOp::kOutputGain || e.op == RemoteOp::kOutputMute ||
                          e.op == RemoteOp::kOutputPhase || e.op == RemoteOp::kBandGain || e.op == RemoteOp::kFocus;
  // A click on the output's enable button focuses it first, so the control names without an output
  // index then act on that output.
  if (per_output && e.output != window_.manager().Device().focusedOutput) click(Pattern("ch_enable_%d"), e.output);
  switch (e.op) {
    case RemoteOp::kMainVolume:
      move_slider(Pattern("slider_main_volume"), -1, static_cast<int>(e.value), e.drag);
      break;
    case RemoteOp::kMainMute: set_switch(Pattern("main_mute"), -1, e.on); break;
    case RemoteOp::kSceneLoad: return load_scene(e.scene);
    case RemoteOp::kAbSwap: {
      const AbSlots& ab = window_.history().ab();
      if (!ab.Has(AbSlot::kA) || !ab.Has(AbSlot::kB)) return "store tunes A and B in the program first";
      click(Pattern("btn_ab"), -1);
      break;
    }
    // Focusing alone is done by the click above.
    case RemoteOp::kFocus: break;
    case RemoteOp::kOutputGain:
      move_slider(Pattern("slider_ch_volume_%d"), e.output, OutputGainToSlider(e.value), e.drag);
      break;
    case RemoteOp::kOutputMute: set_switch(Pattern("ch_mute_%d"), e.output, e.on); break;
    case RemoteOp::kOutputPhase: set_switch(Pattern("ch_phase_%d"), e.output, e.on); break;
    case RemoteOp::kBandGain:
      // Checked after focusing, against the requested output's band count.
      if (e.band >= p.BandCount(e.output)) return "band out of range";
      if (!window_.control(Pattern("eq_slider_%d"), e.band).enabled()) return "this band's gain cannot be changed";
      // The page's gain in tenths, rounded: 3.46 becomes 35 on the slider.
      move_slider(Pattern("eq_slider_%d"), e.band, static_cast<int>(std::lround(e.value * 10.0)), e.drag);
      break;
  }
  return {};
}

// A negative index means the control name has no index.
void RemoteBridge::move_slider(const QString& name, int index, int value, bool drag) {
  ui::Control slider = index < 0 ? window_.control(name) : window_.control(name, index);
  slider.set_value(value);
  // A drag sends the moving notification, so the window keeps one history step until the value is
  // released.
  window_.send_notification(slider.widget(),
                            QLatin1String(drag ? ui::event::kMoveValueChanged : ui::event::kValueChanged));
}

void RemoteBridge::set_switch(const QString& name, int index, bool on) {
  ui::Control box = index < 0 ? window_.control(name) : window_.control(name, index);
  // No notification when the switch already has the requested state, so no empty edit is made.
  if (box.selected() == on) return;
  box.set_selected(on);
  window_.send_notification(box.widget(), QLatin1String(ui::event::kSelectChanged));
}

void RemoteBridge::click(const QString& name, int index) {
  ui::Control button = index < 0 ? window_.control(name) : window_.control(name, index);
  window_.send_notification(button.widget(), QLatin1String(ui::event::kClick));
}

std::string RemoteBridge::load_scene(int slot) {
  // As the scene window loads: the slot becomes current, the worker copies it into the live
  // settings and reads them back, and the window shows what the amplifier then holds.
  EqualizerManager& m = window_.manager();
  // The slot becomes current before the worker starts, as in the scene window.
  m.Device().currentSceneId = slot;
  DeviceLink* link = &window_.link();
  window_.ShowLoading();
  // The worker gets only the link pointer and the slot; it reports true when the load ran to
  // completion, and stops early when asked to.
  scene_worker_.start<bool>(
      &window_,
      [link, slot](const std::atomic<bool>& stop) {
        return LoadSceneSlotIntoLive(*link, static_cast<uint8_t>(slot), stop) == RunResult::Done;
      },
      [this](bool) {
        window_.CloseLoading();
        // The curves are recomputed before the window and the page are refreshed from the model.
        const auto show = [this] {
          window_.manager().UpdateAllChannelCurves();
          window_.RefreshFromModel();
          window_.UpdateEqualizer();
          window_.publish_remote();
        };
        show();
        // Told on the window, where the floors can be applied.
        if (dialogs::OfferProtectionFloors(&window_, window_.manager(), window_.link())) show();
      });
  // Returns at once; the result reaches the page later through publish_remote.
  return {};
}

}  // namespace rm::app
