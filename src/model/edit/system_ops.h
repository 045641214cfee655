#pragma once
// The device-wide controls of the main screen: main volume and mute, ACC, amplifier on/off, the
// remote outputs, speaker impedance, noise gate, the input noise filter and the DSP effect switch.
// Each stores the new state and sends it on the link's queued path; typed values are refused
// (none) unless they are a number or the shown "off" text. UI thread only.
#include <optional>
#include <string_view>

#include "model/profile/device_state.h"

namespace rm {

class DeviceLink;
class EqualizerManager;
struct DeviceReports;

// Input_Ch_Threshold_Ctrl values of the input page's noise option (a signed byte: -60 and -100 dB).
inline constexpr int kNoiseFilterOpenCode = 196;
inline constexpr int kNoiseFilterClosedCode = 156;

// SetMainVolumeRelatedAfterDecidedValue: position p rounded and kept within 0..40 becomes the main
// volume; Main_Volume_Ctrl(6 - gain), then main mute off with Mute_Ctrl(0). Returns the position.
int SetMainVolume(EqualizerManager& m, DeviceLink& link, double p);
// The main volume edit: an integer ("${off}" or its shown text = 0); none for anything else.
std::optional<int> SetMainVolumeEdit(EqualizerManager& m, DeviceLink& link, std::string_view text,
                                     std::string_view shownOff);
// The main volume up/down buttons: one position.
int SetMainVolumeUp(EqualizerManager& m, DeviceLink& link, bool up);
// main_mute: Mute_Ctrl with the new state.
void SetMainMute(EqualizerManager& m, DeviceLink& link, bool on);

// The ACC slider's range comes from the layout.
struct AccRange {
  int min = 0;
  int max = 255;
};
// SetAccRelatedAfterDecidedValue: a, kept within the range, becomes the ACC value; Set_Acc(a).
int SetAcc(EqualizerManager& m, DeviceLink& link, int a, AccRange range);
// The ACC edit: an integer ("${off}" or its shown text = the minimum); none for anything else.
std::optional<int> SetAccEdit(EqualizerManager& m, DeviceLink& link, std::string_view text, AccRange range,
                              std::string_view shownOff);
int SetAccUp(EqualizerManager& m, DeviceLink& link, bool up, AccRange range);

// btn_amp_onoff: the new state is the inverse of what the button showed (checked = on);
// Amp_Mute_Ctrl carries mute = not on. Returns the new state.
bool SetAmpOnOff(EqualizerManager& m, DeviceLink& link, bool buttonChecked);
// btn_rem_out1_onoff / btn_rem_out2_onoff (which = 1 or 2): Rem_Out_Ctrl with both states.
void SetRemoteOutput(EqualizerManager& m, DeviceLink& link, int which, bool on);
// btn_2ohm_spk: 1 = 2 ohm, 0 = 4 ohm; Spk_Ohm_Ctrl.
void SetSpeakerImpedance(EqualizerManager& m, DeviceLink& link, int state);
// btn_noise_gate: Noise_Gate_Ctrl.
void SetNoiseGate(EqualizerManager& m, DeviceLink& link, bool on);
// The input page's noise option: Input_Ch_Threshold_Ctrl(196) when checked, (156) when not.
void SetInputNoiseFilter(DeviceLink& link, DeviceState& device, bool checked);
// Whether the noise option shows checked for a reported threshold.
bool NoiseFilterOpen(const DeviceState& device);
// The DSP on/off option: the DSP effects switch (scene, state).
void SetDspEffect(EqualizerManager& m, DeviceLink& link, DeviceReports& reports, bool on);

}  // namespace rm
