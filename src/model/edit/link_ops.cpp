/*
 * Implements the output link and lock switches on the live profile. IsLinkable decides whether
 * linking is possible. SetOutputLink either clears the partner table or rebuilds it and copies
 * each partnered pair one way, and SetOutpuLock toggles lock after a yes from the callable,
 * dropping link when it unlocks. RefreshLinkState re-derives the partners after a load. Each
 * routine sets linkOn and lockOn in the model before sending CH_Lock_Ctrl or CH_Link_Ctrl, because
 * the send helpers read those flags at send time, and the manager's focused partner is refreshed
 * after every partner table change.
 */
#include "model/edit/link_ops.h"

#include "base/log.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "model/edit/output_sends.h"
#include "model/profile/profile_ops.h"

namespace rm {
namespace {

// The two sides of the car the linkable test looks at.
constexpr int kLastLeftSideOutput = 5;

// Outputs 0-5 form one side and 6-9 the other: SameSide(2, 4) is true and SameSide(5, 6) is false.
bool SameSide(int a, int b) { return (a <= kLastLeftSideOutput) == (b <= kLastLeftSideOutput); }

void SendLink(EqualizerManager& m, DeviceLink& link, const std::vector<ChannelPair>& pairs) {
  // The link flag comes from the model when the command is built, so callers must set linkOn
  // first.
  link.CH_Link_Ctrl(LiveScene(m), static_cast<uint8_t>(m.LiveProfile().linkOn != 0 ? 1 : 0), pairs, false);
}

void SendLock(EqualizerManager& m, DeviceLink& link) {
  link.CH_Lock_Ctrl(LiveScene(m), static_cast<uint8_t>(m.LiveProfile().lockOn != 0 ? 1 : 0), false);
}

// Copies output `from` onto `to` and sends what changed on `to`.
void CopyAndSend(EqualizerManager& m, DeviceLink& link, int from, int to) {
  // When CopyOutputConfig refuses the copy, nothing is sent for `to`.
  if (!CopyOutputConfig(m.LiveProfile(), from, to)) return;
  SendFilters(m, link, to);
  SendBands(m, link, to);
  // The compressor switches take no output argument, so every copy re-sends them.
  SendCompressorSwitches(m, link);
}

}  // namespace

bool IsLinkable(const SceneProfile& p) {
  for (int i = 0; i < kOutputCount; ++i) {
    // Outputs whose role has no mirror (a negative MirrorRole) cannot make the profile linkable.
    const int mirror = MirrorRole(p.outputRole.value_or(i, kRoleEmpty));
    if (mirror < 0) continue;
    for (int j = 0; j < kOutputCount; ++j) {
      if (j == i || p.outputRole.value_or(j, kRoleEmpty) != mirror) continue;
      if (SameSide(i, j)) return true;
      // If the first output holding the mirror role is on the other side, this output does not
      // count, even when a later output on its own side also holds that role.
      break;  // only the first output with the mirror role counts
    }
  }
  return false;
}

LinkResult SetOutputLink(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, const ChooseLinkCopy& choose) {
  logf("on %s\n", "EqualizerManager::SetOutputLink");
  SceneProfile& p = m.LiveProfile();
  LinkResult result;
  // Link is forced off and CH_Link_Ctrl is sent with no pairs even if link was already off; the
  // lock flag is left as it was.
  if (!IsLinkable(p)) {
    p.linkOn = 0;
    ClearLinkPartners(p);
    m.RefreshFocusedPartner();
    SendLink(m, link, {});
    result.outcome = LinkOutcome::kNotLinkable;
    return result;
  }
  // Switching link off also drops lock and sends it; CH_Link_Ctrl with no pairs follows at the
  // end.
  if (p.linkOn != 0) {
    p.linkOn = 0;
    ClearLinkPartners(p);
    p.lockOn = 0;
    SendLock(m, link);
    result.outcome = LinkOutcome::kSwitchedOff;
  } else {
    const std::optional<LinkCopy> copy = choose ? choose() : std::nullopt;
    // With no callable, or a cancelled choice, the result keeps its default kCancelled outcome and
    // nothing is changed or sent.
    if (!copy) return result;
    p.linkOn = 1;
    p.lockOn = 1;
    SendLock(m, link);
    BuildLinkPartners(p);
    for (int j = 0; j < kOutputCount; ++j) {
      const int partner = p.linkPartner.value_or(j, kNoPartner);
      if (!IsValidOutput(partner)) continue;
      const int rj = p.outputRole.value_or(j, kRoleEmpty);
      const int rp = p.outputRole.value_or(partner, kRoleEmpty);
      // Each pair is met from both ends, and only one end copies. With roles 2 and 3 and left to
      // right, the output with role 2 copies onto role 3, and the visit from role 3 is skipped.
      // Equal roles copy in neither direction.
      if (*copy == LinkCopy::kLeftToRight ? !(rj < rp) : !(rp < rj)) continue;
      CopyAndSend(m, link, j, partner);
      // The volume is sent immediately, bypassing the limiter, and is forced so the new partner
      // takes j's gain.
      SetOutputVolume(m, link, limiter, j, p.outputs.at(j)->gain, VolumeFlags{false, false, true});
      result.pairs.push_back(ChannelPair{static_cast<uint8_t>(j), static_cast<uint8_t>(partner)});
      result.changed.push_back(partner);
    }
    result.outcome = LinkOutcome::kSwitchedOn;
  }
  m.RefreshFocusedPartner();
  // The last solo is re-applied as a linked edit so it spreads over the new partner table.
  const int solo = m.Device().lastSoloOutput;
  if (IsValidOutput(solo)) SetOutputSolo(m, link, solo, p.outputs.at(solo)->solo != 0, Spread::kLinked);
  SendLink(m, link, result.pairs);
  return result;
}

bool SetOutpuLock(EqualizerManager& m, DeviceLink& link, const AskYesNo& ask) {
  logf("on %s\n", "EqualizerManager::SetOutpuLock");
  SceneProfile& p = m.LiveProfile();
  const bool locked = p.lockOn != 0;
  // Without an ask callable the answer counts as no, and the current lock state is returned
  // unchanged.
  const bool yes = ask && ask(locked ? "unlock_output_tips" : "lock_output_tips");
  if (!yes) return locked;
  p.lockOn = locked ? 0 : 1;
  // When unlocking drops the link, CH_Link_Ctrl is sent before the lock command.
  if (p.lockOn == 0 && p.linkOn != 0) {
    p.linkOn = 0;
    ClearLinkPartners(p);
    m.RefreshFocusedPartner();
    SendLink(m, link, {});
  }
  SendLock(m, link);
  return p.lockOn != 0;
}

void RefreshLinkState(EqualizerManager& m) {
  SceneProfile& p = m.LiveProfile();
  // A loaded link implies lock in the model, but nothing is sent here.
  if (p.linkOn != 0) {
    BuildLinkPartners(p);
    p.lockOn = 1;
  } else {
    ClearLinkPartners(p);
  }
  m.RefreshFocusedPartner();
}

}  // namespace rm
