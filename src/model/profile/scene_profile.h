#pragma once
// One complete amplifier configuration: the live profile and one per flash scene slot 1-10.
// Every per-output, per-pair and per-source value is reached through checked accessors.
#include <cstdint>
#include <span>

#include "model/profile/channel_settings.h"
#include "model/profile/checked_array.h"
#include "model/profile/eq_band.h"
#include "model/units/main_volume.h"
#include "model/profile/mixer_settings.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"

namespace rm {

inline constexpr int32_t kModelDisconnected = -1;
inline constexpr int32_t kSupportedModel = 94;
inline constexpr int32_t kNoPartner = -1;

class SceneProfile {
 public:
  // State at construction: every output gets its default role (also as assigned role), that
  // role's crossover and reset bands; groups 0, partners -1, model -1.
  SceneProfile();

  int32_t model = kModelDisconnected;
  int32_t masterVersion = 0;
  int32_t slaveVersion = 0;
  CheckedArray<uint32_t, 4> flashVersion;
  int32_t currentSource = 0;
  int32_t mainVolume = kMainVolumeDefault;  // slider position 0..40
  int32_t acc = 0;
  int32_t scene = 0;  // first argument of every edit command
  int32_t mainMute = 0;
  int32_t outputCount = kOutputCount;
  CheckedArray<uint32_t, kBridgePairCount> bridge;  // non-zero = pair bridged
  CheckedArray<ChannelSettings, kOutputCount> outputs;
  CheckedArray<int32_t, kOutputCount> outputRole;
  CheckedArray<int32_t, kOutputCount> assignedRole;  // not changed by bridging
  CheckedArray<int32_t, kOutputCount> curveShown;
  CheckedArray<int32_t, kOutputCount> linkPartner;  // -1 = none
  int32_t linkOn = 0;
  int32_t lockOn = 0;
  CheckedArray<int32_t, kOutputCount> synchronizeGroup;  // 0 = none
  CheckedArray<int32_t, kOutputCount> delayLinkGroup;    // 0 = none
  // Per source and output: bit k = input k+1 of the source feeds the output.
  CheckedGrid<uint32_t, kSourceCount, kOutputCount> mixMask;
  InputMixSettings inputMix;
  CheckedArray<CompressorSettings, kOutputCount> compressor;

  // The bands in use of output c: eqSize of them, never more than its class holds; empty for an
  // invalid output.
  std::span<EqBand> BandRow(int c);
  std::span<const EqBand> BandRow(int c) const;
  // Band j of output c when j is within BandCount(c); else nullptr.
  EqBand* Band(int c, int j);
  const EqBand* Band(int c, int j) const;
  // eqSize of output c limited to its class's band count; 0 for an invalid output.
  int BandCount(int c) const;
  // Whether the pair of output c is bridged.
  bool IsBridged(int c) const;

  bool operator==(const SceneProfile&) const = default;

 private:
  // The band slots of each output; outputs 4-9 use slots 0-10.
  CheckedGrid<EqBand, kOutputCount, kMaxBandCount> bandStore_;
};

}  // namespace rm
