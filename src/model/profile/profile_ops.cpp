/*
 * Profile edits shared by several operations. Each one checks its output through the topology
 * helpers or the checked accessors and returns false before changing anything when the check
 * fails. AssignRole runs ApplyRoleCrossover first, so an invalid output leaves both role tables
 * untouched. BuildLinkPartners reads outputRole, so it has to run again after roles change for the
 * link table to follow them.
 */
#include "model/profile/profile_ops.h"

#include <algorithm>

#include "base/log.h"
#include "model/profile/band_defaults.h"
#include "model/profile/output_roles.h"

namespace rm {

bool ResetBands(SceneProfile& profile, int c) {
  if (!IsValidOutput(c)) return false;
  const std::span<EqBand> row = profile.BandRow(c);
  // The frequency table is chosen by the output's current band count. Bands past the end of that
  // table keep their old frequency.
  const std::span<const int32_t> freqs = DefaultBandFrequencies(profile.BandCount(c));
  // The row holds only BandCount(c) bands, so slots past eqSize keep their contents.
  for (size_t j = 0; j < row.size(); ++j) {
    EqBand& b = row[j];
    b.eqGain = 0.0f;
    b.eqFactor = kBandResetQ;
    b.enable = 1;
    b.type = kBandTypePeakingCode;
    if (j < freqs.size()) b.freq = freqs[j];
  }
  return true;
}

bool ApplyRoleCrossover(SceneProfile& profile, int c, int role) {
  ChannelSettings* ch = profile.outputs.at(c);
  if (!ch) return false;
  ch->crossover = RoleCrossoverDefaults(role);
  return true;
}

bool AssignRole(SceneProfile& profile, int c, int role) {
  if (!ApplyRoleCrossover(profile, c, role)) return false;
  profile.outputRole.set(c, role);
  profile.assignedRole.set(c, role);
  return true;
}

bool CopyOutputConfig(SceneProfile& profile, int from, int to) {
  if (!SameClass(from, to)) return false;
  logf("copy out config from %d to %d\n", from, to);
  const std::span<const EqBand> src = profile.BandRow(from);
  const std::span<EqBand> dst = profile.BandRow(to);
  // SameClass makes the class sizes equal, but eqSize can still differ between the two outputs. If
  // from uses 21 bands and to uses 15, only the first 15 are copied.
  std::copy_n(src.begin(), std::min(src.size(), dst.size()), dst.begin());
  // Both dereferences are in range because SameClass already confirmed that both outputs are
  // valid.
  const ChannelSettings& a = *profile.outputs.at(from);
  ChannelSettings& b = *profile.outputs.at(to);
  // The whole crossover, bypass flags and bpType included: the copy's curve must be the one the
  // amplifier plays with the copied filters.
  b.crossover = a.crossover;
  b.compressorOn = a.compressorOn;
  return true;
}

void BuildLinkPartners(SceneProfile& profile) {
  for (int j = 0; j < kOutputCount; ++j) {
    int partner = kNoPartner;
    const int role = profile.outputRole.value_or(j, kRoleEmpty);
    const int mirror = MirrorRole(role);
    // The empty role and roles without a mirror (19-21, 24) leave the partner at -1.
    if (role != kRoleEmpty && mirror >= 0) {
      for (int i = 0; i < kOutputCount; ++i) {
        // The first match wins, so the relation can be one-sided. If outputs 0 and 2 both hold
        // role 6 and output 1 holds role 12, outputs 0 and 2 both pick 1, while output 1 picks 0.
        if (i != j && profile.outputRole.value_or(i, kRoleEmpty) == mirror && SameClass(i, j)) {
          partner = i;
          break;
        }
      }
    }
    profile.linkPartner.set(j, partner);
  }
}

void ClearLinkPartners(SceneProfile& profile) { profile.linkPartner.fill(kNoPartner); }

bool IsInputRouted(const SceneProfile& profile, int s, int k, int c) {
  if (k < 1 || k > kMaxInputsPerSource) return false;
  // For k = 3 this tests bit 2 (value 4). An invalid s or c reads the default mask 0, so the
  // result is false.
  return (profile.mixMask.value_or(s, c, 0) >> (k - 1) & 1u) != 0;
}

int PartnerOf(const SceneProfile& profile, int c) {
  if (!IsValidOutput(c)) return kNoPartner;
  const int linked = profile.linkPartner.value_or(c, kNoPartner);
  // The link partner is used only while link is on and the stored index is a valid output.
  // Otherwise the bridge partner is used.
  if (profile.linkOn != 0 && IsValidOutput(linked)) return linked;
  if (profile.IsBridged(c)) return BridgePartner(c);
  return kNoPartner;
}

}  // namespace rm
