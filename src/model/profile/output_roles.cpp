/*
 * Turns role codes into language keys, mirror roles, crossover defaults and default output roles,
 * using constant tables indexed by role code or by output. RoleName and RoleCode read the same key
 * table in opposite directions. RoleCrossoverDefaults builds a CrossoverConfig from one table row
 * through FilterFrom and BpTypeFromSlopes. Codes 25 and 26 pass IsValidRole and mirror each other,
 * but they lie past the end of both tables, so they get no name and take the empty role's
 * crossover.
 */
#include "model/profile/output_roles.h"

#include <array>

#include "model/profile/output_topology.h"

namespace rm {
namespace {

// Index = role code.
constexpr std::array<std::string_view, kLastNamedRole + 1> kRoleKeys = {
    kRoleEmptyKey,
    "output_menu_front_left_high_freq",
    "output_menu_front_left_mid_freq",
    "output_menu_front_left_low_freq",
    "output_menu_front_left_mid_high_freq",
    "output_menu_front_left_mid_low_freq",
    "output_menu_front_left_all_freq",
    "output_menu_front_right_high_freq",
    "output_menu_front_right_mid_freq",
    "output_menu_front_right_low_freq",
    "output_menu_front_right_mid_high_freq",
    "output_menu_front_right_mid_low_freq",
    "output_menu_front_right_all_freq",
    "output_menu_rear_left_high_freq",
    "output_menu_rear_left_low_freq",
    "output_menu_rear_left_all_freq",
    "output_menu_rear_right_high_freq",
    "output_menu_rear_right_low_freq",
    "output_menu_rear_right_all_freq",
    "output_menu_center_high_freq",
    "output_menu_center_low_freq",
    "output_menu_center_all_freq",
    "output_menu_subwoof_left",
    "output_menu_subwoof_right",
    "output_menu_subwoof_low",
};

// Role codes first..last mirror the codes offset higher, in both directions. For {13, 15, 3}, 14
// maps to 17 and 17 maps back to 14.
struct MirrorRange {
  int first, last, offset;
};
// The ranges and their mirrored ranges do not overlap, so the first match is the only one. Codes
// 0, 19-21 and 24 fall in none of them and give -1.
constexpr std::array<MirrorRange, 4> kMirrorRanges = {{{1, 6, 6}, {13, 15, 3}, {22, 22, 1}, {25, 25, 1}}};

// Corner frequencies in Hz and slopes of the high-pass and low-pass, plus one filter type shared
// by both filters. A slope of 0 marks an unused filter.
struct CrossoverDefaults {
  int32_t hpFs, hpSlope, lpFs, lpSlope, type;
};
// Both filters sit at the ends of the audio range with slope 0, so neither one shapes the curve.
constexpr CrossoverDefaults kEmptyRow = {20, 0, 20000, 0, 3};
constexpr CrossoverDefaults kHighRow = {3400, 2, 20000, 0, 3};
constexpr CrossoverDefaults kMidRow = {600, 2, 1900, 2, 3};
constexpr CrossoverDefaults kLowRow = {70, 3, 320, 2, 3};
constexpr CrossoverDefaults kMidHighRow = {600, 2, 20000, 0, 3};
constexpr CrossoverDefaults kMidLowRow = {70, 2, 1900, 2, 3};
constexpr CrossoverDefaults kSubwooferRow = {30, 4, 50, 2, 1};
// Index = role code 0..24.
constexpr std::array<CrossoverDefaults, kLastNamedRole + 1> kRoleDefaults = {
    kEmptyRow,                                                                        // 0
    kHighRow,      kMidRow,       kLowRow,       kMidHighRow, kMidLowRow, kEmptyRow,  // 1-6
    kHighRow,      kMidRow,       kLowRow,       kMidHighRow, kMidLowRow, kEmptyRow,  // 7-12
    kHighRow,      kLowRow,       kEmptyRow,                                          // 13-15
    kHighRow,      kLowRow,       kEmptyRow,                                          // 16-18
    kHighRow,      kLowRow,       kEmptyRow,                                          // 19-21
    kSubwooferRow, kSubwooferRow, kSubwooferRow,                                      // 22-24
};

// Index = output. Outputs 0 and 1 get roles 6 and 12, and outputs 8 and 9 get roles 22 and 23;
// each of these is the other's mirror, so BuildLinkPartners pairs them.
constexpr std::array<int, kOutputCount> kDefaultRoles = {6, 12, 15, 18, 19, 20, 14, 17, 22, 23};

// The fourth member is 1 exactly when the slope is 0. This is how a row with slope 0 becomes a
// switched-off filter.
FilterConfig FilterFrom(int32_t fs, int32_t slope, int32_t type) {
  return FilterConfig{fs, type, slope, slope == 0 ? 1 : 0};
}

}  // namespace

bool IsValidRole(int r) { return r >= kRoleEmpty && r <= kLastRoleCode; }

std::optional<std::string_view> RoleName(int r) {
  // The bound is kLastNamedRole, not kLastRoleCode, so the valid codes 25 and 26 also return
  // nullopt.
  if (r < kRoleEmpty || r > kLastNamedRole) return std::nullopt;
  return kRoleKeys[static_cast<size_t>(r)];
}

// Linear search over the 25 keys. It returns the first index with an equal key, and -1 when none
// matches.
int RoleCode(std::string_view key) {
  for (size_t r = 0; r < kRoleKeys.size(); ++r) {
    if (kRoleKeys[r] == key) return static_cast<int>(r);
  }
  return -1;
}

// Each range is tried in the forward direction and then in reverse before the next range is tried.
int MirrorRole(int r) {
  for (const MirrorRange& m : kMirrorRanges) {
    if (r >= m.first && r <= m.last) return r + m.offset;
    if (r >= m.first + m.offset && r <= m.last + m.offset) return r - m.offset;
  }
  return -1;
}

CrossoverConfig RoleCrossoverDefaults(int r) {
  const CrossoverDefaults& row =
      (r >= kRoleEmpty && r <= kLastNamedRole) ? kRoleDefaults[static_cast<size_t>(r)] : kEmptyRow;
  CrossoverConfig c;
  c.hp = FilterFrom(row.hpFs, row.hpSlope, row.type);
  c.lp = FilterFrom(row.lpFs, row.lpSlope, row.type);
  // bpType comes from both slopes together, so it matches the two filters just built.
  c.bpType = BpTypeFromSlopes(row.hpSlope, row.lpSlope);
  return c;
}

int DefaultOutputRole(int c) { return IsValidOutput(c) ? kDefaultRoles[static_cast<size_t>(c)] : -1; }

}  // namespace rm
