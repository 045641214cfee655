/*
 * Builds a profile with default roles, crossovers and bands, and gives band access limited by
 * BandCount. Because of that limit, callers never reach slots past eqSize or past the class size,
 * even when eqSize holds an out-of-range value.
 */
#include "model/profile/scene_profile.h"

#include <algorithm>

#include "model/profile/output_roles.h"
#include "model/profile/profile_ops.h"

namespace rm {

SceneProfile::SceneProfile() {
  linkPartner.fill(kNoPartner);
  for (int c = 0; c < kOutputCount; ++c) {
    // eqSize must be set before ResetBands, because ResetBands sizes the row through BandCount.
    outputs.at(c)->eqSize = ClassBandCount(c);
    AssignRole(*this, c, DefaultOutputRole(c));
    ResetBands(*this, c);
  }
}

int SceneProfile::BandCount(int c) const {
  const ChannelSettings* ch = outputs.at(c);
  if (!ch) return 0;
  // An eqSize of 30 on output 5 gives 11, and a negative eqSize gives 0.
  return std::clamp(ch->eqSize, 0, ClassBandCount(c));
}

std::span<EqBand> SceneProfile::BandRow(int c) {
  auto* row = bandStore_.row(c);
  if (!row) return {};
  return {row->begin(), static_cast<size_t>(BandCount(c))};
}

std::span<const EqBand> SceneProfile::BandRow(int c) const {
  const auto* row = bandStore_.row(c);
  if (!row) return {};
  return {row->begin(), static_cast<size_t>(BandCount(c))};
}

EqBand* SceneProfile::Band(int c, int j) {
  if (j < 0 || j >= BandCount(c)) return nullptr;
  return bandStore_.at(c, j);
}

const EqBand* SceneProfile::Band(int c, int j) const {
  if (j < 0 || j >= BandCount(c)) return nullptr;
  return bandStore_.at(c, j);
}

// An invalid output gives pair -1, and value_or then returns 0, so the output counts as not
// bridged.
bool SceneProfile::IsBridged(int c) const { return bridge.value_or(BridgePairOf(c), 0) != 0; }

}  // namespace rm
