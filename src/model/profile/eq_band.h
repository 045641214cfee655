#pragma once
// One equaliser band as the device and the preset files know it.
#include <cstdint>

namespace rm {

inline constexpr int kBandTypePeakingCode = 0;
inline constexpr int kBandTypeAllpassCode = 1;  // its gain is not used

// Limits applied to a band before it is sent.
inline constexpr float kBandMinQ = 0.5f;
inline constexpr float kBandMaxQ = 9.0f;
inline constexpr float kBandMinGainDb = -18.0f;
inline constexpr float kBandMaxGainDb = 12.0f;
inline constexpr int32_t kBandMinFreq = 20;
inline constexpr int32_t kBandMaxFreq = 20000;

// Values of a band reset (the frequency comes from the output's default band table).
inline constexpr float kBandResetQ = 5.8f;

struct EqBand {
  float eqGain = 0.0f;    // dB
  float eqFactor = 1.0f;  // Q
  int32_t freq = 1000;    // centre frequency, Hz
  uint8_t enable = 1;     // 0/1
  uint8_t type = 0;       // kBandTypePeakingCode or kBandTypeAllpassCode
  bool operator==(const EqBand&) const = default;
};
static_assert(sizeof(EqBand) == 16, "a band occupies 16 bytes");

// The band with its Q, gain and frequency limited as before every send.
EqBand LimitedForSend(const EqBand& band);

}  // namespace rm
