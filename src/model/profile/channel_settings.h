#pragma once
// One output channel. Its bands live in the band store of the profile that holds the channel
// (SceneProfile::BandRow), so a copied profile never refers to another profile's bands.
#include <cstdint>

#include "model/profile/crossover_config.h"

namespace rm {

inline constexpr float kOutputMinGainDb = -60.0f;
inline constexpr float kOutputMaxGainDb = 0.0f;

struct ChannelSettings {
  int32_t eqSize = 0;        // bands in use: 21 for outputs 0-3, 11 for outputs 4-9
  float gain = 0.0f;         // dB, -60.0 .. 0.0
  uint32_t mute = 0;         // 0/1 (a byte held in 32 bits)
  float delay = 0.0f;        // ms, 0.000 .. 15.000
  uint8_t phase = 0;         // 0 = positive, 1 = reverse
  uint8_t solo = 0;          // 0/1
  uint8_t bypass = 0;        // 1 = every band of the output bypassed
  uint8_t compressorOn = 0;  // 0/1
  CrossoverConfig crossover;
  bool operator==(const ChannelSettings&) const = default;
};

}  // namespace rm
