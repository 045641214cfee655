// Sending only what differs between two live profiles: the amplifier ends up holding the target,
// with exactly one command per differing setting group; the A/B swap on the same path.
#include "model/sync/profile_delta.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/history/ab_slots.h"
#include "model/sync/sync_rig.h"
#include "support/eventually.h"

namespace rm::sync_test {
namespace {

// Reads the whole amplifier again into a default model and returns what it holds.
SceneProfile FreshRead(SyncRig<>& rig) {
  EXPECT_TRUE(test::eventually([&] { return rig.link.idle(); }));
  rig.controller->Disconnect(true);
  rig.manager.LiveProfile() = SceneProfile();
  EXPECT_TRUE(rig.connect());
  return rig.manager.LiveProfile();
}

struct DeltaCase {
  const char* name;
  std::function<void(SceneProfile&)> edit;
  int commands;
};

const DeltaCase kCases[] = {
    {"nothing", [](SceneProfile&) {}, 0},
    {"one band gain", [](SceneProfile& p) { p.Band(2, 4)->eqGain = -6.0f; }, 1},
    {"band of two outputs",
     [](SceneProfile& p) {
       p.Band(0, 0)->eqGain = 3.5f;
       p.Band(7, 10)->freq = 1250;
     },
     2},
    {"output gains (one trim array)",
     [](SceneProfile& p) {
       p.outputs.at(2)->gain = -6.0f;
       p.outputs.at(5)->gain = -12.0f;
     },
     1},
    {"delay and high-pass",
     [](SceneProfile& p) {
       p.outputs.at(1)->delay = 2.041f;
       p.outputs.at(1)->crossover.hp.fs = 80;
     },
     2},
    {"main volume, mute and phase",
     [](SceneProfile& p) {
       p.mainVolume = 20;
       p.outputs.at(3)->mute = 1;
       p.outputs.at(9)->phase = 1;
     },
     3},
};

TEST(ProfileDelta, AmplifierHoldsTheTargetAfterOnlyTheDifferingCommands) {
  for (const DeltaCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    const SceneProfile from = rig.manager.LiveProfile();
    SceneProfile to = from;
    c.edit(to);
    EXPECT_EQ(CountProfileDifferences(from, to), c.commands);
    const size_t before = rig.amp.commands_received();
    EXPECT_EQ(PushProfileDifferences(rig.link, from, to), c.commands);
    EXPECT_TRUE(
        test::eventually([&] { return rig.link.idle() && rig.amp.commands_received() == before + c.commands; }));
    const SceneProfile held = FreshRead(rig);
    EXPECT_FALSE(AmplifierSettingsDiffer(held, to)) << CountProfileDifferences(held, to) << " groups differ";
  }
}

TEST(ProfileDelta, DisabledBandComparesAsFlat) {
  SceneProfile a;
  a.Band(0, 3)->eqGain = 0.0f;
  SceneProfile b = a;
  b.Band(0, 3)->eqGain = 8.5f;
  b.Band(0, 3)->enable = 0;
  EXPECT_EQ(CountProfileDifferences(a, b), 0);
  b.Band(0, 3)->enable = 1;
  EXPECT_EQ(CountProfileDifferences(a, b), 1);
}

TEST(AbSlots, SwapSendsExactlyTheDifferencesAndKeepsEditsOfThePlayingSlot) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& live = rig.manager.LiveProfile();
  const SceneProfile base = live;
  AbSlots ab;
  EXPECT_FALSE(ab.SwapTo(rig.link, live).done);
  ab.Store(AbSlot::kA, live);

  // Tune B: two settings away from A, sent as the window's edits would have sent them.
  SceneProfile tune_b = base;
  tune_b.Band(4, 2)->eqGain = -4.0f;
  tune_b.outputs.at(4)->crossover.lp.fs = 3000;
  PushProfileDifferences(rig.link, base, tune_b);
  live = tune_b;
  ab.Store(AbSlot::kB, live);
  EXPECT_EQ(ab.Differences(), 2);
  ASSERT_TRUE(test::eventually([&] { return rig.link.idle(); }));

  size_t before = rig.amp.commands_received();
  AbSlots::Swap swap = ab.SwapTo(rig.link, live);
  EXPECT_TRUE(swap.done);
  EXPECT_EQ(swap.now_playing, AbSlot::kA);
  EXPECT_EQ(swap.commands, 2);
  EXPECT_TRUE(test::eventually([&] { return rig.link.idle() && rig.amp.commands_received() == before + 2; }));
  EXPECT_FALSE(AmplifierSettingsDiffer(live, base));

  // An edit made while A plays belongs to A: it leaves with the swap to B and comes back with A.
  SceneProfile edited_a = live;
  edited_a.outputs.at(0)->mute = 1;
  PushProfileDifferences(rig.link, live, edited_a);
  live = edited_a;
  swap = ab.SwapTo(rig.link, live);
  EXPECT_EQ(swap.commands, 3);
  EXPECT_FALSE(AmplifierSettingsDiffer(live, tune_b));
  ASSERT_TRUE(test::eventually([&] { return rig.link.idle(); }));
  before = rig.amp.commands_received();
  swap = ab.SwapTo(rig.link, live);
  EXPECT_EQ(swap.now_playing, AbSlot::kA);
  EXPECT_EQ(swap.commands, 3);
  EXPECT_EQ(live.outputs.at(0)->mute, 1u);
  EXPECT_TRUE(test::eventually([&] { return rig.link.idle() && rig.amp.commands_received() == before + 3; }));
  EXPECT_FALSE(AmplifierSettingsDiffer(FreshRead(rig), edited_a));
}

}  // namespace
}  // namespace rm::sync_test
