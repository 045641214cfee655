#pragma once
// Output roles: the assignment from the role menu (SetOutputValue), what the menu offers and marks,
// the focused output (SetCurChannelChange) and the speaker positions it lights. Each routine
// changes the live profile and sends on the link's queued path; the caller redraws. UI thread only.
#include <string_view>
#include <vector>

namespace rm {

class DeviceLink;
class EqualizerManager;
class SceneProfile;

inline constexpr int kSpeakerPositionCount = 24;
// The menu offers every named role except this one.
inline constexpr std::string_view kRoleNotOffered = "output_menu_center_all_freq";

// SetOutputRole: output o takes the role, and unless it comes from a bridge copy also as its
// assigned role with the role's crossover defaults (a bridge copy keeps the crossover it copied);
// CH_Type_Ctrl, the low- and high-pass Filter_Ctrl and Trim_Ctrl for o. False, and nothing changed
// or sent, for an invalid output or role.
bool SetOutputRole(EqualizerManager& m, DeviceLink& link, int o, int role, bool fromBridge);
// SetOutputValue: as SetOutputRole with the role's language key (a menu item name). An unknown
// name changes nothing: a role code of -1 is never stored nor sent. Returns the role set, or -1.
int SetOutputValue(EqualizerManager& m, DeviceLink& link, int o, std::string_view name, bool fromBridge);

// Whether the role menu offers an item: the empty role and every named role except kRoleNotOffered.
bool RoleMenuOffers(std::string_view name);
// Whether some output holds the role (the menu marks it).
bool RoleHeld(const SceneProfile& p, int role);
// The output role buttons work only while neither lock nor link is on.
bool RoleButtonsEnabled(const SceneProfile& p);

// SetCurChannelChange: focuses output c, recomputes its partner and re-applies c's mute (which
// sends Mute_Ch_Ctrl for c). False for an invalid output.
bool SetCurChannelChange(EqualizerManager& m, DeviceLink& link, int c);
// The first output whose role is speaker position n (1-24), or -1: the output a speaker click focuses.
int OutputOfSpeaker(const SceneProfile& p, int n);
// Speaker positions (1-24) lit for the focused output: its role and its partner's role.
std::vector<int> LitSpeakerPositions(const EqualizerManager& m);

}  // namespace rm
