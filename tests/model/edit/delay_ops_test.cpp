// Output delays in every unit, their spreading over synchronize groups and partners, delay link
// groups, and the gains a group change carries to the amplifier.
#include "model/edit/delay_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "amp_state.h"
#include "link/dsp_subcommands.h"
#include "model/units/output_gain.h"
#include "support/settings_snapshot.h"

namespace rm::sync_test {
namespace {

// The delay the amplifier holds for output c, in microseconds (whole ms and the microseconds below).
int AmpDelayUs(SyncRig<>& rig, int c) {
  const std::vector<uint8_t> e = AmpEntry(rig, DSP_DELAY_CH, c);
  return e.size() == 3 ? e[0] * 1000 + (e[1] << 8 | e[2]) : -1;
}

int Us(double ms) { return static_cast<int>(std::trunc(ms * 1000.0 + 1e-6)); }

TEST(DelayOps, TypedDelaysInEachUnitAreStoredOnTheGridAndSent) {
  struct Case {
    DelayUnit unit;
    const char* text;
    double ms;
  };
  const Case cases[] = {
      {DelayUnit::kMilliseconds, "2.5", 2.5},
      {DelayUnit::kMilliseconds, "20 ms", 15.0},
      {DelayUnit::kCentimetres, "100", 100 * 15.0 / 519},
      {DelayUnit::kCentimetres, "600 cm", 15.0},
      {DelayUnit::kInches, "10.9", 10 * 15.0 / 204},
      {DelayUnit::kInches, "-4", 0.0},
  };
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  test::SettingsWatch watch(rig.amp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rig.manager.Device().delayUnit = c.unit;
    const std::optional<ChangedOutputs> changed = SetChDelayEdit(rig.manager, rig.link, 6, c.text);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->front(), 6);
    // Stored on the unit's grid, then on the amplifier's microseconds: what is shown is what it holds.
    const double held = std::round(c.ms * 1000.0) / 1000.0;
    EXPECT_NEAR(rig.manager.LiveProfile().outputs.at(6)->delay, held, 1e-6);
    ASSERT_TRUE(Drained(rig));
    EXPECT_EQ(AmpDelayUs(rig, 6), Us(held));
    // Output 6 is in no synchronize group: the other ungrouped outputs keep their delays.
    EXPECT_TRUE(watch.ChangedOnly({"delay out 6"}));
  }
  // Not a number: refused, the stored delay stays and nothing is sent.
  const float kept = rig.manager.LiveProfile().outputs.at(6)->delay;
  const size_t before = rig.amp.commands_received();
  for (const char* bad : {"abc", "", "3 cm"}) EXPECT_EQ(SetChDelayEdit(rig.manager, rig.link, 6, bad), std::nullopt);
  EXPECT_EQ(rig.manager.LiveProfile().outputs.at(6)->delay, kept);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), before);
}

TEST(DelayOps, SpeakerDelayOf600CmIsStoredAs519Cm) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  EXPECT_FALSE(SetDelayUnit(rig.manager, 3));
  ASSERT_TRUE(SetDelayUnit(rig.manager, 1));
  EXPECT_EQ(rig.manager.Device().delayUnit, DelayUnit::kCentimetres);
  // Speaker position 19 (centre high) is output 4's default role.
  const SpeakerDelay r = SetSpeakerDelay(rig.manager, rig.link, 19, "600");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.output, 4);
  EXPECT_EQ(r.shown, "519");
  EXPECT_DOUBLE_EQ(rig.manager.LiveProfile().outputs.at(4)->delay, 15.0);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpDelayUs(rig, 4), 15000);
  // Refused text shows the stored value again; a position nobody drives does nothing.
  const SpeakerDelay refused = SetSpeakerDelay(rig.manager, rig.link, 19, "far");
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.shown, "519");
  EXPECT_EQ(SetSpeakerDelay(rig.manager, rig.link, 1, "10").output, -1);
  rig.manager.Device().delayUnit = DelayUnit::kMilliseconds;
  EXPECT_EQ(SetSpeakerDelay(rig.manager, rig.link, 19, "1.25").shown, "1.250");
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpDelayUs(rig, 4), 1250);
}

TEST(DelayOps, SynchronizeGroupFollowsADelayChangeButADelayLinkGroupDoesNot) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  for (int c = 0; c < kOutputCount; ++c) p.outputs.at(c)->delay = 1.0f;
  for (int c : {0, 3, 7}) p.synchronizeGroup.set(c, 2);
  for (int c : {0, 5}) p.delayLinkGroup.set(c, 2);
  p.bridge.set(4, 1);  // outputs 8 and 9: 9 is output 8's partner
  p.synchronizeGroup.set(8, 3);
  test::SettingsWatch watch(rig.amp);
  const ChangedOutputs changed = ChangeOutputDelay(rig.manager, rig.link, 0, 1.5);
  EXPECT_EQ(changed, (ChangedOutputs{0, 3, 7}));
  ASSERT_TRUE(Drained(rig));
  EXPECT_TRUE(watch.ChangedOnly({"delay out 0", "delay out 3", "delay out 7"}));
  for (int c = 0; c < kOutputCount; ++c) {
    const double want = (c == 0 || c == 3 || c == 7) ? 1.5 : 1.0;
    EXPECT_NEAR(p.outputs.at(c)->delay, want, 1e-6) << c;
  }
  for (int c : {0, 3, 7}) EXPECT_EQ(AmpDelayUs(rig, c), 1500) << c;
  // The partner follows by the difference; the group is clamped at 15 ms.
  p.outputs.at(9)->delay = 14.8f;
  EXPECT_EQ(ChangeOutputDelay(rig.manager, rig.link, 8, 1.5), (ChangedOutputs{8, 9}));
  EXPECT_NEAR(p.outputs.at(9)->delay, 15.0, 1e-6);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpDelayUs(rig, 9), 15000);
  EXPECT_TRUE(watch.ChangedOnly({"delay out 8", "delay out 9"}));
}

TEST(DelayOps, SliderAndUpDownMoveIn21MicrosecondSteps) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  test::SettingsWatch watch(rig.amp);
  SetChDelaySlider(rig.manager, rig.link, 2, 1000);
  SetChDelayUp(rig.manager, rig.link, 2, true);
  EXPECT_NEAR(p.outputs.at(2)->delay, 1.021, 1e-6);
  SetChDelayUp(rig.manager, rig.link, 2, false);
  SetChDelayUp(rig.manager, rig.link, 2, false);
  EXPECT_NEAR(p.outputs.at(2)->delay, 0.979, 1e-6);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpDelayUs(rig, 2), 979);
  EXPECT_TRUE(watch.ChangedOnly({"delay out 2"}));
  SetChDelaySlider(rig.manager, rig.link, 2, 20000);
  EXPECT_NEAR(p.outputs.at(2)->delay, 15.0, 1e-6);
  SetChDelaySlider(rig.manager, rig.link, 2, 10);
  SetChDelayUp(rig.manager, rig.link, 2, false);
  EXPECT_EQ(p.outputs.at(2)->delay, 0.0f);
}

TEST(DelayOps, DelayLinkGroupsAreStoredNotSentAndResetFreesTheLinkButton) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  p.bridge.set(1, 1);
  const size_t before = rig.amp.commands_received();
  EXPECT_EQ(SetDelayLinkGroup(rig.manager, 2, 4), (ChangedOutputs{2, 3}));
  EXPECT_EQ(*p.delayLinkGroup.at(3), 4);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), before);
  EXPECT_FALSE(LinkButtonEnabled(rig.manager));
  SetSynchronizeGroup(rig.manager, rig.link, 6, 1);
  EXPECT_EQ(ResetOutputGroups(rig.manager), (ChangedOutputs{2, 3, 6}));
  EXPECT_TRUE(LinkButtonEnabled(rig.manager));
  for (int c = 0; c < kOutputCount; ++c) {
    EXPECT_EQ(*p.synchronizeGroup.at(c), 0);
    EXPECT_EQ(*p.delayLinkGroup.at(c), 0);
  }
}

// A volume edit's follow-on changes of the group reach the amplifier in the all-outputs Trim_Ctrl,
// also when the edit itself was deferred by the limiter and sent by CACHE_TIMER.
TEST(DelayOps, GroupMembersNewGainsReachTheAmplifier) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  for (int c : {1, 4, 6}) p.synchronizeGroup.set(c, 5);
  for (int c = 0; c < kOutputCount; ++c) p.outputs.at(c)->gain = -10.0f;
  ManualClock drag;
  VolumeLimiter limiter(drag);
  SetOutputVolume(rig.manager, rig.link, limiter, 1, -15.0, VolumeFlags{true, false, false});
  const VolumeResult deferred =
      SetOutputVolume(rig.manager, rig.link, limiter, 1, -20.0, VolumeFlags{true, false, false});
  EXPECT_TRUE(deferred.deferred);
  drag.advance(VolumeLimiter::kCacheTimerMs);
  EXPECT_TRUE(SendPendingVolume(rig.manager, rig.link, limiter).sent);
  ASSERT_TRUE(Drained(rig));
  for (int c = 0; c < kOutputCount; ++c) {
    const int want = (c == 1 || c == 4 || c == 6) ? 20 : 10;
    EXPECT_EQ(AmpByte(rig, DSP_TRIM_CH, c), want) << c;
  }
}

}  // namespace
}  // namespace rm::sync_test
