// Bridging and un-bridging a pair, the EQ bypass of the focused output and the reset of all outputs,
// checked in the model and at the virtual amplifier.
#include "model/edit/bridge_ops.h"

#include <gtest/gtest.h>

#include "amp_state.h"
#include "link/dsp_subcommands.h"
#include "model/edit/output_reset.h"
#include "model/profile/output_roles.h"
#include "model/edit/queue_wait.h"
#include "support/settings_snapshot.h"

namespace rm::sync_test {
namespace {

// Output 2 made different from output 3 in everything a bridge copies.
void PrepareOutputTwo(SceneProfile& p) {
  // Every field a bridge copies gets a value that differs from the defaults, so a copy onto output
  // 3 shows both in the profile and at the amplifier.
  ChannelSettings& ch = *p.outputs.at(2);
  for (int b = 0; b < p.BandCount(2); ++b) {
    p.Band(2, b)->eqGain = -2.0f - static_cast<float>(b % 5);
    p.Band(2, b)->freq = 200 + 30 * b;
    p.Band(2, b)->eqFactor = 2.5f;
  }
  ch.crossover.hp = FilterConfig{150, 2, 3, 0};
  ch.crossover.lp = FilterConfig{4000, 1, 2, 0};
  ch.compressorOn = 1;
  ch.bypass = 1;
  ch.delay = 4.5f;
  ch.gain = -7.0f;
  ch.phase = 1;
  ch.mute = 1;
  ch.solo = 1;
  // Role 1 and synchronize group 4 are set so the test can check that the mate takes them over.
  p.outputRole.set(2, 1);
  p.synchronizeGroup.set(2, 4);
  for (int s = 0; s < kSourceCount; ++s) {
    p.mixMask.set(s, 2, 0b11);
    // Each input slot gets its own level, -(j + 2), so a slot copied into the wrong place would
    // show.
    for (int j = 0; j < kMixInputSlots; ++j) p.inputMix.level.at(s)->set(j, 2, -(j + 2));
  }
}

TEST(BridgeOps, BridgingCopiesEverythingOntoTheOddOutput) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  // Everything is copied as it stands (output 2's tweeter high-pass lies below the protection's
  // floor, which the protection tests cover).
  rig.manager.Protection().SetEnabled(false);
  SceneProfile& p = rig.manager.LiveProfile();
  PrepareOutputTwo(p);
  // Read before the bridge, to show that the copy leaves output 3's assigned role unchanged.
  const int assigned = *p.assignedRole.at(3);
  test::SettingsWatch watch(rig.amp);
  // Pair 1 covers outputs 2 and 3; only the odd output is reported as changed, since output 2 is
  // the source of the copy.
  const BridgeResult r = SetBridge(rig.manager, rig.link, 1, true, true);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.changed, (ChangedOutputs{3}));
  const ChannelSettings& a = *p.outputs.at(2);
  const ChannelSettings& b = *p.outputs.at(3);
  EXPECT_TRUE(p.IsBridged(3));
  EXPECT_EQ(*p.Band(3, 7), *p.Band(2, 7));
  EXPECT_EQ(b.crossover.hp, a.crossover.hp);
  EXPECT_EQ(b.crossover.lp, a.crossover.lp);
  EXPECT_EQ(b.compressorOn, a.compressorOn);
  EXPECT_EQ(b.bypass, a.bypass);
  EXPECT_EQ(b.phase, a.phase);
  EXPECT_EQ(b.solo, a.solo);
  EXPECT_EQ(b.mute, a.mute);
  EXPECT_EQ(b.delay, a.delay);
  EXPECT_EQ(b.gain, a.gain);
  EXPECT_EQ(*p.outputRole.at(3), 1);
  EXPECT_EQ(*p.assignedRole.at(3), assigned);  // a bridge copy lends the role
  EXPECT_EQ(*p.synchronizeGroup.at(3), 4);
  ASSERT_TRUE(Drained(rig));
  const int bridged = rig.amp.with_device([](sim::AmpDevice& d) { return static_cast<int>(d.live().bridge[1]); });
  EXPECT_EQ(bridged, 1);
  // Band b of output 2: frequency 200 + 30 b, Q 2.50, gain -2 - (b mod 5) dB (+18 in the gain byte).
  for (int band = 0; band < p.BandCount(3); ++band) {
    const int f = 200 + 30 * band;
    const std::vector<uint8_t> want{
        static_cast<uint8_t>(f >> 8), static_cast<uint8_t>(f & 0xFF), 2, 50, static_cast<uint8_t>(16 - band % 5), 0};
    EXPECT_EQ(AmpBand(rig, 3, band), want) << band;
  }
  // The copied crossover stays: the role the mate takes over does not bring its defaults.
  const std::vector<uint8_t> x = AmpEntry(rig, DSP_FILTER_SET, 3);
  // Each filter is sent as its second field, then its frequency high and low, then its third
  // field: {150, 2, 3, 0} gives 2, 0, 150, 3.
  EXPECT_EQ(x, (std::vector<uint8_t>{2, 0, 150, 3, 1, 4000 >> 8, 4000 & 0xFF, 2}));
  struct Field {
    uint8_t sub;
    int want;
  };
  // A trim byte of 7 stands for the -7 dB gain, and a DSP_CH_TYPE of 1 is the role 1 copied from
  // output 2.
  for (const Field& f : {Field{DSP_EQ_BYPASS, 1}, Field{DSP_COMPRESSOR_ON_CH, 1}, Field{DSP_TRIM_CH, 7},
                         Field{DSP_CH_TYPE, 1}, Field{DSP_PHASE_CH, 1}, Field{DSP_MUTE_CH, 1}, Field{DSP_CH_SOLO, 1}}) {
    EXPECT_EQ(AmpByte(rig, f.sub, 3), f.want) << static_cast<int>(f.sub);
  }
  // A delay of 4.5 ms is held as 4 whole milliseconds, then 500 microseconds in two bytes.
  EXPECT_EQ(AmpEntry(rig, DSP_DELAY_CH, 3), (std::vector<uint8_t>{4, 500 >> 8, 500 & 0xFF}));
  for (int s = 0; s < kSourceCount; ++s) {
    EXPECT_EQ(AmpMixMask(rig, s, 3), 0b11) << s;
    // The level -(j + 2) is compared as a byte, so slot 0 reads 254.
    for (int j = 0; j < kMixInputSlots; ++j) EXPECT_EQ(AmpMixLevel(rig, s, j, 3), static_cast<uint8_t>(-(j + 2)));
  }
  // The commands that carry every output take output 2's prepared values along.
  EXPECT_TRUE(
      watch.ChangedOnly({"* out 3", "band out 3 *", "bridge #1", "compressor on out 2", "solo out 2", "trim out 2"}));
}

TEST(BridgeOps, UnbridgingEmptiesBothOutputs) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  PrepareOutputTwo(p);
  SetBridge(rig.manager, rig.link, 1, true, true);
  ASSERT_TRUE(Drained(rig));
  // The watch starts after the bridge has drained, so it records only what the un-bridging
  // changes.
  test::SettingsWatch watch(rig.amp);
  const BridgeResult r = SetBridge(rig.manager, rig.link, 1, false, true);
  EXPECT_EQ(r.changed, (ChangedOutputs{2, 3}));
  EXPECT_FALSE(p.IsBridged(2));
  ASSERT_TRUE(Drained(rig));
  for (int c : {2, 3}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(*p.outputRole.at(c), 0);
    EXPECT_EQ(*p.assignedRole.at(c), 0);
    EXPECT_EQ(p.outputs.at(c)->phase, 0);
    EXPECT_EQ(AmpByte(rig, DSP_CH_TYPE, c), 0);
    EXPECT_EQ(AmpByte(rig, DSP_PHASE_CH, c), 0);
    for (int s = 0; s < kSourceCount; ++s) {
      EXPECT_EQ(*p.mixMask.at(s, c), 0u);
      EXPECT_EQ(AmpMixMask(rig, s, c), 0);
      for (int j = 0; j < kMixInputSlots; ++j) EXPECT_EQ(AmpMixLevel(rig, s, j, c), 0);
    }
  }
  EXPECT_EQ(rig.amp.with_device([](sim::AmpDevice& d) { return static_cast<int>(d.live().bridge[1]); }), 0);
  EXPECT_TRUE(watch.ChangedOnly({"* out 2", "* out 3", "bridge #1"}));
  // Pair index 5 is refused.
  EXPECT_FALSE(SetBridge(rig.manager, rig.link, 5, true, true).valid);
}

// The question key stays empty when every band is flat. A flat EQ that is bypassed is then cleared
// without asking, and a "no" answer leaves everything unapplied.
TEST(BypassOps, AsksOnlyWhenTheEqIsNotFlatAndSpreadsToGroupAndPartner) {
  struct Case {
    const char* name;
    float gain;        // every band of the focused output
    uint8_t bypassed;  // before
    bool yes;
    const char* question;  // "" when none is asked
    bool applied;
    uint8_t bypass_after;
  };
  const Case cases[] = {
      {"flat", 0.0f, 0, true, "", true, 0},
      {"flat and bypassed", 0.0f, 1, false, "", true, 0},
      {"active, yes", 3.0f, 0, true, "bypass_all_eq_tips", true, 1},
      {"active, no", 3.0f, 0, false, "bypass_all_eq_tips", false, 0},
      {"bypassed, yes", 3.0f, 1, true, "restore_all_eq_tips", true, 0},
      {"bypassed, no", 3.0f, 1, false, "restore_all_eq_tips", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    SceneProfile& p = rig.manager.LiveProfile();
    for (int b = 0; b < p.BandCount(1); ++b) p.Band(1, b)->eqGain = c.gain;
    // Output 7 is given the same bypass but belongs to no group, so it shows whether the change
    // spreads too far.
    for (int o : {1, 5, 7}) p.outputs.at(o)->bypass = c.bypassed;
    p.synchronizeGroup.set(1, 2);
    p.synchronizeGroup.set(5, 2);
    // Pair 0 joins outputs 0 and 1, which makes output 0 the partner that must follow.
    p.bridge.set(0, 1);  // output 0 is output 1's partner
    rig.manager.SetFocusedOutput(1);
    ASSERT_TRUE(Drained(rig));
    const size_t before = rig.amp.commands_received();
    test::SettingsWatch watch(rig.amp);
    std::string asked;
    // The callback records which question key was asked and answers with the case's yes or no.
    const BypassResult r = SetOutputBypass(rig.manager, rig.link, [&](std::string_view key) {
      asked = key;
      return c.yes;
    });
    EXPECT_EQ(asked, c.question);
    EXPECT_EQ(r.applied, c.applied);
    EXPECT_EQ(p.outputs.at(1)->bypass, c.bypass_after);
    ASSERT_TRUE(Drained(rig));
    if (!c.applied) {
      EXPECT_EQ(rig.amp.commands_received(), before);
      EXPECT_TRUE(watch.ChangedOnly({}));
      continue;
    }
    EXPECT_EQ(r.changed, (ChangedOutputs{1, 5, 0}));
    for (int o : {1, 5, 0}) EXPECT_EQ(AmpByte(rig, DSP_EQ_BYPASS, o), c.bypass_after) << o;
    EXPECT_EQ(p.outputs.at(7)->bypass, c.bypassed);  // not in the group
    // The amplifier held no bypass before.
    if (c.bypass_after == 1) {
      EXPECT_TRUE(watch.ChangedOnly({"eq bypass out 0", "eq bypass out 1", "eq bypass out 5"}));
    } else {
      EXPECT_TRUE(watch.ChangedOnly({}));
    }
  }
}

TEST(ResetOps, ResetGivesRolesAndClearsBridgesLinkLockGroupsAndSolo) {
  struct Case {
    ResetChoice choice;
    bool defaults;
  };
  // kDefault gives each output DefaultOutputRole(o), and kEmptied gives every output role 0.
  for (const Case& c : {Case{ResetChoice::kDefault, true}, Case{ResetChoice::kEmptied, false}}) {
    SCOPED_TRACE(c.defaults);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    SceneProfile& p = rig.manager.LiveProfile();
    PrepareOutputTwo(p);
    SetBridge(rig.manager, rig.link, 1, true, true);
    // Outputs 6 and 7 were never bridged, so the mix mask set here must survive the reset.
    p.mixMask.set(0, 6, 0b1);  // a pair that was never bridged keeps its mix
    p.linkOn = 1;
    p.lockOn = 1;
    p.synchronizeGroup.set(7, 1);
    SetOutputSolo(rig.manager, rig.link, 2, true, Spread::kLinked);
    ASSERT_TRUE(Drained(rig));
    test::SettingsWatch watch(rig.amp);
    const ChangedOutputs changed = SetOutputReset(rig.manager, rig.link, c.choice);
    EXPECT_EQ(changed.size(), static_cast<size_t>(kOutputCount));
    // The reset sends many commands, so the wait is bounded by kResetQueueWaitSteps on the rig's
    // clock rather than left open-ended.
    EXPECT_TRUE(WaitForIdleQueue(rig.link, rig.clock, kResetQueueWaitSteps));
    for (int o = 0; o < kOutputCount; ++o) {
      const int role = c.defaults ? DefaultOutputRole(o) : 0;
      EXPECT_EQ(*p.outputRole.at(o), role) << o;
      EXPECT_EQ(AmpByte(rig, DSP_CH_TYPE, o), role) << o;
      EXPECT_EQ(*p.synchronizeGroup.at(o), 0) << o;
      EXPECT_EQ(p.outputs.at(o)->solo, 0) << o;
      EXPECT_EQ(AmpByte(rig, DSP_CH_SOLO, o), 0) << o;
    }
    for (int k = 0; k < kBridgePairCount; ++k) EXPECT_FALSE(p.IsBridged(2 * k));
    EXPECT_EQ(p.linkOn, 0);
    EXPECT_EQ(p.lockOn, 0);
    EXPECT_EQ(*p.mixMask.at(0, 6), 1u);
    const auto link_lock =
        rig.amp.with_device([](sim::AmpDevice& d) { return std::pair<int, int>(d.live().links[0][0], d.live().lock); });
    EXPECT_EQ(link_lock, (std::pair<int, int>(0, 0)));
    // The reset touches the outputs' roles, filters, switches, routing and the bridge; their
    // bands, delays, trims, the scenes and the device-wide settings stay.
    EXPECT_TRUE(watch.ChangedOnly(
        {"role out *", "crossover out *", "phase out *", "solo out *", "mix mask *", "mix level *", "bridge #1"}));
  }
}

TEST(ResetOps, TheWaitForAnIdleQueueIsBounded) {
  ManualClock clock;
  const int64_t start = clock.now_ms();
  int looks = 0;
  // When the queue never becomes idle, the wait looks once before each step and once more at the
  // end, so it takes steps + 1 looks and advances the clock by steps × kQueueWaitStepMs.
  EXPECT_FALSE(WaitForIdleQueue([&] { return ++looks, false; }, clock, kResetQueueWaitSteps));
  EXPECT_EQ(clock.now_ms() - start, kResetQueueWaitSteps * kQueueWaitStepMs);
  EXPECT_EQ(looks, kResetQueueWaitSteps + 1);
  // Idle after the third look: the wait ends there.
  looks = 0;
  // The predicate first returns true on its third look, and the wait stops there without looking
  // again.
  EXPECT_TRUE(WaitForIdleQueue([&] { return ++looks == 3; }, clock, kBridgeQueueWaitSteps));
  EXPECT_EQ(looks, 3);
}

TEST(ResetOps, TheTimerDrivenWatchEndsWhenIdleOrAfterItsLooks) {
  using S = QueueIdleWatch::State;
  // With 3 looks, the first two ticks wait and the third gives up; it stays given up after that,
  // even on further ticks.
  QueueIdleWatch busy(3);
  EXPECT_EQ(busy.Tick(false), S::kWaiting);
  EXPECT_EQ(busy.Tick(false), S::kWaiting);
  EXPECT_EQ(busy.Tick(false), S::kGaveUp);
  EXPECT_EQ(busy.Tick(false), S::kGaveUp);
  QueueIdleWatch drains(kBridgeQueueWaitSteps);
  EXPECT_EQ(drains.Tick(false), S::kWaiting);
  // A tick that sees an idle queue ends the watch at once as kIdle.
  EXPECT_EQ(drains.Tick(true), S::kIdle);
}

}  // namespace
}  // namespace rm::sync_test
