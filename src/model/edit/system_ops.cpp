/*
 * Device-wide control edits: each routine writes the new state into the live profile, the device
 * state or the reports, then queues the matching command on the link with the flag false. Main
 * volume and ACC each have a typed entry, an up/down step and a decided value; the first two end
 * in SetMainVolume or SetAcc, so clamping and sending happen in one place. SetMainVolume ends by
 * calling SetMainMute, so every volume change also queues Mute_Ctrl(0).
 */
#include "model/edit/system_ops.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "link/device_link.h"
#include "model/units/acc_value.h"
#include "model/equalizer_manager.h"
#include "model/units/main_volume.h"
#include "model/edit/output_sends.h"
#include "model/sync/record_apply.h"

namespace rm {
namespace {

// Rem_Out_Ctrl always carries both remote outputs, so changing one resends the other's stored
// state as well.
void SendRemoteOutputs(EqualizerManager& m, DeviceLink& link) {
  link.Rem_Out_Ctrl(m.Device().remoteOut1 ? 1 : 0, m.Device().remoteOut2 ? 1 : 0, false);
}

// Min is clamped into 0..255 first, then max into min..255, so an inverted range collapses to one
// value: {300, 10} becomes {255, 255}. This keeps std::clamp's lo <= hi precondition in SetAcc and
// keeps values within the uint8_t that Set_Acc takes.
AccRange Sane(AccRange r) {
  r.min = std::clamp(r.min, 0, 255);
  r.max = std::clamp(r.max, r.min, 255);
  return r;
}

}  // namespace

int SetMainVolume(EqualizerManager& m, DeviceLink& link, double p) {
  logf("SetMainVolumeRelatedAfterDecidedValue %g\n", p);
  // NaN becomes 0, and the input is clamped before rounding so the int cast cannot overflow; 12.6
  // rounds to 13 and is then kept within kMainVolumeMin..kMainVolumeMax.
  const double rounded = std::isnan(p) ? 0.0 : std::round(std::clamp(p, -1.0, 1000.0));
  // Positions the device cannot tell apart show as the one it reads back.
  const int position = SnapMainVolume(std::clamp(static_cast<int>(rounded), kMainVolumeMin, kMainVolumeMax));
  SceneProfile& profile = m.LiveProfile();
  profile.mainVolume = position;
  // The attenuation comes from the snapped position, so the dB sent matches the stored position.
  link.Main_Volume_Ctrl(static_cast<float>(MainVolumeAttenuationDb(position)), false);
  logf("SetMainVolumeEditText %s\n", position == kMainVolumeMin ? "OFF" : FormatMainVolume(position).c_str());
  // Turning the volume is taken as wanting to hear it.
  SetMainMute(m, link, false);
  return position;
}

std::optional<int> SetMainVolumeEdit(EqualizerManager& m, DeviceLink& link, std::string_view text,
                                     std::string_view shownOff) {
  logf("SetMainVolumeEdit %.*s\n", static_cast<int>(text.size()), text.data());
  const std::optional<int> position = ParseMainVolume(text, shownOff);
  if (!position) return std::nullopt;
  return SetMainVolume(m, link, *position);
}

int SetMainVolumeUp(EqualizerManager& m, DeviceLink& link, bool up) {
  logf("SetMainVolumeUp %d \n", up ? 1 : 0);
  // A step moves to the next position the device holds apart from the current one.
  const int from = SnapMainVolume(m.LiveProfile().mainVolume);
  int to = from;
  // Walks one raw position at a time in the chosen direction until SnapMainVolume gives a value
  // other than `from`. If the range ends first, `to` stays `from` and the same position is sent
  // again, which still unmutes.
  for (int p = from + (up ? 1 : -1); p >= kMainVolumeMin && p <= kMainVolumeMax && to == from; p += up ? 1 : -1) {
    to = SnapMainVolume(p);
  }
  return SetMainVolume(m, link, to);
}

void SetMainMute(EqualizerManager& m, DeviceLink& link, bool on) {
  m.LiveProfile().mainMute = on ? 1 : 0;
  logf("set main mute to %d\n", on ? 1 : 0);
  link.Mute_Ctrl(on ? 1 : 0, false);
}

int SetAcc(EqualizerManager& m, DeviceLink& link, int a, AccRange range) {
  const AccRange r = Sane(range);
  // The value is kept within the sanitised range, so the uint8_t cast below cannot wrap.
  const int value = std::clamp(a, r.min, r.max);
  logf("SetAccRelatedAfterDecidedValue %d\n", value);
  m.LiveProfile().acc = value;
  link.Set_Acc(static_cast<uint8_t>(value), false);
  return value;
}

std::optional<int> SetAccEdit(EqualizerManager& m, DeviceLink& link, std::string_view text, AccRange range,
                              std::string_view shownOff) {
  logf("SetAccEdit %.*s\n", static_cast<int>(text.size()), text.data());
  const AccRange r = Sane(range);
  // The parser gets the sanitised bounds; SetAcc sanitises them again, which leaves them
  // unchanged.
  const std::optional<int> value = ParseAcc(text, r.min, r.max, shownOff);
  if (!value) return std::nullopt;
  return SetAcc(m, link, *value, r);
}

int SetAccUp(EqualizerManager& m, DeviceLink& link, bool up, AccRange range) {
  logf("SetAccUp %d \n", up ? 1 : 0);
  // Steps from the stored value; at a bound the clamp in SetAcc keeps the value there, and it is
  // still resent.
  return SetAcc(m, link, m.LiveProfile().acc + (up ? 1 : -1), range);
}

bool SetAmpOnOff(EqualizerManager& m, DeviceLink& link, bool buttonChecked) {
  // The button still shows the previous state, so the new state is its inverse; Amp_Mute_Ctrl
  // takes a mute flag, so on sends 0.
  const bool on = !buttonChecked;
  m.Device().ampOn = on;
  link.Amp_Mute_Ctrl(on ? 0 : 1, false);
  return on;
}

void SetRemoteOutput(EqualizerManager& m, DeviceLink& link, int which, bool on) {
  // Any `which` other than 1 or 2 changes nothing and sends nothing.
  if (which == 1) {
    m.Device().remoteOut1 = on;
    logf("SetRemOut1OnOffButton : %d\n", on ? 1 : 0);
  } else if (which == 2) {
    m.Device().remoteOut2 = on;
    logf("SetRemOut2OnOffButton : %d\n", on ? 1 : 0);
  } else {
    return;
  }
  SendRemoteOutputs(m, link);
}

void SetSpeakerImpedance(EqualizerManager& m, DeviceLink& link, int state) {
  // Any nonzero state selects 2 ohm, not only 1.
  const int32_t s = state != 0 ? kImpedance2Ohm : kImpedance4Ohm;
  m.Device().speakerImpedance = s;
  logf("SetSpkOhmButton : %d\n", s);
  link.Spk_Ohm_Ctrl(static_cast<uint8_t>(s), false);
}

void SetNoiseGate(EqualizerManager& m, DeviceLink& link, bool on) {
  m.Device().noiseGate = on;
  logf("SetNoiseGateButton : %d\n", on ? 1 : 0);
  link.Noise_Gate_Ctrl(on ? 1 : 0, false);
}

void SetInputNoiseFilter(DeviceLink& link, DeviceState& device, bool checked) {
  // Converting through uint8_t maps the 0..255 code onto the signed byte that inputThreshold and
  // Input_Ch_Threshold_Ctrl hold.
  const auto code = static_cast<int8_t>(static_cast<uint8_t>(checked ? kNoiseFilterOpenCode : kNoiseFilterClosedCode));
  device.inputThreshold = code;
  link.Input_Ch_Threshold_Ctrl(code, false);
}

bool NoiseFilterOpen(const DeviceState& device) {
  // Any threshold above the "off" level filters; the option's two codes are -60 (on) and -100 (off).
  return device.inputThreshold > kInputThresholdOff;
}

// The DSP switch is kept in the reports rather than the profile; the command names the live scene.
void SetDspEffect(EqualizerManager& m, DeviceLink& link, DeviceReports& reports, bool on) {
  reports.dspEffectOn = on ? 1 : 0;
  logf(on ? "DSP ON\n" : "DSP OFF\n");
  link.Auto_Effection_Ctrl(LiveScene(m), on ? 1 : 0, false);
}

}  // namespace rm
