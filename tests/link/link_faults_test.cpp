// One test per fault switch of the virtual amplifier, each showing the link surviving it: the
// call that meets the fault fails or posts nothing, and the link keeps working afterwards.
#include <gtest/gtest.h>

#include <thread>

#include "link_rig.h"

namespace rm::sim::test {
namespace {

// A fresh amplifier's main volume as reported: attenuation 20 dB, i.e. -14 dB.
constexpr int64_t kFactoryVolumeDb = -14;

class LinkFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.connect()); }
  std::vector<int64_t> volumes(const std::vector<PostedMessage>& m) { return values(m, WM_READ_DSP_VALUE, 2); }
  // The link still answers a plain request correctly.
  void expect_link_works() {
    ASSERT_TRUE(rig.link.Get_Main_Volume());
    EXPECT_EQ(volumes(rig.take()), std::vector<int64_t>{kFactoryVolumeDb});
  }
  LinkRig rig;
};

TEST_F(LinkFaults, DroppedReplyTimesOutThenTheLinkGoesOn) {
  FaultPlan plan;
  plan.drop_reply = CommandMatch{CMD_DSP, 2, 0, 1};
  rig.amp.set_faults(plan);
  const int64_t start = rig.clock.now_ms();
  rig.link.Get_Main_Volume();  // sent; its read times out
  EXPECT_GE(rig.clock.now_ms() - start, READ_TIMEOUT_DEFAULT);
  EXPECT_TRUE(rig.take().empty());
  expect_link_works();
}

TEST_F(LinkFaults, DelayedReplyIsWaitedFor) {
  FaultPlan plan;
  plan.delay_reply = CommandMatch{CMD_DSP, 2, 0, 1};
  plan.delay_ms = 3000;
  rig.amp.set_faults(plan);
  const int64_t start = rig.clock.now_ms();
  ASSERT_TRUE(rig.link.Get_Main_Volume());
  EXPECT_GE(rig.clock.now_ms() - start, 3000);
  EXPECT_EQ(volumes(rig.take()), std::vector<int64_t>{kFactoryVolumeDb});
}

TEST_F(LinkFaults, CorruptChecksumPostsNothing) {
  FaultPlan plan;
  plan.corrupt_checksum = CommandMatch{CMD_DSP, 2, 0, 1};
  rig.amp.set_faults(plan);
  EXPECT_TRUE(rig.link.Get_Main_Volume());  // sent, and a report arrived
  EXPECT_TRUE(rig.take().empty());          // but its frame was dropped
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::None);
  expect_link_works();
}

TEST_F(LinkFaults, LateReplyNeverStandsForALaterRequest) {
  FaultPlan plan;
  plan.delay_reply = CommandMatch{CMD_DSP, 8, 0, 1};  // the trim reply comes after its read gave up
  plan.delay_ms = READ_TIMEOUT_DEFAULT + 1000;
  rig.amp.set_faults(plan);
  rig.link.Get_Trim(0, 0, 0, 1);
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::None);
  EXPECT_TRUE(rig.take().empty());

  // Each later request is answered by its own reply: the link does not stay one reply behind.
  ASSERT_TRUE(rig.link.Get_Main_Volume());
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::Replied);
  auto msgs = rig.take();
  EXPECT_EQ(volumes(msgs), std::vector<int64_t>{kFactoryVolumeDb});
  EXPECT_EQ(records<TrimUpdate>(msgs, WM_READ_DSP_VALUE, 8).size(), 2u) << "the late reply is still an update";
  ASSERT_TRUE(rig.link.Get_Mute());
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::Replied);
  msgs = rig.take();
  EXPECT_EQ(values(msgs, WM_READ_DSP_VALUE, 4).size(), 1u);
  EXPECT_TRUE(volumes(msgs).empty());
  expect_link_works();
}

TEST_F(LinkFaults, LateAcknowledgementIsNotTheUpdateARequestWaitsFor) {
  // Same class and subcommand, but a setter's OP_ACK: the volume request must wait for its OP_UPDATE.
  FaultPlan plan;
  plan.delay_reply = CommandMatch{CMD_DSP, 2, 0, 1};
  plan.delay_ms = READ_TIMEOUT_DEFAULT + 1000;
  rig.amp.set_faults(plan);
  EXPECT_TRUE(rig.link.Main_Volume_Ctrl(-30.f, true));
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::None);
  ASSERT_TRUE(rig.link.Get_Main_Volume());
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::Replied);
  EXPECT_EQ(volumes(rig.take()).size(), 1u);
}

TEST_F(LinkFaults, EachThreadSeesItsOwnLastRead) {
  ASSERT_TRUE(rig.link.Get_Main_Volume());
  ASSERT_EQ(rig.link.last_reply(), ReplyStatus::Replied);
  ASSERT_EQ(rig.link.last_read_length(), 64);
  FaultPlan plan;
  plan.drop_reply = CommandMatch{CMD_DSP, 4, 0, 1};
  rig.amp.set_faults(plan);
  std::thread other([&] {
    rig.link.Get_Mute();  // no reply on that thread
    EXPECT_EQ(rig.link.last_reply(), ReplyStatus::None);
    EXPECT_EQ(rig.link.last_read_length(), 0);
  });
  other.join();
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::Replied) << "another thread's failed read is not this thread's";
  EXPECT_EQ(rig.link.last_read_length(), 64);
}

TEST_F(LinkFaults, TwoFramesInOneReportAreBothDecoded) {
  FaultPlan plan;
  plan.two_frames = CommandMatch{CMD_DSP, 8, 0, 1};
  rig.amp.set_faults(plan);
  ASSERT_TRUE(rig.link.Get_Trim(0, 0, 0, 1));
  const auto msgs = rig.take();
  EXPECT_EQ(volumes(msgs), std::vector<int64_t>{kFactoryVolumeDb});
  EXPECT_EQ(records<TrimUpdate>(msgs, WM_READ_DSP_VALUE, 8).size(), 2u);
  expect_link_works();
}

TEST_F(LinkFaults, SplitFrameIsCompletedByTheNextRead) {
  FaultPlan plan;
  plan.split_frame = CommandMatch{CMD_DSP, 7, 0, 1};
  rig.amp.set_faults(plan);
  ASSERT_TRUE(rig.link.Get_Delay(0, 0, 0, 3));
  EXPECT_TRUE(rig.take().empty());
  ASSERT_TRUE(rig.link.Get_Main_Volume());
  const auto msgs = rig.take();
  EXPECT_EQ(records<DelayUpdate>(msgs, WM_READ_DSP_VALUE, 7).size(), 4u);
  EXPECT_EQ(volumes(msgs), std::vector<int64_t>{kFactoryVolumeDb});
}

TEST_F(LinkFaults, NotReadyLeavesTheValueUnchanged) {
  FaultPlan plan;
  plan.not_ready = CommandMatch{CMD_DSP, 2, 0, 1};
  rig.amp.set_faults(plan);
  EXPECT_TRUE(rig.link.Main_Volume_Ctrl(-30.f, true));
  EXPECT_EQ(rig.link.last_reply(), ReplyStatus::Refused);
  expect_link_works();
}

TEST_F(LinkFaults, UnplugAfterNCommandsFailsFastAndReconnects) {
  FaultPlan plan;
  plan.unplug_after_commands = 2;
  rig.amp.set_faults(plan);
  expect_link_works();
  EXPECT_TRUE(rig.link.Get_Main_Volume());  // received, never answered
  EXPECT_TRUE(rig.take().empty());
  EXPECT_FALSE(rig.link.Get_Main_Volume());  // the write fails at once
  rig.link.close(false);
  EXPECT_FALSE(rig.link.open().opened);
  rig.amp.plug_in();
  ASSERT_TRUE(rig.connect());
  expect_link_works();
}

TEST_F(LinkFaults, QueueKeepsDrainingWhileTheDeviceIsGone) {
  rig.link.EnableCmdCtrl();
  rig.amp.plug_out();
  for (int i = 0; i < 5; ++i) rig.link.Main_Volume_Ctrl(static_cast<float>(-i), false);
  rig.link.close(false);
  rig.amp.plug_in();
  ASSERT_TRUE(rig.connect());
  expect_link_works();
}

}  // namespace
}  // namespace rm::sim::test
