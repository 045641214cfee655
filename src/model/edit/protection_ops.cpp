#include "model/edit/protection_ops.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/log.h"
#include "model/edit/edit_sends.h"
#include "model/edit/output_ops.h"
#include "model/edit/output_sends.h"
#include "model/equalizer_manager.h"
#include "model/history/history_resume.h"
#include "model/profile/output_roles.h"
#include "model/profile/output_topology.h"
#include "model/profile/profile_ops.h"
#include "model/units/device_grid.h"

namespace rm {

std::vector<Violation> LiveViolations(const EqualizerManager& m) {
  return CheckProfile(m.Protection(), m.LiveProfile());
}

std::vector<Violation> ApplyProtectionFloors(EqualizerManager& m, DeviceLink& link) {
  const std::vector<Violation> found = LiveViolations(m);
  // Only what breaks a rule is sent (the sends hold it): the rest plays on as the scene has it.
  std::set<std::pair<int, int>> sent;  // (output, band or -1 for the high-pass)
  for (const Violation& v : found) {
    switch (v.rule) {
      case ProtectionRule::kHighPassFloor:
      case ProtectionRule::kHighPassSlope:
        if (sent.insert({v.output, -1}).second) SendFilter(m, link, v.output, CrossoverSide::kHighPass);
        break;
      case ProtectionRule::kBandBoost:
        if (EqBand* band = m.LiveProfile().Band(v.output, v.band); band && sent.insert({v.output, v.band}).second) {
          // The band goes out on the amplifier's grid; the window shows it so.
          *band = SnapBand(*band);
          SendBand(m, link, v.output, v.band);
        }
        break;
      case ProtectionRule::kGainCap: SendTrim(m, link, v.output); break;
    }
  }
  m.TakeHeld();  // the caller says what was held, from the list returned
  return found;
}

namespace {

// Whether what a broken rule watches is the same in both profiles: the move then sends nothing of
// it (the amplifier holds it already), so it is not held either and the move stays where it meant.
bool SamePart(const SceneProfile& live, const SceneProfile& goal, const Violation& v) {
  const int c = v.output;
  const ChannelSettings& a = *live.outputs.at(c);
  const ChannelSettings& b = *goal.outputs.at(c);
  // Compared as the amplifier gets them (a kept history need not carry window-only flags).
  const FilterConfig& x = a.crossover.hp;
  const FilterConfig& y = b.crossover.hp;
  switch (v.rule) {
    case ProtectionRule::kHighPassFloor:
    case ProtectionRule::kHighPassSlope:
      return x.fs == y.fs && x.slope == y.slope && x.type == y.type &&
             live.outputRole.value_or(c, -1) == goal.outputRole.value_or(c, -1);
    case ProtectionRule::kBandBoost: {
      const EqBand* p = live.Band(c, v.band);
      const EqBand* q = goal.Band(c, v.band);
      return p && q && BandAsSent(*p) == BandAsSent(*q);
    }
    case ProtectionRule::kGainCap: return a.gain == b.gain;
  }
  return false;
}

// Holds what a jump from the live profile to `goal` would send broken; notes it for the window.
void HoldJump(EqualizerManager& m, SceneProfile& goal) {
  std::vector<Violation> broken = CheckProfile(m.Protection(), goal);
  std::erase_if(broken, [&](const Violation& v) { return SamePart(m.LiveProfile(), goal, v); });
  HoldAtLimits(goal, broken);
  m.NoteHeld(broken);
}

}  // namespace

int MoveLiveWithinRules(EqualizerManager& m, DeviceLink& link, const SceneProfile& target) {
  SceneProfile goal = target;
  HoldJump(m, goal);
  return MoveLiveTo(link, m.LiveProfile(), goal);
}

AbSlots::Swap SwapWithinRules(EqualizerManager& m, DeviceLink& link, AbSlots& ab) {
  return ab.SwapTo(link, m.LiveProfile(), [&m](SceneProfile& tune) { HoldJump(m, tune); });
}

std::vector<Violation> RoleHighPassViolations(const EqualizerManager& m, int o, int role, bool fromBridge) {
  if (!IsValidOutput(o) || !IsValidRole(role)) return {};
  SceneProfile p = m.LiveProfile();
  p.outputRole.set(o, role);
  if (!fromBridge) {
    p.assignedRole.set(o, role);
    ApplyRoleCrossover(p, o, role);
  }
  std::vector<Violation> broken = CheckOutput(m.Protection(), p, o);
  std::erase_if(broken, [](const Violation& v) {
    return v.rule != ProtectionRule::kHighPassFloor && v.rule != ProtectionRule::kHighPassSlope;
  });
  return broken;
}

bool SetOutputRoleMuted(EqualizerManager& m, DeviceLink& link, int o, int role, bool fromBridge) {
  if (!IsValidOutput(o) || !IsValidRole(role)) return false;
  // Silent first, so the role never plays through the crossover it breaks.
  SetOutputMute(m, link, o, true, Spread::kSelfOnly);
  SceneProfile& p = m.LiveProfile();
  p.outputRole.set(o, role);
  if (!fromBridge) p.assignedRole.set(o, role);
  SendRole(m, link, o);
  logf("output %d takes role %d muted, its crossover kept\n", o, role);
  return true;
}

}  // namespace rm
