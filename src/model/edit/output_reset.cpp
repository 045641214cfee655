/*
 * Implements the two whole-output actions on the live profile, each queuing its sends on the link.
 * SetOutputBypass picks bypass or restore for the focused output from what its band sliders show
 * and what gains are stored, and asks first whenever the change would alter what plays or bring
 * back stored gains. It then applies the same flag to the output's synchronize group and partner.
 * SetOutputReset un-bridges, gives every output a fresh role, turns lock, link and the last solo
 * off, and leaves every synchronize group.
 */
#include "model/edit/output_reset.h"

#include <cmath>

#include "base/log.h"
#include "link/device_link.h"
#include "model/edit/bridge_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "model/edit/edit_sends.h"
#include "model/edit/output_sends.h"
#include "model/profile/profile_ops.h"
#include "model/edit/role_ops.h"

namespace rm {
namespace {

// A band slider shows the gain only while the EQ is active and the band on; otherwise it rests at 0.
bool AnySliderAwayFromZero(const SceneProfile& p, int c) {
  // A bypassed output shows every slider at 0, so none counts as away from zero.
  if (p.outputs.at(c)->bypass != 0) return false;
  for (const EqBand& b : p.BandRow(c)) {
    // Compared as the slider shows the gain, in tenths: a gain of 0.04 rounds to 0 and counts as
    // at zero, while 0.06 rounds to 1.
    if (b.enable != 0 && std::lround(b.eqGain * 10.0f) != 0) return true;
  }
  return false;
}

// Looks at every band, enabled or not, and ignores bypass; gains within 0.001 of zero count as
// flat.
bool AnyGainStored(const SceneProfile& p, int c) {
  for (const EqBand& b : p.BandRow(c)) {
    if (std::abs(b.eqGain) > 0.001f) return true;
  }
  return false;
}

// Sets the flag, queues the bypass send for output c and appends c, so the order of calls is the
// order of the changed list.
void ApplyBypass(EqualizerManager& m, DeviceLink& link, int c, bool bypass, ChangedOutputs& changed) {
  m.LiveProfile().outputs.at(c)->bypass = bypass ? 1 : 0;
  SendEqBypass(m, link, c);
  changed.push_back(c);
}

}  // namespace

BypassResult SetOutputBypass(EqualizerManager& m, DeviceLink& link, const AskYesNo& ask) {
  logf("on %s\n", "EqualizerManager::SetOutputBypass");
  SceneProfile& p = m.LiveProfile();
  const int c = m.Device().focusedOutput;
  BypassResult result;
  if (!IsValidOutput(c)) return result;
  bool bypass = false;
  if (AnySliderAwayFromZero(p, c)) {
    // With no asker, or a no, applied stays false and nothing is sent.
    if (!ask || !ask("bypass_all_eq_tips")) return result;
    bypass = true;
  } else if (AnyGainStored(p, c)) {
    if (!ask || !ask("restore_all_eq_tips")) return result;
  }
  result.applied = true;
  result.bypass = bypass;
  ApplyBypass(m, link, c, bypass, result.changed);
  // The partner is recomputed here and left out of the group loop, so it gets one send even when
  // it shares the group.
  const int partner = m.RefreshFocusedPartner();
  const int g = *p.synchronizeGroup.at(c);
  // Group 0 means no group, so the loop does not run; with c=2, 5 and 7 all in group 3, outputs 5
  // and 7 are also sent.
  for (int j = 0; g > 0 && j < kOutputCount; ++j) {
    if (j != c && j != partner && *p.synchronizeGroup.at(j) == g) ApplyBypass(m, link, j, bypass, result.changed);
  }
  // The partner goes last, and only when it exists and differs from c.
  if (IsValidOutput(partner) && partner != c) ApplyBypass(m, link, partner, bypass, result.changed);
  return result;
}

ChangedOutputs SetOutputReset(EqualizerManager& m, DeviceLink& link, ResetChoice choice) {
  logf("on %s\n", "EqualizerManager::SetOutputReset");
  logf("reset output thread start!\n");
  SceneProfile& p = m.LiveProfile();
  // Only a bridged pair is un-bridged with its copy routine: un-bridging clears the mix of both
  // outputs, which must not happen to pairs that were never bridged.
  for (int k = 0; k < kBridgePairCount; ++k) { SetBridge(m, link, k, false, p.bridge.value_or(k, 0) != 0); }
  // The false argument marks the role pick as not from a bridge copy, so the role's crossover
  // defaults are applied and sent as well.
  for (int c = 0; c < kOutputCount; ++c) {
    SetOutputRole(m, link, c, choice == ResetChoice::kDefault ? DefaultOutputRole(c) : kRoleEmpty, false);
  }
  // Lock and link go off in the model and on the device before the partners are cleared; the
  // focused partner is then recomputed from the cleared links.
  p.lockOn = 0;
  link.CH_Lock_Ctrl(LiveScene(m), 0, false);
  p.linkOn = 0;
  link.CH_Link_Ctrl(LiveScene(m), 0, {}, false);
  ClearLinkPartners(p);
  m.RefreshFocusedPartner();
  const int solo = m.Device().lastSoloOutput;
  // Only the solo last switched on is turned off, with the linked spread.
  if (IsValidOutput(solo)) SetOutputSolo(m, link, solo, false, Spread::kLinked);
  ChangedOutputs changed;
  for (int c = 0; c < kOutputCount; ++c) {
    // Each output leaves its group and has its trim resent; all outputs are listed as changed.
    SetSynchronizeGroup(m, link, c, 0);
    SendTrim(m, link, c);
    changed.push_back(c);
  }
  return changed;
}

}  // namespace rm
