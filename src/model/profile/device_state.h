#pragma once
// Device-wide state the controller keeps besides the profiles.
#include <cstdint>

#include "model/profile/checked_array.h"
#include "model/units/delay_units.h"

namespace rm {

// Speaker impedance button states.
inline constexpr int32_t kImpedance4Ohm = 0;
inline constexpr int32_t kImpedance2Ohm = 1;

// Input noise threshold in dBu; the lowest value means the threshold is off.
inline constexpr int32_t kInputThresholdOff = -61;
inline constexpr int32_t kInputThresholdMax = -40;

// Clip flags the device reports per channel (non-zero = clipping).
inline constexpr int kClipChannels = 16;

struct DeviceState {
  bool ampOn = false;  // from the amplifier-mute report: on when it is 0
  bool remoteOut1 = false;
  bool remoteOut2 = false;
  int32_t speakerImpedance = kImpedance4Ohm;
  bool noiseGate = false;
  bool usbUdpOrScp = false;   // USB power-pin option (mUsbUdpOrScp)
  int32_t focusedOutput = 0;  // 0..9
  int32_t lastSoloOutput = -1;
  int32_t focusedPartner = -1;
  // Preferences: whether phase and mute edits follow the link partner.
  int32_t mLinkPhase = 1;
  int32_t mLinkMute = 1;
  int32_t inputThreshold = kInputThresholdOff;  // dBu, device-wide
  // Latest clip readings of the current source's inputs and of the outputs.
  CheckedArray<int32_t, kClipChannels> inputClip;
  CheckedArray<int32_t, kClipChannels> outputClip;
  // The scene slot last loaded, saved or deleted, or the one the amplifier reported; 0 or less: none.
  int32_t currentSceneId = 0;
  // Unit of the delay edits and labels (comb_ch_unit); values are always held in ms.
  DelayUnit delayUnit = DelayUnit::kMilliseconds;
  bool operator==(const DeviceState&) const = default;
};

}  // namespace rm
