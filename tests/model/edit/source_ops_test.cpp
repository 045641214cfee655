// Source selection, input routing and the mix configuration, checked in the model and in what the
// virtual amplifier received.
#include "model/edit/source_ops.h"

#include <gtest/gtest.h>

#include "amp_state.h"
#include "link/dsp_subcommands.h"
#include "model/profile/profile_ops.h"

namespace rm::sync_test {
namespace {

// Each source is switched in turn with the link connected. A case pairs the source with the switch
// code the amplifier must hold afterwards and with the number of input buttons it shows: source 4
// sends 0x55 and shows eight, and source 1 shows none.
TEST(SourceOps, SwitchSendsTheCodeArmsThePollAndShowsTheSourcesInputs) {
  struct Case {
    int source;
    int code;
    int inputs;
  };
  const Case cases[] = {{4, 0x55, 8}, {2, 0x53, 2}, {5, 0x56, 8}, {0, 0x51, 2}, {6, 0x57, 2}, {1, 0x52, 0}};
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Output 3 takes inputs 1 and 2 of every source; buttons past the source's count stay hidden.
    p.mixMask.set(c.source, 3, 0b1000'0010);
    // A new poll for each case starts at zero, so left() shows whether this switch armed it.
    MainVolumePoll poll;
    const SourceSwitch sw = SetInputSource(rig.manager, rig.link, poll, c.source, true);
    EXPECT_TRUE(sw.sent);
    EXPECT_EQ(sw.code, c.code);
    EXPECT_EQ(p.currentSource, c.source);
    // A switch that was sent arms the main-volume poll with its full budget.
    EXPECT_EQ(poll.left(), MainVolumePoll::kBudget);
    ASSERT_TRUE(Drained(rig));
    EXPECT_EQ(AmpScalar(rig, sim::CLS_DSP, DSP_SOURCE_SWITCH), c.code);
    const auto buttons = InputButtons(p, 3);
    for (int k = 1; k <= kMaxInputsPerSource; ++k) {
      const InputButton& b = buttons[static_cast<size_t>(k - 1)];
      const bool shown = k <= c.inputs;
      EXPECT_EQ(b.visible, shown) << k;
      EXPECT_EQ(b.enabled, shown) << k;
      EXPECT_EQ(b.checked, shown && (k == 2 || k == 8)) << k;
    }
  }
  // Source 9 is refused as invalid, and the new poll stays unarmed at zero.
  MainVolumePoll poll;
  EXPECT_FALSE(SetInputSource(rig.manager, rig.link, poll, 9, true).valid);
  EXPECT_EQ(poll.left(), 0);
}

// With the connection flag false, the source still changes in the model and its eighth input
// button becomes visible. Nothing is sent and the poll is not armed. The amplifier keeps 0x51, the
// code the first test pairs with source 0.
TEST(SourceOps, WhileDisconnectedOnlyTheButtonsChange) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  const size_t before = rig.amp.commands_received();
  MainVolumePoll poll;
  const SourceSwitch sw = SetInputSource(rig.manager, rig.link, poll, 4, false);
  EXPECT_TRUE(sw.valid);
  EXPECT_FALSE(sw.sent);
  EXPECT_EQ(rig.manager.LiveProfile().currentSource, 4);
  EXPECT_EQ(poll.left(), 0);
  EXPECT_TRUE(InputButtons(rig.manager.LiveProfile(), 0)[7].visible);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), before);
  EXPECT_EQ(AmpScalar(rig, sim::CLS_DSP, DSP_SOURCE_SWITCH), 0x51);
}

TEST(SourceOps, MainVolumePollAsksTenTimesAndStopsOnAReport) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  MainVolumePoll poll;
  // Tick returns false while the poll is unarmed. Once armed, it returns true exactly kBudget
  // times and then false. Stop disarms it at once, even with its budget left.
  EXPECT_FALSE(poll.Tick(rig.link));  // not armed: the timer is killed
  poll.Arm();
  const size_t before = rig.amp.commands_received();
  for (int i = 0; i < MainVolumePoll::kBudget; ++i) EXPECT_TRUE(poll.Tick(rig.link)) << i;
  EXPECT_FALSE(poll.Tick(rig.link));
  // The asks travel over the link, so the count is awaited rather than read right away. Ten
  // commands are expected, one for each tick that returned true.
  EXPECT_TRUE(test::eventually([&] { return rig.amp.commands_received() == before + 10; }));
  poll.Arm();
  poll.Stop();
  EXPECT_FALSE(poll.Tick(rig.link));
}

TEST(SourceOps, RoutingAnInputWithoutLevelGivesItOneHundredOnce) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  MainVolumePoll poll;
  SetInputSource(rig.manager, rig.link, poll, 4, true);
  // Output 2 on source 4 starts with no input routed and the level of input 3 (slot 2, counted
  // from zero) at zero, so the first routing has to supply a level.
  p.mixMask.set(4, 2, 0);
  p.inputMix.level.at(4)->set(2, 2, 0);
  ASSERT_TRUE(Drained(rig));
  struct Step {
    bool on;
    int mask;
    bool level_sent;
    size_t commands;
  };
  // Input 3 of output 2: on (mask and level 100), off (mask only; the level stays), on again (mask only).
  const Step steps[] = {{true, 0b100, true, 2}, {false, 0, false, 1}, {true, 0b100, false, 1}};
  // The amplifier's level stays at 100 through the off step and the second on step. This shows
  // that a level is sent only while the stored level is zero.
  for (const Step& s : steps) {
    const size_t before = rig.amp.commands_received();
    const InputRouting r = SetInputIn(rig.manager, rig.link, 3, 2, s.on);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.levelSent, s.level_sent);
    ASSERT_TRUE(Drained(rig));
    EXPECT_EQ(rig.amp.commands_received(), before + s.commands);
    // Mask 0b100 is bit 2, which is input 3.
    EXPECT_EQ(*p.mixMask.at(4, 2), static_cast<uint32_t>(s.mask));
    EXPECT_EQ(AmpMixMask(rig, 4, 2), s.mask);
    EXPECT_EQ(AmpMixLevel(rig, 4, 2, 2), 100);
  }
  // Input 3 does not exist on a two-input source: its button is disabled and nothing is sent.
  SetInputSource(rig.manager, rig.link, poll, 2, true);
  ASSERT_TRUE(Drained(rig));
  const size_t before = rig.amp.commands_received();
  EXPECT_FALSE(SetInputIn(rig.manager, rig.link, 3, 2, true).valid);
  EXPECT_FALSE(SetInputIn(rig.manager, rig.link, 1, 10, true).valid);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), before);
}

TEST(SourceOps, UsbOptionSwitchesTheUsbSourceAndSendsIt) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  rig.manager.LiveProfile().currentSource = kSourceUsbUdp;
  MainVolumePoll poll;
  // Switching between the two USB options sends the new source code and arms the poll. MCU setting
  // 0x95 follows the option: it reads 0 after the true call and 1 after the false call.
  EXPECT_EQ(SelectUsbOption(rig.manager, rig.link, poll, true, true), kSourceUsbScp);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpScalar(rig, sim::CLS_DSP, DSP_SOURCE_SWITCH), 0x59);
  EXPECT_EQ(AmpScalar(rig, sim::CLS_MCU, 0x95), 0);
  EXPECT_EQ(poll.left(), MainVolumePoll::kBudget);
  EXPECT_EQ(SelectUsbOption(rig.manager, rig.link, poll, false, true), kSourceUsbUdp);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpScalar(rig, sim::CLS_DSP, DSP_SOURCE_SWITCH), 0x58);
  EXPECT_EQ(AmpScalar(rig, sim::CLS_MCU, 0x95), 1);
  // Another source stays; only the power pin is sent.
  rig.manager.LiveProfile().currentSource = 5;
  // With source 5 current, no source is returned and the DSP switch byte keeps 0x58 from the
  // previous switch.
  EXPECT_EQ(SelectUsbOption(rig.manager, rig.link, poll, true, true), std::nullopt);
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(AmpScalar(rig, sim::CLS_DSP, DSP_SOURCE_SWITCH), 0x58);
}

TEST(SourceOps, MixConfigIsCopiedClearedAndSentForEverySource) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  // Each source gets its own mask s+1 and its own negative levels -(s+j+1) on output 4, so a copy
  // from the wrong source or slot would show up.
  for (int s = 0; s < kSourceCount; ++s) {
    p.mixMask.set(s, 4, static_cast<uint32_t>(s + 1));
    for (int j = 0; j < kMixInputSlots; ++j) p.inputMix.level.at(s)->set(j, 4, -(s + j + 1));
  }
  ASSERT_TRUE(CopyMixConfig(p, 4, 5));
  SendOutputMix(rig.manager, rig.link, 5);
  ASSERT_TRUE(Drained(rig));
  for (int s = 0; s < kSourceCount; ++s) {
    EXPECT_EQ(*p.mixMask.at(s, 5), static_cast<uint32_t>(s + 1)) << s;
    EXPECT_EQ(AmpMixMask(rig, s, 5), s + 1) << s;
    for (int j = 0; j < kMixInputSlots; ++j) {
      EXPECT_EQ(*p.inputMix.level.at(s)->at(j, 5), -(s + j + 1));
      // The amplifier holds levels as bytes, so -(s+j+1) arrives wrapped: -1 is held as 255.
      EXPECT_EQ(AmpMixLevel(rig, s, j, 5), static_cast<uint8_t>(-(s + j + 1))) << s << "," << j;
    }
  }
  // Clearing output 5 and sending it zeroes every source's mask and level there.
  ASSERT_TRUE(ClearMixConfig(p, 5));
  SendOutputMix(rig.manager, rig.link, 5);
  ASSERT_TRUE(Drained(rig));
  for (int s = 0; s < kSourceCount; ++s) {
    EXPECT_EQ(AmpMixMask(rig, s, 5), 0) << s;
    for (int j = 0; j < kMixInputSlots; ++j) EXPECT_EQ(AmpMixLevel(rig, s, j, 5), 0);
  }
  // Output 4 is left as it was: source 3 still has the mask 3+1=4.
  EXPECT_EQ(*p.mixMask.at(3, 4), 4u);  // the source output keeps its own
  // Output 10 and output -1 lie outside the outputs, so both operations return false.
  EXPECT_FALSE(CopyMixConfig(p, 4, 10));
  EXPECT_FALSE(ClearMixConfig(p, -1));
}

}  // namespace
}  // namespace rm::sync_test
