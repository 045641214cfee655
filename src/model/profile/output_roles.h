#pragma once
// Output roles: codes, the language keys that name them, mirror roles, crossover defaults and the
// default role of each output.
#include <optional>
#include <string_view>

#include "model/profile/crossover_config.h"

namespace rm {

inline constexpr int kRoleEmpty = 0;
inline constexpr int kLastNamedRole = 24;
// 25 and 26 are valid codes (they mirror each other) without a menu name.
inline constexpr int kLastRoleCode = 26;
inline constexpr std::string_view kRoleEmptyKey = "output_item_empty";

bool IsValidRole(int r);
// Language key of a role; none for an unnamed or unknown code.
std::optional<std::string_view> RoleName(int r);
// Role code of a language key; -1 when unknown.
int RoleCode(std::string_view key);
// Role on the other side of the car (1-6 <-> 7-12, 13-15 <-> 16-18, 22 <-> 23, 25 <-> 26); -1 for none.
int MirrorRole(int r);
// Crossover a role brings with it; any code outside 0..24 takes the row of the empty role.
CrossoverConfig RoleCrossoverDefaults(int r);
// Role given to output c at start and by "${default}"; -1 for an invalid output.
int DefaultOutputRole(int c);

}  // namespace rm
