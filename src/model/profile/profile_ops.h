#pragma once
// Operations on one profile that several edits share: band reset, role defaults, copying an
// output's configuration, link partners.
#include "model/profile/scene_profile.h"

namespace rm {

// Every band slot of output c in use: gain 0, Q 5.8, enabled, peaking, default frequency.
bool ResetBands(SceneProfile& profile, int c);
// Gives output c the role (and as assigned role) and that role's crossover defaults.
bool AssignRole(SceneProfile& profile, int c, int role);
// Sets only the crossover of output c from a role's defaults.
bool ApplyRoleCrossover(SceneProfile& profile, int c, int role);
// Copies the bands (as many as `to` has), the whole crossover (both filters with their bypass flags,
// and bpType) and the compressor switch. Logged "copy out config from %d to %d\n". Refused (false) for an invalid
// output or outputs of different classes, whose band counts differ.
bool CopyOutputConfig(SceneProfile& profile, int from, int to);
// Fills the link partner table as when link is switched on: for each output with a role, the
// first other output (from 0 up) of the same class whose role is the mirror role; else -1.
void BuildLinkPartners(SceneProfile& profile);
// Sets every link partner to -1.
void ClearLinkPartners(SceneProfile& profile);
// Whether input k (1..8) of source s feeds output c: bit k-1 of their mix mask. False for any
// index out of range.
bool IsInputRouted(const SceneProfile& profile, int s, int k, int c);
// Partner of output c for linked edits: its link partner while link is on, else its bridge
// partner while its pair is bridged, else -1.
int PartnerOf(const SceneProfile& profile, int c);

}  // namespace rm
