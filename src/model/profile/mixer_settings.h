#pragma once
// Input mixing and compressor values a scene carries beyond the output channels. The windows
// that edit them define their meaning; the model only keeps them, bounds-checked.
#include <cstdint>

#include "model/profile/checked_array.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"

namespace rm {

// Inputs addressed per source: up to eight own inputs plus the two cross-source inputs.
inline constexpr int kMixInputSlots = 10;
// Vice source meaning "no second source".
inline constexpr int32_t kNoViceSource = 9;

struct InputMixSettings {
  // Level per source, input and output; 0 = none stored.
  CheckedArray<CheckedGrid<int32_t, kMixInputSlots, kOutputCount>, kSourceCount> level;
  // Phase per source and input (0/1).
  CheckedGrid<int32_t, kSourceCount, kMixInputSlots> inputPhase;
  // Cross-source mix per source and input: second source (9 = none), its channel and gain (dB).
  CheckedGrid<int32_t, kSourceCount, kMixInputSlots> viceSource;
  CheckedGrid<int32_t, kSourceCount, kMixInputSlots> viceChannel;
  CheckedGrid<int32_t, kSourceCount, kMixInputSlots> viceGain;
  InputMixSettings() { viceSource.fill(kNoViceSource); }
  bool operator==(const InputMixSettings&) const = default;
};

struct CompressorSettings {
  float threshold = 0.0f;  // dB
  int32_t attack = 0;      // ms
  int32_t release = 0;     // ms
  // The fuller set the device reports; kept, not edited.
  uint32_t bypass = 0;
  float noise = 0.0f;
  float ratio = 0.0f;
  float softKnee = 0.0f;
  bool operator==(const CompressorSettings&) const = default;
};

}  // namespace rm
