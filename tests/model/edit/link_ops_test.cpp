// The link and lock switches: when outputs can be linked, which side is copied onto which, and what
// the amplifier is told.
#include "model/edit/link_ops.h"

#include <gtest/gtest.h>

#include "amp_state.h"
#include "link/dsp_subcommands.h"
#include "model/profile/profile_ops.h"
#include "support/settings_snapshot.h"

namespace rm::sync_test {
namespace {

// The amplifier's link state as the test reads it back: -1 in link or lock means the field was
// never read, and each entry of pairs packs a source output and a copied output into one int.
struct AmpLink {
  int link = -1;
  int lock = -1;
  std::vector<int> pairs;  // from << 4 | to
};

// Reads inside with_device so the values come from one look at the simulated device: links[0][0]
// is the link flag, and every later nonzero entry of links[0] is a pair, so an unlinked amplifier
// gives an empty pairs list.
AmpLink ReadAmpLink(SyncRig<>& rig) {
  return rig.amp.with_device([](sim::AmpDevice& d) {
    AmpLink a;
    a.link = d.live().links[0][0];
    a.lock = d.live().lock;
    for (size_t k = 1; k < d.live().links[0].size(); ++k) {
      if (d.live().links[0][k] != 0) a.pairs.push_back(d.live().links[0][k]);
    }
    return a;
  });
}

// Each case gives only the roles that matter, and IsLinkable must agree with the expected answer;
// the case name is printed on a mismatch.
TEST(LinkOps, LinkableOnlyWithAMirrorRoleOnTheSameSide) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> roles;  // (output, role); every other output is empty
    bool linkable;
  };
  const Case cases[] = {
      {"front pair on outputs 0 and 1", {{0, 6}, {1, 12}}, true},
      {"rear pair on outputs 6 and 9", {{6, 13}, {9, 16}}, true},
      {"subwoofers across the sides", {{5, 22}, {8, 23}}, false},
      {"no mirror role", {{0, 19}, {1, 20}, {2, 24}}, false},
      {"first mirror (output 3) on the same side", {{0, 1}, {3, 7}, {6, 7}}, true},
      {"mid pair across the sides", {{2, 2}, {8, 8}}, false},
      {"empty outputs", {}, false},
  };
  // Every case starts from a fresh profile with every role set to 0, so only the listed outputs
  // carry a role, and the "empty outputs" case has no role at all.
  for (const Case& c : cases) {
    SceneProfile p;
    p.outputRole.fill(0);
    for (const auto& [o, r] : c.roles) p.outputRole.set(o, r);
    EXPECT_EQ(IsLinkable(p), c.linkable) << c.name;
  }
}

// Outputs 0 (role 6, front left) and 1 (role 12, front right) with different bands and crossovers;
// the other outputs drive the centre, which has no mirror role.
void PrepareFrontPair(SceneProfile& p) {
  // The two sides are made to differ so a copy is visible: output 0's band b sits at 100 + 50b Hz
  // with -3 dB and output 1's at 101 + 50b Hz with +4 dB, so band 5 is 350 Hz on one side and 351
  // Hz on the other, and the high-passes are 80 and 120 Hz.
  p.outputRole.fill(19);
  p.outputRole.set(0, 6);
  p.outputRole.set(1, 12);
  for (int c : {0, 1}) {
    for (int b = 0; b < p.BandCount(c); ++b) {
      p.Band(c, b)->eqGain = c == 0 ? -3.0f : 4.0f;
      p.Band(c, b)->freq = 100 + 50 * b + c;
    }
    p.outputs.at(c)->crossover.hp.fs = c == 0 ? 80 : 120;
  }
}

// The chooser's answer decides the direction: kLeftToRight copies output 0 onto output 1, and
// kRightToLeft copies output 1 onto output 0.
TEST(LinkOps, CopyDirectionFollowsTheRoleOrder) {
  struct Case {
    LinkCopy copy;
    int from, to;
  };
  for (const Case& c : {Case{LinkCopy::kLeftToRight, 0, 1}, Case{LinkCopy::kRightToLeft, 1, 0}}) {
    SCOPED_TRACE(c.from);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    SceneProfile& p = rig.manager.LiveProfile();
    PrepareFrontPair(p);
    // A copy taken before the switch, so both sides can be compared against their earlier values.
    const SceneProfile before = p;
    VolumeLimiter limiter(rig.clock);
    // Starts recording the amplifier's settings here, so only changes made by the link switch are
    // seen.
    test::SettingsWatch watch(rig.amp);
    int asked = 0;
    // The chooser is counted: switching on from off must ask exactly once.
    const LinkResult r = SetOutputLink(rig.manager, rig.link, limiter, [&] {
      ++asked;
      return std::optional<LinkCopy>(c.copy);
    });
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(r.outcome, LinkOutcome::kSwitchedOn);
    ASSERT_EQ(r.pairs.size(), 1u);
    EXPECT_EQ(r.pairs[0].from, c.from);
    EXPECT_EQ(r.pairs[0].to, c.to);
    // Switching the link on also turns the lock on and sets each output's partner to the other
    // one.
    EXPECT_EQ(p.linkOn, 1);
    EXPECT_EQ(p.lockOn, 1);
    EXPECT_EQ(*p.linkPartner.at(0), 1);
    EXPECT_EQ(*p.linkPartner.at(1), 0);
    // The copied side now has the source side's bands and crossover; the source side is unchanged.
    EXPECT_EQ(*p.Band(c.to, 5), *before.Band(c.from, 5));
    EXPECT_EQ(p.outputs.at(c.to)->crossover.hp.fs, before.outputs.at(c.from)->crossover.hp.fs);
    EXPECT_EQ(*p.Band(c.from, 5), *before.Band(c.from, 5));
    ASSERT_TRUE(Drained(rig));
    const AmpLink a = ReadAmpLink(rig);
    EXPECT_EQ(a.link, 1);
    EXPECT_EQ(a.lock, 1);
    // Each pair is packed as from << 4 | to, so left to right gives 1 and right to left gives 16.
    EXPECT_EQ(a.pairs, (std::vector<int>{c.from << 4 | c.to}));
    // The copied side reached the amplifier: band 5 at 350 Hz + from with from's gain (+18 dB in
    // the gain byte), and from's high-pass frequency.
    const std::vector<uint8_t> band = AmpBand(rig, c.to, 5);
    ASSERT_EQ(band.size(), 6u);
    // The frequency sits big-endian in the first two bytes: 100 + 50 * 5 + from is 350 + from.
    EXPECT_EQ(band[0] << 8 | band[1], 350 + c.from);
    // With the offset of 18, output 0's -3 dB becomes 15 and output 1's +4 dB becomes 22.
    EXPECT_EQ(band[4], c.from == 0 ? 15 : 22);
    const std::vector<uint8_t> x = AmpEntry(rig, DSP_FILTER_SET, c.to);
    ASSERT_EQ(x.size(), 8u);
    // The high-pass frequency sits big-endian in bytes 1 and 2 of the 8-byte crossover entry.
    EXPECT_EQ(x[1] << 8 | x[2], c.from == 0 ? 80 : 120);
    // Only the copied side, the link and the lock changed; the source side stayed as it was.
    const std::string to = std::to_string(c.to);
    EXPECT_TRUE(
        watch.ChangedOnly({std::string("* out ") + to, std::string("band out ") + to + " *", "link channel", "lock"}));
  }
}

// One rig runs three steps in order: a cancelled switch, a switch on, then a second call that
// switches off.
TEST(LinkOps, CancelChangesNothingAndSwitchingOffFreesLockAndPartners) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  PrepareFrontPair(p);
  VolumeLimiter limiter(rig.clock);
  const SceneProfile before = p;
  // The command count taken before the cancelled call shows that nothing was sent.
  const size_t commands = rig.amp.commands_received();
  // An empty optional from the chooser means the user cancelled.
  EXPECT_EQ(SetOutputLink(rig.manager, rig.link, limiter, [] { return std::optional<LinkCopy>(); }).outcome,
            LinkOutcome::kCancelled);
  EXPECT_TRUE(p == before);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), commands);

  // Switches on first so that the next call finds the link on.
  SetOutputLink(rig.manager, rig.link, limiter, [] { return std::optional<LinkCopy>(LinkCopy::kLeftToRight); });
  int asked = 0;
  // While linked, the call switches off without asking, so asked stays 0.
  const LinkResult off = SetOutputLink(rig.manager, rig.link, limiter, [&] {
    ++asked;
    return std::optional<LinkCopy>(LinkCopy::kLeftToRight);
  });
  EXPECT_EQ(off.outcome, LinkOutcome::kSwitchedOff);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(p.linkOn, 0);
  EXPECT_EQ(p.lockOn, 0);
  EXPECT_EQ(*p.linkPartner.at(0), kNoPartner);
  ASSERT_TRUE(Drained(rig));
  const AmpLink a = ReadAmpLink(rig);
  EXPECT_EQ(a.link, 0);
  EXPECT_EQ(a.lock, 0);
  EXPECT_TRUE(a.pairs.empty());
}

// Role 19 everywhere leaves no mirror role; even with linkOn set beforehand, the call reports
// kNotLinkable, clears linkOn and still sends link 0 to the amplifier.
TEST(LinkOps, NotLinkableLeavesLinkOffAndTellsTheAmplifier) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  p.outputRole.fill(19);
  p.linkOn = 1;
  VolumeLimiter limiter(rig.clock);
  EXPECT_EQ(
      SetOutputLink(rig.manager, rig.link, limiter, [] { return std::optional<LinkCopy>(LinkCopy::kLeftToRight); })
          .outcome,
      LinkOutcome::kNotLinkable);
  EXPECT_EQ(p.linkOn, 0);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(ReadAmpLink(rig).link, 0);
}

// Each case gives the starting lock and link, the user's answer, the question key expected and the
// lock and link after; the cases show that refusing leaves both as they were and unlocking while
// linked also drops the link.
TEST(LinkOps, LockAsksAndUnlockingDropsTheLink) {
  struct Case {
    int lock, link;
    bool yes;
    const char* question;
    int lock_after, link_after;
  };
  const Case cases[] = {
      {0, 0, true, "lock_output_tips", 1, 0},   {0, 0, false, "lock_output_tips", 0, 0},
      {1, 0, true, "unlock_output_tips", 0, 0}, {1, 0, false, "unlock_output_tips", 1, 0},
      {1, 1, true, "unlock_output_tips", 0, 0}, {1, 1, false, "unlock_output_tips", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lock << c.link << c.yes);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    SceneProfile& p = rig.manager.LiveProfile();
    PrepareFrontPair(p);
    p.lockOn = c.lock;
    p.linkOn = c.link;
    // Partners are built only for linked starting states, so the partner check below matches where
    // each case starts.
    if (c.link) BuildLinkPartners(p);
    std::string asked;
    // The callback receives the key of the question asked and returns the user's answer.
    const bool locked = SetOutpuLock(rig.manager, rig.link, [&](std::string_view key) {
      asked = key;
      return c.yes;
    });
    EXPECT_EQ(asked, c.question);
    EXPECT_EQ(locked, c.lock_after != 0);
    EXPECT_EQ(p.lockOn, c.lock_after);
    EXPECT_EQ(p.linkOn, c.link_after);
    EXPECT_EQ(*p.linkPartner.at(0), c.link_after ? 1 : kNoPartner);
    // The amplifier is checked only after a yes; after a no, the model checks alone cover the
    // case.
    if (c.yes) {
      ASSERT_TRUE(Drained(rig));
      EXPECT_EQ(ReadAmpLink(rig).lock, c.lock_after);
      if (c.link) { EXPECT_EQ(ReadAmpLink(rig).link, 0); }
    }
  }
}

// Works on a bare EqualizerManager with no rig: while linked, the refresh forces the lock on,
// rebuilds partner 0 to 1 and copies the focused output's partner into the device state; once link
// is off, both are cleared.
TEST(LinkOps, RefreshRebuildsPartnersAndLocksWhileLinked) {
  EqualizerManager m;
  SceneProfile& p = m.LiveProfile();
  PrepareFrontPair(p);
  p.linkOn = 1;
  p.lockOn = 0;
  // Output 0 is focused so focusedPartner follows output 0's partner.
  m.SetFocusedOutput(0);
  RefreshLinkState(m);
  EXPECT_EQ(p.lockOn, 1);
  EXPECT_EQ(*p.linkPartner.at(0), 1);
  EXPECT_EQ(m.Device().focusedPartner, 1);
  p.linkOn = 0;
  RefreshLinkState(m);
  EXPECT_EQ(*p.linkPartner.at(0), kNoPartner);
  EXPECT_EQ(m.Device().focusedPartner, kNoPartner);
}

}  // namespace
}  // namespace rm::sync_test
