// A push the amplifier does not take whole (a command without acknowledgement, or answered
// NOT_READY): the user is told, and the live state is read back so the window shows what the
// amplifier holds rather than what was sent.
#include <gtest/gtest.h>

#include "link/dsp_subcommands.h"
#include "model/sync/sync_rig.h"
#include "sim/amp_profile.h"

namespace rm::sync_test {
namespace {

struct PushFailureCase {
  const char* name;
  bool whole;
  bool not_ready;  // else the acknowledgement is dropped
};

class PushFailure : public ::testing::TestWithParam<PushFailureCase> {};

TEST_P(PushFailure, TellsTheUserAndReadsTheAmplifierBack) {
  const PushFailureCase& c = GetParam();
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& live = rig.manager.LiveProfile();
  // The output mutes go before the phases in both pushes; the first mute command fails, so no
  // phase is sent.
  for (int o = 0; o < kOutputCount; ++o) {
    live.outputs.at(o)->mute = 1;
    live.outputs.at(o)->phase = 1;
  }
  sim::FaultPlan faults;
  (c.not_ready ? faults.not_ready : faults.drop_reply) = sim::CommandMatch{CMD_DSP, DSP_MUTE_CH, 0, 1};
  rig.amp.set_faults(faults);
  const int shown_before = rig.view.loading_shown;
  const int closed_before = rig.view.loading_closed;

  if (c.whole) {
    rig.controller->StartWholeProfileThread();
  } else {
    rig.controller->StartCurSceneThread();
  }
  ASSERT_TRUE(rig.settle());
  // The re-read starts while the push's last messages are handled.
  ASSERT_TRUE(rig.settle());

  EXPECT_EQ(rig.view.message_keys(), std::vector<std::string>{kPushIncompleteKey});
  // The re-read has its own loading window, closed like the push's.
  EXPECT_EQ(rig.view.loading_shown, shown_before + 1);
  EXPECT_EQ(rig.view.loading_closed, closed_before + 2);
  EXPECT_EQ(rig.view.refreshes, 1);
  // The model now holds the amplifier's phases (never sent), not the ones the push carried.
  const sim::ChannelFamily* phases = sim::find_channel_family(DSP_PHASE_CH);
  ASSERT_NE(phases, nullptr);
  rig.amp.with_device([&](sim::AmpDevice& d) {
    for (int o = 0; o < kOutputCount; ++o) {
      EXPECT_NE(*d.live().entry(*phases, 0, o), 1) << o;
      EXPECT_EQ(rig.manager.LiveProfile().outputs.at(o)->phase, *d.live().entry(*phases, 0, o)) << o;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Sync, PushFailure,
                         ::testing::Values(PushFailureCase{"CurrentNoAck", false, false},
                                           PushFailureCase{"CurrentNotReady", false, true},
                                           PushFailureCase{"WholeNoAck", true, false},
                                           PushFailureCase{"WholeNotReady", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PushFailure, PushTakenWholeShowsNoMessage) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  rig.manager.LiveProfile().outputs.at(0)->mute = 1;
  rig.controller->StartCurSceneThread();
  ASSERT_TRUE(rig.settle());
  EXPECT_TRUE(rig.view.messages.empty());
  EXPECT_EQ(rig.manager.LiveProfile().outputs.at(0)->mute, 1u);
  EXPECT_FALSE(rig.posted(WM_PUSH_INCOMPLETE));
}

}  // namespace
}  // namespace rm::sync_test
