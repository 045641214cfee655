// Output roles from the role menu, the focused output and the speaker map, in the model and at the
// virtual amplifier.
#include "model/edit/role_ops.h"

#include <gtest/gtest.h>

#include "amp_state.h"
#include "link/dsp_subcommands.h"
#include "model/profile/output_roles.h"
#include "model/edit/output_ops.h"

namespace rm::sync_test {
namespace {

TEST(RoleOps, PickSetsRoleCrossoverAndReachesTheAmplifier) {
  struct Case {
    const char* name;
    int output;
    int role;
    bool from_bridge;
  };
  const Case cases[] = {{"output_menu_front_left_low_freq", 2, 3, false},
                        {"output_menu_subwoof_low", 9, 24, false},
                        {"output_menu_center_high_freq", 5, 19, true},
                        {"output_item_empty", 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    // The copied crossover as it stands (the tweeter case is below the protection's floor, which
    // the protection tests cover).
    rig.manager.Protection().SetEnabled(false);
    SceneProfile& p = rig.manager.LiveProfile();
    const int assigned_before = *p.assignedRole.at(c.output);
    p.outputs.at(c.output)->gain = -12.0f;
    const CrossoverConfig copied = p.outputs.at(c.output)->crossover;
    EXPECT_EQ(SetOutputValue(rig.manager, rig.link, c.output, c.name, c.from_bridge), c.role);
    EXPECT_EQ(*p.outputRole.at(c.output), c.role);
    EXPECT_EQ(*p.assignedRole.at(c.output), c.from_bridge ? assigned_before : c.role);
    // A bridge copy keeps the crossover it copied; a pick brings the role's defaults.
    const CrossoverConfig want = c.from_bridge ? copied : RoleCrossoverDefaults(c.role);
    EXPECT_NE(copied, RoleCrossoverDefaults(c.role));
    EXPECT_EQ(p.outputs.at(c.output)->crossover, want);
    ASSERT_TRUE(Drained(rig));
    EXPECT_EQ(AmpByte(rig, DSP_CH_TYPE, c.output), c.role);
    EXPECT_EQ(AmpByte(rig, DSP_TRIM_CH, c.output), 12);
    // Crossover entry: hp type, hp freq (2), hp slope, lp type, lp freq (2), lp slope.
    const std::vector<uint8_t> x = AmpEntry(rig, DSP_FILTER_SET, c.output);
    ASSERT_EQ(x.size(), 8u);
    EXPECT_EQ(x[1] << 8 | x[2], want.hp.fs);
    EXPECT_EQ(x[3], want.hp.slope);
    EXPECT_EQ(x[5] << 8 | x[6], want.lp.fs);
    EXPECT_EQ(x[7], want.lp.slope);
  }
}

TEST(RoleOps, UnknownNameChangesAndSendsNothing) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  const SceneProfile before = rig.manager.LiveProfile();
  const size_t commands = rig.amp.commands_received();
  EXPECT_EQ(SetOutputValue(rig.manager, rig.link, 1, "output_menu_front", false), -1);
  EXPECT_EQ(SetOutputValue(rig.manager, rig.link, 10, "output_menu_subwoof_low", false), -1);
  EXPECT_TRUE(rig.manager.LiveProfile() == before);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), commands);
}

TEST(RoleOps, MenuOffersMarksAndLocks) {
  EXPECT_TRUE(RoleMenuOffers("output_item_empty"));
  EXPECT_TRUE(RoleMenuOffers("output_menu_center_low_freq"));
  EXPECT_FALSE(RoleMenuOffers("output_menu_center_all_freq"));
  EXPECT_FALSE(RoleMenuOffers("output_menu_center"));
  SceneProfile p;  // default roles 6, 12, 15, 18, 19, 20, 14, 17, 22, 23
  EXPECT_TRUE(RoleHeld(p, 19));
  EXPECT_FALSE(RoleHeld(p, 1));
  p.outputRole.set(4, 1);
  EXPECT_TRUE(RoleHeld(p, 1));
  EXPECT_FALSE(RoleHeld(p, 19));
  struct Case {
    int lock, link;
    bool enabled;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, false}}) {
    p.lockOn = c.lock;
    p.linkOn = c.link;
    EXPECT_EQ(RoleButtonsEnabled(p), c.enabled) << c.lock << c.link;
  }
}

TEST(RoleOps, EveryFocusChangeSendsTheFocusedOutputsMute) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  // Mutes held in the model only; each focus change tells the amplifier the focused output's.
  for (int c : {1, 4, 8}) p.outputs.at(c)->mute = 1;
  for (int c : {1, 2, 4, 8, 1}) {
    SCOPED_TRACE(c);
    const size_t before = rig.amp.commands_received();
    ASSERT_TRUE(SetCurChannelChange(rig.manager, rig.link, c));
    EXPECT_EQ(rig.manager.Device().focusedOutput, c);
    ASSERT_TRUE(Drained(rig));
    EXPECT_EQ(rig.amp.commands_received(), before + 1);
    EXPECT_EQ(AmpByte(rig, DSP_MUTE_CH, c), static_cast<int>(p.outputs.at(c)->mute));
  }
  EXPECT_FALSE(SetCurChannelChange(rig.manager, rig.link, 10));
  EXPECT_EQ(rig.manager.Device().focusedOutput, 1);
}

TEST(RoleOps, SpeakerMapFollowsTheFocusedOutputAndItsPartner) {
  EqualizerManager m;
  SceneProfile& p = m.LiveProfile();  // default roles 6, 12, 15, 18, 19, 20, 14, 17, 22, 23
  EXPECT_EQ(OutputOfSpeaker(p, 19), 4);
  EXPECT_EQ(OutputOfSpeaker(p, 1), -1);
  EXPECT_EQ(OutputOfSpeaker(p, 25), -1);
  p.outputRole.set(7, 19);  // a second output with the role: the first one is focused
  EXPECT_EQ(OutputOfSpeaker(p, 19), 4);
  m.SetFocusedOutput(2);
  EXPECT_EQ(LitSpeakerPositions(m), (std::vector<int>{15}));
  p.bridge.set(1, 1);  // outputs 2 and 3: the partner's position lights as well
  m.SetFocusedOutput(2);
  EXPECT_EQ(LitSpeakerPositions(m), (std::vector<int>{15, 18}));
  p.outputRole.set(2, 0);
  EXPECT_EQ(LitSpeakerPositions(m), (std::vector<int>{18}));
}

}  // namespace
}  // namespace rm::sync_test
