/*
 * Tests the scene profile model: its state after construction, deep copies, bounds-checked band
 * and array access, band reset, copying one output's setup to another, link partners, partner
 * lookup, input routing bits, the flash version text and role assignment. Each test builds a fresh
 * SceneProfile, so no state carries from one test to the next. Most expected values come from the
 * role, crossover and band tables, so a change to those tables shows up here as well as in the
 * table tests.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "model/profile/band_defaults.h"
#include "model/profile/output_roles.h"
#include "model/profile/profile_ops.h"
#include "model/profile/scene_profile.h"
#include "model/units/version_text.h"

namespace rm {
namespace {

// Checks each output against the defaults that follow from its default role: the role and assigned
// role, that role's crossover, 21 bands for outputs 0 to 3 and 11 for outputs 4 to 9, no sync or
// delay-link group and no link partner. The -99 fallback in value_or turns an out-of-range index
// into a failed comparison instead of a crash.
void ExpectConstructionState(const SceneProfile& p) {
  EXPECT_EQ(p.model, -1);
  EXPECT_EQ(p.mainVolume, 30);
  EXPECT_EQ(p.outputCount, 10);
  EXPECT_EQ(p.linkOn, 0);
  EXPECT_EQ(p.lockOn, 0);
  for (int c = 0; c < kOutputCount; ++c) {
    const int role = DefaultOutputRole(c);
    EXPECT_EQ(p.outputRole.value_or(c, -99), role) << c;
    EXPECT_EQ(p.assignedRole.value_or(c, -99), role) << c;
    EXPECT_EQ(p.outputs.at(c)->crossover, RoleCrossoverDefaults(role)) << c;
    EXPECT_EQ(p.outputs.at(c)->eqSize, c <= 3 ? 21 : 11) << c;
    EXPECT_EQ(p.synchronizeGroup.value_or(c, -99), 0) << c;
    EXPECT_EQ(p.delayLinkGroup.value_or(c, -99), 0) << c;
    EXPECT_EQ(p.linkPartner.value_or(c, -99), -1) << c;
    const auto freqs = DefaultBandFrequencies(p.BandCount(c));
    // Asserting the row length first keeps the inner loop from indexing past a short row.
    ASSERT_EQ(p.BandRow(c).size(), freqs.size()) << c;
    for (size_t j = 0; j < freqs.size(); ++j) {
      const EqBand& b = p.BandRow(c)[j];
      // Every band starts at gain 0 with the fixed values 5.8, 1 and 0, at the default frequency
      // for its position.
      EXPECT_EQ(b, (EqBand{0.0f, 5.8f, freqs[j], 1, 0})) << c << "/" << j;
    }
  }
}

TEST(SceneProfile, StateAtConstruction) { ExpectConstructionState(SceneProfile()); }

// A copy must hold its own band storage. Editing b leaves a unchanged and makes the two unequal,
// and assignment makes them equal again, so operator== compares band contents.
TEST(SceneProfile, CopiedProfileOwnsItsBands) {
  SceneProfile a;
  SceneProfile b = a;
  b.Band(0, 0)->eqGain = 5.0f;
  EXPECT_EQ(a.Band(0, 0)->eqGain, 0.0f);
  EXPECT_FALSE(a == b);
  a = b;
  EXPECT_TRUE(a == b);
}

struct BandAccessCase {
  int c, j;
  bool present;
};
// Gives each case a readable name in test output instead of a dump of raw bytes.
void PrintTo(const BandAccessCase& c, std::ostream* os) { *os << "output " << c.c << " band " << c.j; }

class BandAccess : public ::testing::TestWithParam<BandAccessCase> {};

// Both the mutable and the const Band overloads must agree. Output 3 has 21 bands, so band 20
// exists and band 21 does not. Output 4 has 11 bands, so band 10 is its last. Band 20 of output 9
// fails because output 9 has only 11 bands.
TEST_P(BandAccess, OutsideTheOutputsBandCountIsRefused) {
  SceneProfile p;
  const BandAccessCase& c = GetParam();
  EXPECT_EQ(p.Band(c.c, c.j) != nullptr, c.present);
  EXPECT_EQ(static_cast<const SceneProfile&>(p).Band(c.c, c.j) != nullptr, c.present);
}

INSTANTIATE_TEST_SUITE_P(Profile, BandAccess,
                         ::testing::Values(BandAccessCase{0, 0, true}, BandAccessCase{3, 20, true},
                                           BandAccessCase{3, 21, false}, BandAccessCase{4, 10, true},
                                           BandAccessCase{4, 11, false}, BandAccessCase{9, 20, false},
                                           BandAccessCase{0, -1, false}, BandAccessCase{-1, 0, false},
                                           BandAccessCase{10, 0, false}, BandAccessCase{1000000, 5, false}));

// A stored eqSize is clamped to the band count of the output's class. 50 on output 5 gives 11, 99
// on output 1 gives 21, and -4 gives 0 with an empty row, so a corrupt size never reaches past the
// band store.
TEST(SceneProfile, CorruptBandCountNeverReachesBeyondTheStore) {
  SceneProfile p;
  p.outputs.at(5)->eqSize = 50;
  EXPECT_EQ(p.BandCount(5), 11);
  EXPECT_EQ(p.BandRow(5).size(), 11u);
  EXPECT_EQ(p.Band(5, 11), nullptr);
  p.outputs.at(1)->eqSize = 99;
  EXPECT_EQ(p.BandCount(1), 21);
  p.outputs.at(2)->eqSize = -4;
  EXPECT_EQ(p.BandCount(2), 0);
  EXPECT_TRUE(p.BandRow(2).empty());
  EXPECT_TRUE(p.BandRow(10).empty());
  EXPECT_TRUE(p.BandRow(-1).empty());
  EXPECT_EQ(p.BandCount(10), 0);
}

// Out-of-range indexes get a null from at, false from set and the fallback from value_or. mixMask
// takes source 8 and output 9 but not source 9 or output 10. bridge refuses pair 5, and an
// untouched viceSource entry reads as kNoViceSource.
TEST(SceneProfile, PerOutputAndPerSourceArraysRefuseBadIndexes) {
  SceneProfile p;
  EXPECT_EQ(p.outputs.at(10), nullptr);
  EXPECT_EQ(p.outputs.at(-1), nullptr);
  EXPECT_FALSE(p.outputRole.set(10, 3));
  EXPECT_EQ(p.outputRole.value_or(-1, 77), 77);
  EXPECT_FALSE(p.bridge.set(5, 1));
  EXPECT_EQ(p.mixMask.at(9, 0), nullptr);
  EXPECT_EQ(p.mixMask.at(0, 10), nullptr);
  EXPECT_TRUE(p.mixMask.set(8, 9, 0xFF));
  EXPECT_EQ(p.mixMask.value_or(8, 9, 0), 0xFFu);
  EXPECT_EQ(p.inputMix.level.at(9), nullptr);
  EXPECT_EQ(p.inputMix.viceSource.value_or(0, 0, -1), kNoViceSource);
  EXPECT_EQ(p.compressor.at(10), nullptr);
}

// ResetBands rewrites all 11 bands of output 6 to the defaults and refuses output 10.
TEST(SceneProfile, ResetBandsRestoresTheDefaults) {
  SceneProfile p;
  for (EqBand& b : p.BandRow(6)) b = EqBand{4.0f, 2.0f, 77, 0, 1};
  EXPECT_TRUE(ResetBands(p, 6));
  const auto freqs = DefaultBandFrequencies(11);
  for (size_t j = 0; j < 11; ++j) EXPECT_EQ(p.BandRow(6)[j], (EqBand{0.0f, 5.8f, freqs[j], 1, 0}));
  EXPECT_FALSE(ResetBands(p, 10));
}

TEST(CopyOutputConfig, CopiesBandsCrossoverValuesAndCompressorWithinAClass) {
  SceneProfile p;
  ChannelSettings& from = *p.outputs.at(0);
  from.crossover = CrossoverConfig{3, {120, 2, 6, 0}, {5000, 1, 3, 0}};
  from.compressorOn = 1;
  from.gain = -7.0f;
  for (EqBand& b : p.BandRow(0)) b.eqGain = 3.5f;
  // The target's crossover is kept here to show that the copy really changed it.
  const CrossoverConfig before = p.outputs.at(3)->crossover;
  ASSERT_TRUE(CopyOutputConfig(p, 0, 3));
  const ChannelSettings& to = *p.outputs.at(3);
  for (const EqBand& b : p.BandRow(3)) EXPECT_EQ(b.eqGain, 3.5f);
  EXPECT_EQ(to.crossover.hp.fs, 120);
  EXPECT_EQ(to.crossover.hp.type, 2);
  EXPECT_EQ(to.crossover.hp.slope, 6);
  EXPECT_EQ(to.crossover.lp.fs, 5000);
  EXPECT_EQ(to.crossover.lp.type, 1);
  EXPECT_EQ(to.crossover.lp.slope, 3);
  EXPECT_EQ(to.compressorOn, 1);
  // The whole crossover moves, its bypass flags and band-pass type included, so the copy's curve
  // is the source's; the bands and the compressor switch go along, the gain stays.
  EXPECT_EQ(to.crossover, p.outputs.at(0)->crossover);
  EXPECT_NE(before, to.crossover);
  // The gain is not copied, so the target keeps its default of 0.
  EXPECT_EQ(to.gain, 0.0f);
}

// Outputs 2 and 5 are in different band classes (21 and 11 bands), so the copy is refused in both
// directions even when they share a sync group. Bad indexes are refused too, and a refused copy
// leaves the profile equal to the saved one.
TEST(CopyOutputConfig, Outputs2And5NeverShareBandsEvenInOneGroup) {
  SceneProfile p;
  p.synchronizeGroup.set(2, 1);
  p.synchronizeGroup.set(5, 1);
  for (EqBand& b : p.BandRow(2)) b.eqGain = -4.0f;
  const SceneProfile before = p;
  EXPECT_FALSE(CopyOutputConfig(p, 2, 5));
  EXPECT_FALSE(CopyOutputConfig(p, 5, 2));
  EXPECT_FALSE(CopyOutputConfig(p, 2, 10));
  EXPECT_FALSE(CopyOutputConfig(p, -1, 2));
  EXPECT_TRUE(p == before);
}

// With the default roles, outputs 0 and 1, 2 and 3, 6 and 7, and 8 and 9 pair up.
// ClearLinkPartners then sets every partner back to -1.
TEST(LinkPartners, DefaultRolesPairMirroredOutputsOfOneClass) {
  SceneProfile p;
  BuildLinkPartners(p);
  // Roles 6,12,15,18,19,20,14,17,22,23: 19 and 20 have no mirror.
  const int expected[kOutputCount] = {1, 0, 3, 2, -1, -1, 7, 6, 9, 8};
  for (int c = 0; c < kOutputCount; ++c) EXPECT_EQ(p.linkPartner.value_or(c, -99), expected[c]) << c;
  ClearLinkPartners(p);
  for (int c = 0; c < kOutputCount; ++c) EXPECT_EQ(p.linkPartner.value_or(c, -99), -1) << c;
}

// Partners are found only among outputs 0 to 3 or among outputs 4 to 9. They need not be
// symmetric: in the first-match case output 0 takes output 1, but output 3 also points to output
// 0.
TEST(LinkPartners, FirstMatchFromZeroAndOnlyWithinTheClass) {
  struct Case {
    const char* name;
    int roles[kOutputCount];
    int partners[kOutputCount];
  };
  const Case cases[] = {
      // Output 5 has the mirror role of output 0 but lies in the other class.
      {"other class", {6, 0, 0, 0, 0, 12, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      // Two candidates: the first from 0 upward wins; both point back to output 0.
      {"first match", {1, 7, 0, 7, 0, 0, 0, 0, 0, 0}, {1, 0, -1, 0, -1, -1, -1, -1, -1, -1}},
      // Roles 25 and 26 mirror each other although they have no name.
      {"unnamed roles", {0, 0, 0, 0, 25, 0, 0, 0, 0, 26}, {-1, -1, -1, -1, 9, -1, -1, -1, -1, 4}},
      // Empty outputs never get a partner, even next to other empty outputs.
      {"all empty", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SceneProfile p;
    for (int i = 0; i < kOutputCount; ++i) p.outputRole.set(i, c.roles[i]);
    BuildLinkPartners(p);
    for (int i = 0; i < kOutputCount; ++i)
      EXPECT_EQ(p.linkPartner.value_or(i, -99), c.partners[i]) << c.name << " " << i;
  }
}

// PartnerOf tries the link partner first when link is on and that partner is valid. Next it uses
// the bridge partner when the output's bridge pair is set (output 2 gives 3). Otherwise it returns
// -1, even when link is on and the stored partner is 42.
TEST(Partner, LinkFirstThenBridgeThenNone) {
  struct Case {
    const char* name;
    int linkOn;
    int linkPartner;
    uint32_t bridged;
    int partner;
  };
  const Case cases[] = {{"link on", 1, 7, 1, 7},
                        {"link on, no partner, bridged", 1, -1, 1, 3},
                        {"link off, bridged", 0, 7, 1, 3},
                        {"nothing", 0, 7, 0, -1},
                        {"corrupt partner", 1, 42, 0, -1}};
  for (const Case& c : cases) {
    SceneProfile p;
    p.linkOn = c.linkOn;
    p.linkPartner.set(2, c.linkPartner);
    // Bridge pair 1 holds outputs 2 and 3.
    p.bridge.set(1, c.bridged);
    EXPECT_EQ(PartnerOf(p, 2), c.partner) << c.name;
  }
  EXPECT_EQ(PartnerOf(SceneProfile(), 10), -1);
}

// Mask 0b1000'0101 has bits 0, 2 and 7 set, so input buttons 1, 3 and 8 are routed (button k reads
// bit k-1). Buttons 0 and 9, other outputs and other sources, and indexes out of range all read as
// not routed.
TEST(MixMask, InputButtonFollowsItsBit) {
  SceneProfile p;
  p.mixMask.set(4, 7, 0b1000'0101);
  struct Row {
    int s, k, c;
    bool routed;
  };
  const Row rows[] = {{4, 1, 7, true},  {4, 2, 7, false}, {4, 3, 7, true},  {4, 8, 7, true},  {4, 9, 7, false},
                      {4, 0, 7, false}, {4, 1, 6, false}, {5, 1, 7, false}, {9, 1, 7, false}, {4, 1, 10, false}};
  for (const Row& r : rows) EXPECT_EQ(IsInputRouted(p, r.s, r.k, r.c), r.routed) << r.s << "/" << r.k << "/" << r.c;
}

// Each of the four numbers is written as two digits, so 1, 8, 15 and 22 become "01081522".
TEST(VersionText, FlashVersionHasTwoDigitsPerNumber) {
  SceneProfile p;
  EXPECT_EQ(FormatFlashVersion(p.flashVersion), "00000000");
  for (int i = 0; i < 4; ++i) p.flashVersion.set(i, static_cast<uint32_t>(i * 7 + 1));
  EXPECT_EQ(FormatFlashVersion(p.flashVersion), "01081522");
}

// AssignRole sets both role arrays. Role 25 has no row of its own, so it gets role 0's crossover.
// ApplyRoleCrossover then loads role 22's crossover (high-pass at 30 Hz) and leaves the role at
// 25.
TEST(Roles, AssignRoleSetsRoleAssignedRoleAndCrossover) {
  SceneProfile p;
  ASSERT_TRUE(AssignRole(p, 4, 25));
  EXPECT_EQ(p.outputRole.value_or(4, -1), 25);
  EXPECT_EQ(p.assignedRole.value_or(4, -1), 25);
  EXPECT_EQ(p.outputs.at(4)->crossover, RoleCrossoverDefaults(0));
  ASSERT_TRUE(ApplyRoleCrossover(p, 4, 22));
  EXPECT_EQ(p.outputRole.value_or(4, -1), 25);
  EXPECT_EQ(p.outputs.at(4)->crossover.hp.fs, 30);
  EXPECT_FALSE(AssignRole(p, 10, 1));
}

}  // namespace
}  // namespace rm
