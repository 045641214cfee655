#pragma once
// Device-wide state the controller keeps besides the profiles.
#include <cstdint>

#include "model/units/delay_units.h"

namespace rm {

// Speaker impedance button states.
inline constexpr int32_t kImpedance4Ohm = 0;
inline constexpr int32_t kImpedance2Ohm = 1;

struct DeviceState {
  bool ampOn = false;         // from the amplifier-mute report: on when it is 0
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
  // Unit of the delay edits and labels (comb_ch_unit); values are always held in ms.
  DelayUnit delayUnit = DelayUnit::kMilliseconds;
  bool operator==(const DeviceState&) const = default;
};

}  // namespace rm
