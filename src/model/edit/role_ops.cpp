#include "model/edit/role_ops.h"

#include <algorithm>

#include "base/log.h"
#include "model/equalizer_manager.h"
#include "model/edit/output_ops.h"
#include "model/profile/output_roles.h"
#include "model/edit/output_sends.h"
#include "model/profile/profile_ops.h"

namespace rm {

bool SetOutputRole(EqualizerManager& m, DeviceLink& link, int o, int role, bool fromBridge) {
  if (!IsValidOutput(o) || !IsValidRole(role)) return false;
  SceneProfile& p = m.LiveProfile();
  p.outputRole.set(o, role);
  // A bridge copy lends the mate its role together with the crossover it copied; the role the user
  // (or the device) gave the mate stays its assigned role.
  if (!fromBridge) {
    p.assignedRole.set(o, role);
    ApplyRoleCrossover(p, o, role);
  }
  SendRole(m, link, o);
  SendFilters(m, link, o);
  SendTrim(m, link, o);
  return true;
}

int SetOutputValue(EqualizerManager& m, DeviceLink& link, int o, std::string_view name, bool fromBridge) {
  const int role = RoleCode(name);
  logf("SetOutputValue channel %d selected value %.*s\n", o, static_cast<int>(name.size()), name.data());
  return SetOutputRole(m, link, o, role, fromBridge) ? role : -1;
}

bool RoleMenuOffers(std::string_view name) { return name != kRoleNotOffered && RoleCode(name) >= 0; }

bool RoleHeld(const SceneProfile& p, int role) {
  return std::any_of(p.outputRole.begin(), p.outputRole.end(), [role](int32_t r) { return r == role; });
}

bool RoleButtonsEnabled(const SceneProfile& p) { return p.lockOn == 0 && p.linkOn == 0; }

bool SetCurChannelChange(EqualizerManager& m, DeviceLink& link, int c) {
  logf("on SetCurChannelChange channel index %d\n", c);
  if (!m.SetFocusedOutput(c)) return false;
  // The single-output mute routine: the device hears the focused output's mute on every focus change.
  SetOutputMute(m, link, c, m.LiveProfile().outputs.at(c)->mute != 0, Spread::kSelfOnly);
  return true;
}

int OutputOfSpeaker(const SceneProfile& p, int n) {
  if (n < 1 || n > kSpeakerPositionCount) return -1;
  for (int c = 0; c < kOutputCount; ++c) {
    if (p.outputRole.value_or(c, -1) == n) return c;
  }
  return -1;
}

std::vector<int> LitSpeakerPositions(const EqualizerManager& m) {
  const SceneProfile& p = m.LiveProfile();
  std::vector<int> lit;
  for (int c : {m.Device().focusedOutput, m.Device().focusedPartner}) {
    const int role = p.outputRole.value_or(c, -1);
    if (role >= 1 && role <= kSpeakerPositionCount && std::find(lit.begin(), lit.end(), role) == lit.end()) {
      lit.push_back(role);
    }
  }
  return lit;
}

}  // namespace rm
