/*
 * Runs the full protection check of one output on the live profile and keeps only the violations
 * in the part about to be sent. It clamps those in place and records them in the manager. Other
 * parts of the output stay as they are, even where they break a rule.
 */
#include "model/protection/live_hold.h"

#include <algorithm>

#include "model/equalizer_manager.h"

namespace rm {
namespace {

// kBand matches only boosts of band b, kBands matches boosts of every band, and both high-pass
// rules count as one part.
bool InPart(const Violation& v, LivePart part, int b) {
  switch (part) {
    case LivePart::kHighPass:
      return v.rule == ProtectionRule::kHighPassFloor || v.rule == ProtectionRule::kHighPassSlope;
    case LivePart::kBand: return v.rule == ProtectionRule::kBandBoost && v.band == b;
    case LivePart::kBands: return v.rule == ProtectionRule::kBandBoost;
    case LivePart::kGain: return v.rule == ProtectionRule::kGainCap;
  }
  return false;
}

}  // namespace

std::vector<Violation> HoldLive(EqualizerManager& m, int c, LivePart part, int b) {
  std::vector<Violation> held = CheckOutput(m.Protection(), m.LiveProfile(), c);
  held.erase(std::remove_if(held.begin(), held.end(), [&](const Violation& v) { return !InPart(v, part, b); }),
             held.end());
  // The profile is clamped before the manager is told, so the noted list describes values that are
  // already held.
  HoldAtLimits(m.LiveProfile(), held);
  m.NoteHeld(held);
  return held;
}

}  // namespace rm
