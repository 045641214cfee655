/*
 * Tests the fixed lookup tables of the profile model: source codes and source info, mirrored
 * roles, role names and codes, crossover defaults per role, band-pass type from slopes, default
 * roles per output, bridge pairs and band classes, and default band frequencies. Most tables are
 * also probed with out-of-range input, which must give -1, 0, an empty result, an absent optional
 * or the fallback source. The parameterized suites print each case with PrintTo, so a failure
 * names its input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/profile/band_defaults.h"
#include "model/profile/output_roles.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"

namespace rm {
namespace {

struct SourceCodeCase {
  uint32_t code;
  int source;
};
// Prints the code in hex, the form in which the cases are written.
void PrintTo(const SourceCodeCase& c, std::ostream* os) { *os << "code 0x" << std::hex << c.code; }

class SourceCode : public ::testing::TestWithParam<SourceCodeCase> {};

// Codes 0x51 to 0x59 map to sources 0 to 8 in order, and any other code falls back to source 4.
// 0x151 falls back too, so the whole value is compared, not just its low byte.
TEST_P(SourceCode, MapsToItsSourceAndUnknownCodesToSource4) {
  EXPECT_EQ(SourceFromCode(GetParam().code), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(Tables, SourceCode,
                         ::testing::Values(SourceCodeCase{0x51, 0}, SourceCodeCase{0x52, 1}, SourceCodeCase{0x53, 2},
                                           SourceCodeCase{0x54, 3}, SourceCodeCase{0x55, 4}, SourceCodeCase{0x56, 5},
                                           SourceCodeCase{0x57, 6}, SourceCodeCase{0x58, 7}, SourceCodeCase{0x59, 8},
                                           SourceCodeCase{0x50, 4}, SourceCodeCase{0x5A, 4}, SourceCodeCase{0x00, 4},
                                           SourceCodeCase{0xFF, 4}, SourceCodeCase{0x151, 4}));

// Sources 4 and 5 have 8 inputs; sources 0, 2 and 6 have 2; the rest have none. Sources outside 0
// to 8 have no info and 0 inputs. USB maps to source 8 when the flag is true and source 7 when it
// is false.
TEST(Sources, ItemsInputCountsAndVisibility) {
  struct Row {
    int s;
    const char* item;
    int inputs;
    bool shown;
  };
  const Row rows[] = {{0, "source_opt", 2, true},  {1, "source_coax", 0, false}, {2, "source_bt", 2, true},
                      {3, "source_aux", 0, false}, {4, "source_low", 8, true},   {5, "source_hi", 8, true},
                      {6, "source_dmp", 2, true},  {7, "source_udp", 0, false},  {8, "source_scp", 0, false}};
  for (const Row& r : rows) {
    const auto info = SourceInfoOf(r.s);
    ASSERT_TRUE(info) << r.s;
    EXPECT_EQ(info->item, r.item);
    EXPECT_EQ(info->inputs, r.inputs);
    EXPECT_EQ(InputCount(r.s), r.inputs);
    EXPECT_EQ(info->shownAtStart, r.shown);
  }
  for (int bad : {-1, 9, 100}) {
    EXPECT_FALSE(SourceInfoOf(bad)) << bad;
    EXPECT_EQ(InputCount(bad), 0) << bad;
  }
  for (int s = 0; s < kSourceCount; ++s) {
    // Buttons count from 1, so button 0 is never enabled and the last one enabled is
    // InputCount(s).
    for (int k = 0; k <= 9; ++k) EXPECT_EQ(IsInputButtonEnabled(s, k), k >= 1 && k <= InputCount(s)) << s << "/" << k;
  }
  EXPECT_TRUE(IsInputButtonEnabled(4, 8));
  EXPECT_FALSE(IsInputButtonEnabled(0, 3));
  EXPECT_FALSE(IsInputButtonEnabled(9, 1));
  EXPECT_EQ(UsbSourceFor(true), 8);
  EXPECT_EQ(UsbSourceFor(false), 7);
}

struct MirrorCase {
  int role, mirror;
};
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << "role " << c.role; }

class Mirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(Mirror, FindsTheRoleOnTheOtherSide) {
  EXPECT_EQ(MirrorRole(GetParam().role), GetParam().mirror);
  // The reverse lookup is checked only when a mirror exists. Cases with no mirror, such as 0, 19,
  // 20, 21, 24, 27 and -1, give -1.
  if (GetParam().mirror >= 0) { EXPECT_EQ(MirrorRole(GetParam().mirror), GetParam().role); }
}

INSTANTIATE_TEST_SUITE_P(Tables, Mirror,
                         ::testing::Values(MirrorCase{1, 7}, MirrorCase{6, 12}, MirrorCase{3, 9}, MirrorCase{12, 6},
                                           MirrorCase{13, 16}, MirrorCase{15, 18}, MirrorCase{17, 14},
                                           MirrorCase{22, 23}, MirrorCase{25, 26}, MirrorCase{0, -1},
                                           MirrorCase{19, -1}, MirrorCase{20, -1}, MirrorCase{21, -1},
                                           MirrorCase{24, -1}, MirrorCase{27, -1}, MirrorCase{-1, -1}));

// Names 0 to 24 round-trip through RoleCode. Roles 25 and 26 are valid but have no name. -1, 27
// and 1000 are neither, and an unknown or empty name gives -1.
TEST(Roles, NamesAndCodesRoundTripAnd25And26AreValidWithoutName) {
  EXPECT_EQ(RoleName(0), std::optional<std::string_view>("output_item_empty"));
  EXPECT_EQ(RoleName(1), std::optional<std::string_view>("output_menu_front_left_high_freq"));
  EXPECT_EQ(RoleName(14), std::optional<std::string_view>("output_menu_rear_left_low_freq"));
  EXPECT_EQ(RoleName(24), std::optional<std::string_view>("output_menu_subwoof_low"));
  for (int r = 0; r <= 24; ++r) {
    ASSERT_TRUE(RoleName(r)) << r;
    EXPECT_EQ(RoleCode(*RoleName(r)), r);
    EXPECT_TRUE(IsValidRole(r));
  }
  for (int r : {25, 26}) {
    EXPECT_TRUE(IsValidRole(r)) << r;
    EXPECT_FALSE(RoleName(r)) << r;
  }
  for (int r : {-1, 27, 1000}) {
    EXPECT_FALSE(IsValidRole(r)) << r;
    EXPECT_FALSE(RoleName(r)) << r;
  }
  EXPECT_EQ(RoleCode("output_menu_nowhere"), -1);
  EXPECT_EQ(RoleCode(""), -1);
}

struct RoleDefaultCase {
  int role;
  int32_t hpFs, hpSlope, lpFs, lpSlope, type, bpType;
};
void PrintTo(const RoleDefaultCase& c, std::ostream* os) { *os << "role " << c.role; }

class RoleDefaults : public ::testing::TestWithParam<RoleDefaultCase> {};

// The high-pass and low-pass always share one type, and a filter is bypassed exactly when its
// slope is 0. For example, role 1 has a high-pass at 3400 Hz with slope 2 and a low-pass at 20000
// Hz with slope 0, so only the low-pass is bypassed.
TEST_P(RoleDefaults, SetTheCrossoverFromTheTable) {
  const RoleDefaultCase& c = GetParam();
  const CrossoverConfig x = RoleCrossoverDefaults(c.role);
  EXPECT_EQ(x.hp.fs, c.hpFs);
  EXPECT_EQ(x.hp.slope, c.hpSlope);
  EXPECT_EQ(x.lp.fs, c.lpFs);
  EXPECT_EQ(x.lp.slope, c.lpSlope);
  EXPECT_EQ(x.hp.type, c.type);
  EXPECT_EQ(x.lp.type, c.type);
  EXPECT_EQ(x.bpType, c.bpType);
  EXPECT_EQ(x.hp.bypass, c.hpSlope == 0 ? 1 : 0);
  EXPECT_EQ(x.lp.bypass, c.lpSlope == 0 ? 1 : 0);
}

// Row 0 (empty and all-range roles, and every code outside 0..24).
#define ROW0(r) \
  RoleDefaultCase { r, 20, 0, 20000, 0, 3, 0 }
// Roles 22 and 24 are the only cases here with type 1: a high-pass at 30 Hz with slope 4 and a
// low-pass at 50 Hz with slope 2.
INSTANTIATE_TEST_SUITE_P(
    Tables, RoleDefaults,
    ::testing::Values(ROW0(0), ROW0(6), ROW0(12), ROW0(15), ROW0(18), ROW0(21), ROW0(25), ROW0(26), ROW0(99), ROW0(-1),
                      RoleDefaultCase{1, 3400, 2, 20000, 0, 3, 1}, RoleDefaultCase{19, 3400, 2, 20000, 0, 3, 1},
                      RoleDefaultCase{2, 600, 2, 1900, 2, 3, 3}, RoleDefaultCase{8, 600, 2, 1900, 2, 3, 3},
                      RoleDefaultCase{3, 70, 3, 320, 2, 3, 3}, RoleDefaultCase{20, 70, 3, 320, 2, 3, 3},
                      RoleDefaultCase{4, 600, 2, 20000, 0, 3, 1}, RoleDefaultCase{11, 70, 2, 1900, 2, 3, 3},
                      RoleDefaultCase{22, 30, 4, 50, 2, 1, 3}, RoleDefaultCase{24, 30, 4, 50, 2, 1, 3}));
#undef ROW0

// A nonzero slope counts as that filter being on, and the band-pass type names which filters are
// on.
TEST(Roles, BpTypeFollowsTheSlopes) {
  EXPECT_EQ(BpTypeFromSlopes(2, 2), kBpTypeBoth);
  EXPECT_EQ(BpTypeFromSlopes(2, 0), kBpTypeHighPass);
  EXPECT_EQ(BpTypeFromSlopes(0, 4), kBpTypeLowPass);
  EXPECT_EQ(BpTypeFromSlopes(0, 0), kBpTypeNone);
}

// Outputs outside 0 to 9 have no default role and give -1.
TEST(Roles, DefaultOutputRoles) {
  const int expected[kOutputCount] = {6, 12, 15, 18, 19, 20, 14, 17, 22, 23};
  for (int c = 0; c < kOutputCount; ++c) EXPECT_EQ(DefaultOutputRole(c), expected[c]) << c;
  EXPECT_EQ(DefaultOutputRole(-1), -1);
  EXPECT_EQ(DefaultOutputRole(10), -1);
}

// Outputs 2n and 2n+1 are bridge partners in pair n. Outputs 0 to 3 have 21 bands and outputs 4 to
// 9 have 11. Labels count from 1, so output 9 is "CH10".
TEST(Outputs, PairsClassesAndLabels) {
  struct Row {
    int c, partner, pair, bands;
  };
  const Row rows[] = {{0, 1, 0, 21}, {1, 0, 0, 21}, {2, 3, 1, 21}, {3, 2, 1, 21},   {4, 5, 2, 11},
                      {5, 4, 2, 11}, {8, 9, 4, 11}, {9, 8, 4, 11}, {-1, -1, -1, 0}, {10, -1, -1, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(BridgePartner(r.c), r.partner) << r.c;
    EXPECT_EQ(BridgePairOf(r.c), r.pair) << r.c;
    EXPECT_EQ(ClassBandCount(r.c), r.bands) << r.c;
  }
  EXPECT_EQ(OutputLabel(0), "CH1");
  EXPECT_EQ(OutputLabel(9), "CH10");
}

struct ClassCase {
  int a, b;
  bool same;
};
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.a << " and " << c.b; }

class SameClassTest : public ::testing::TestWithParam<ClassCase> {};

// Each pair is checked both ways. An output shares a class with itself, and any index out of range
// gives false, even when both indexes are out of range.
TEST_P(SameClassTest, OnlyOutputsOfOneBandCountShareBands) {
  EXPECT_EQ(SameClass(GetParam().a, GetParam().b), GetParam().same);
  EXPECT_EQ(SameClass(GetParam().b, GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Tables, SameClassTest,
                         ::testing::Values(ClassCase{2, 5, false}, ClassCase{3, 4, false}, ClassCase{0, 3, true},
                                           ClassCase{2, 3, true}, ClassCase{4, 9, true}, ClassCase{5, 5, true},
                                           ClassCase{-1, 0, false}, ClassCase{10, 9, false}, ClassCase{-1, -2, false}));

// Both tables run from 20 to 20000 Hz and strictly rise. Any band count other than 21 or 11,
// including 0, gives an empty table.
TEST(BandDefaults, TablesForBothBandCounts) {
  const auto t21 = DefaultBandFrequencies(21);
  ASSERT_EQ(t21.size(), 21u);
  EXPECT_EQ(t21[0], 20);
  EXPECT_EQ(t21[10], 630);
  EXPECT_EQ(t21[20], 20000);
  const auto t11 = DefaultBandFrequencies(11);
  ASSERT_EQ(t11.size(), 11u);
  EXPECT_EQ(t11[0], 20);
  EXPECT_EQ(t11[6], 1250);
  EXPECT_EQ(t11[10], 20000);
  for (size_t j = 1; j < t21.size(); ++j) EXPECT_GT(t21[j], t21[j - 1]);
  for (size_t j = 1; j < t11.size(); ++j) EXPECT_GT(t11[j], t11[j - 1]);
  EXPECT_TRUE(DefaultBandFrequencies(0).empty());
  EXPECT_TRUE(DefaultBandFrequencies(12).empty());
}

}  // namespace
}  // namespace rm
