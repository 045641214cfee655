#pragma once
// The crossover of one output: a high-pass and a low-pass filter.
#include <cstdint>

namespace rm {

// bpType codes.
inline constexpr int32_t kBpTypeNone = 0;
inline constexpr int32_t kBpTypeHighPass = 1;
inline constexpr int32_t kBpTypeLowPass = 2;
inline constexpr int32_t kBpTypeBoth = 3;

inline constexpr int32_t kFilterMinFreq = 20;
inline constexpr int32_t kFilterMaxFreq = 20000;

struct FilterConfig {
  int32_t fs = 20;     // corner frequency, Hz, 20 .. 20000
  int32_t type = 3;    // filter-type code 0..3
  int32_t slope = 0;   // order in steps of 6 dB per octave; 0 = filter off
  int32_t bypass = 1;  // 1 exactly when slope is 0 after a role default
  bool operator==(const FilterConfig&) const = default;
};

struct CrossoverConfig {
  int32_t bpType = kBpTypeNone;
  FilterConfig hp{20, 3, 0, 1};
  FilterConfig lp{20000, 3, 0, 1};
  bool operator==(const CrossoverConfig&) const = default;
};

// bpType that follows from the two slopes: both set -> 3, only the high-pass -> 1, only the
// low-pass -> 2, neither -> 0.
int32_t BpTypeFromSlopes(int32_t hpSlope, int32_t lpSlope);

}  // namespace rm
