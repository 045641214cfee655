/*
 * Bridges or un-bridges output pair k. SetBridge first stores and sends the pair's flag through
 * SetBridgeFlag. When apply is set, it then either copies the even output's whole configuration
 * onto the odd one or clears both outputs, and finally lets the manager refresh its focused
 * partner. Every change is written to the live profile before the matching send goes out.
 */
#include "model/edit/bridge_ops.h"

#include "base/log.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "model/edit/edit_sends.h"
#include "model/edit/output_sends.h"
#include "model/profile/profile_ops.h"
#include "model/edit/role_ops.h"
#include "model/edit/source_ops.h"

namespace rm {
namespace {

// Copies output a onto b in the live profile first, then sends b's parts in a fixed order. The mix
// configuration is copied and sent after the EQ, trim and delay sends. The compressor switch send
// carries every output's switch, not only b's.
void CopyBridgedOutput(EqualizerManager& m, DeviceLink& link, int a, int b) {
  SceneProfile& p = m.LiveProfile();
  CopyOutputConfig(p, a, b);
  const ChannelSettings& from = *p.outputs.at(a);
  ChannelSettings& to = *p.outputs.at(b);
  to.delay = from.delay;
  to.gain = from.gain;
  // The copied bands only sound the same with the same bypass.
  to.bypass = from.bypass;
  SendBands(m, link, b);
  SendFilters(m, link, b);
  SendEqBypass(m, link, b);
  SendCompressorSwitches(m, link);
  SendTrim(m, link, b);
  SendDelay(m, link, b);
  CopyMixConfig(p, a, b);
  SendOutputMix(m, link, b);
  // When a has no stored role, b gets kRoleEmpty. The true flag marks the role as a bridge copy.
  SetOutputRole(m, link, b, p.outputRole.value_or(a, kRoleEmpty), true);
  SetOutputPhase(m, link, b, from.phase != 0, Spread::kSelfOnly);
  SetOutputSolo(m, link, b, from.solo != 0, Spread::kSelfOnly);
  SetOutputMute(m, link, b, from.mute != 0, Spread::kSelfOnly);
  // b joins the same synchronize group as a, so later group edits reach both outputs.
  SetSynchronizeGroup(m, link, b, *p.synchronizeGroup.at(a));
}

// Both outputs lose their role, phase and mix, and each gets its own mix send.
void ClearUnbridgedOutputs(EqualizerManager& m, DeviceLink& link, int a, int b) {
  SceneProfile& p = m.LiveProfile();
  for (int o : {a, b}) {
    SetOutputRole(m, link, o, kRoleEmpty, false);
    SetOutputPhase(m, link, o, false, Spread::kSelfOnly);
    ClearMixConfig(p, o);
    SendOutputMix(m, link, o);
  }
  const int solo = m.Device().lastSoloOutput;
  // The solo of the last soloed output is sent again from its stored state, this time with
  // Spread::kLinked.
  if (IsValidOutput(solo)) SetOutputSolo(m, link, solo, p.outputs.at(solo)->solo != 0, Spread::kLinked);
}

}  // namespace

BridgeResult SetBridge(EqualizerManager& m, DeviceLink& link, int k, bool on, bool apply) {
  BridgeResult result;
  // A rejected k, or a flag that SetBridgeFlag refuses, leaves result.valid false and copies
  // nothing.
  if (!SetBridgeFlag(m, link, k, on, true)) return result;
  result.valid = true;
  if (!apply) return result;
  // Pair k covers outputs 2k and 2k+1; for example, k = 3 gives outputs 6 and 7.
  const int a = 2 * k;
  const int b = a + 1;
  logf("set bridge thread start!\n");
  if (on) {
    CopyBridgedOutput(m, link, a, b);
    // Only the odd output's settings change when bridging; un-bridging changes both.
    result.changed = {b};
  } else {
    ClearUnbridgedOutputs(m, link, a, b);
    result.changed = {a, b};
  }
  m.RefreshFocusedPartner();
  return result;
}

}  // namespace rm
