// The controller's connection states against the virtual amplifier: versions, wrong model,
// abnormal handshake, DSP status, plug events, failures in the middle of the read and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "support/log_capture.h"
#include "support/stepped_clock.h"
#include "model/sync/sync_rig.h"

namespace rm::sync_test {
namespace {

// Nothing of the connection is left: closed, button off, model -1, no worker.
template <class Rig>
void ExpectCleanlyDisconnected(Rig& rig) {
  EXPECT_FALSE(rig.link.is_open());
  EXPECT_FALSE(rig.link.cmd_enabled());
  EXPECT_FALSE(rig.controller->WorkerRunning());
  EXPECT_EQ(rig.view.button(), ConnectButton::Disconnected);
  EXPECT_EQ(rig.manager.LiveProfile().model, -1);
  EXPECT_EQ(rig.view.loading_shown, rig.view.loading_closed);
}

struct VersionCase {
  const char* name;
  uint8_t master, slave;
  bool no_force_marker;
  std::vector<std::string> messages;  // message boxes shown
  int questions;                      // "${update_tips}" asked
  bool answer_yes;                    // the answer to it
  int upgrades;                       // forced upgrades started
};

class Versions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(Versions, ConnectAcceptsWarnsOrAsksToUpgrade) {
  const VersionCase& v = GetParam();
  sim::AmpOptions o = fast_options();
  o.master_version = v.master;
  o.slave_version = v.slave;
  SyncRig<> rig(o);
  if (v.no_force_marker) rig.markers.insert("noForceUpdate.ini");
  rig.view.answer_yes = v.answer_yes;
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(rig.view.button(), ConnectButton::Connected);
  EXPECT_EQ(rig.view.message_keys(), v.messages);
  EXPECT_EQ(static_cast<int>(rig.view.questions.size()), v.questions);
  EXPECT_EQ(rig.view.forced_upgrades, v.upgrades);
  for (const MessageRequest& q : rig.view.questions) {
    EXPECT_EQ(q.key, "update_tips");
    // The device's version, then the one this program carries.
    EXPECT_EQ(q.args, (std::vector<int>{v.master, v.slave, kExpectedMasterVersion, kExpectedSlaveVersion}));
  }
  for (const MessageRequest& m : rig.view.messages) EXPECT_EQ(m.args, (std::vector<int>{v.master, v.slave}));
}

INSTANTIATE_TEST_SUITE_P(Sync, Versions,
                         ::testing::Values(VersionCase{"v1_28", 1, 28, false, {}, 0, true, 0},
                                           VersionCase{"v1_27_no", 1, 27, false, {}, 1, false, 0},
                                           VersionCase{"v1_27_yes", 1, 27, false, {}, 1, true, 1},
                                           VersionCase{"v1_27_no_force", 1, 27, true, {}, 0, true, 0},
                                           VersionCase{"v1_29", 1, 29, false, {"dsp_fw_new_tips"}, 0, true, 0},
                                           VersionCase{"v2_0", 2, 0, false, {"dsp_fw_new_tips"}, 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Connection, AYesToTheForcedUpgradeStartsIt) {
  sim::AmpOptions o = fast_options();
  o.slave_version = 20;
  SyncRig<> rig(o);
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(rig.view.forced_upgrades, 1);
}

TEST(Connection, WrongModelIsNamedAndDropped) {
  sim::AmpOptions o = fast_options();
  o.model = 77;
  SyncRig<> rig(o);
  ASSERT_TRUE(rig.connect());
  ASSERT_EQ(rig.view.message_keys(), std::vector<std::string>{"device_not_match"});
  EXPECT_EQ(rig.view.messages[0].args, std::vector<int>{77});
  // PC_Connect and the handshake only: nothing else is read from another model.
  EXPECT_EQ(rig.amp.commands_received(), 2u);
  for (ConnectButton b : rig.view.buttons) EXPECT_NE(b, ConnectButton::Connected);
  ExpectCleanlyDisconnected(rig);
}

// A refused handshake (0xF0) and a handshake answered by the bootloader read nothing and leave it
// to the upgrade window, which the main window opens on WM_DEVICE_STATUS_ABNORMAL, posted once.
class NotNormal : public ::testing::TestWithParam<bool> {};

TEST_P(NotNormal, HandshakeReadsNothingAndLeavesItToTheUpgradeWindow) {
  const bool bootloader = GetParam();
  sim::AmpOptions o = fast_options();
  o.abnormal_handshake = !bootloader;
  SyncRig<> rig(o);
  if (bootloader) {
    // The amplifier left in upgrade mode: it comes back as its bootloader.
    ASSERT_TRUE(rig.link.open().opened);
    ASSERT_TRUE(rig.link.MCU_Enter_Upg_Mode());
    rig.link.close(false);
    rig.clock.advance(o.departure_delay_ms + o.reenumeration_gap_ms + 1);
    ASSERT_TRUE(rig.clock.wait_for([&] { return rig.amp.present(); }, 20000, 100));
  }
  const size_t before = rig.amp.commands_received();
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(std::count(rig.all_ids.begin(), rig.all_ids.end(), WM_DEVICE_STATUS_ABNORMAL), 1);
  EXPECT_FALSE(rig.posted(WM_CONNECT_FAIL));
  EXPECT_EQ(rig.amp.commands_received() - before, 2u);
  // Sending stays off.
  EXPECT_FALSE(rig.link.cmd_enabled());
  EXPECT_EQ(rig.view.button(), ConnectButton::Connecting);
  EXPECT_EQ(rig.view.loading_shown, rig.view.loading_closed);
}

INSTANTIATE_TEST_SUITE_P(Sync, NotNormal, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Bootloader" : "Refused"); });

// The amplifier went away while blocks flowed, so its removal was not acted on: the handle left
// open is dead, and the next arrival connects afresh instead of toggling that handle closed.
TEST(Connection, ArrivalAfterARemovalDuringATransferConnectsAfresh) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  ASSERT_EQ(rig.view.button(), ConnectButton::Connected);
  rig.link.upgrade_state = 0x30;  // UPG_SEND_BIN_DATA
  rig.amp.plug_out();
  rig.controller->DevicePlugOut();
  EXPECT_TRUE(rig.link.is_open());
  rig.link.upgrade_state = 0;  // the transfer failed and cleaned up
  rig.amp.plug_in();
  rig.controller->DevicePlugin();
  ASSERT_TRUE(rig.settle());
  EXPECT_TRUE(rig.link.is_open());
  EXPECT_EQ(rig.view.button(), ConnectButton::Connected);
  EXPECT_TRUE(rig.link.cmd_enabled());
}

struct StatusCase {
  int64_t report;
  std::vector<std::string> messages;
};

class DspStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DspStatus, ReportDisconnectsAndNamesASwitchedOffDsp) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  ASSERT_EQ(rig.view.button(), ConnectButton::Connected);
  rig.controller->HandleMessage(PostedMessage{WindowSlot::Main, WM_READ_DSP_VALUE, 70, GetParam().report});
  EXPECT_EQ(rig.view.message_keys(), GetParam().messages);
  ExpectCleanlyDisconnected(rig);
}

INSTANTIATE_TEST_SUITE_P(Sync, DspStatus, ::testing::Values(StatusCase{0, {"dsp_is_off"}}, StatusCase{1, {}}));

TEST(Connection, ConnectButtonTogglesAndTellsTheDevice) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  ASSERT_EQ(rig.view.button(), ConnectButton::Connected);
  EXPECT_TRUE(rig.amp.with_device([](sim::AmpDevice& d) { return d.pc_connected(); }));
  rig.controller->Connect(true);
  ASSERT_TRUE(rig.settle());
  ExpectCleanlyDisconnected(rig);
  EXPECT_FALSE(rig.amp.with_device([](sim::AmpDevice& d) { return d.pc_connected(); }));
  rig.controller->Connect(true);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.view.button(), ConnectButton::Connected);
}

struct OpenCase {
  const char* name;
  bool plugged, readable, show_error;
  std::vector<std::string> messages;
};

class OpenFailure : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFailure, NoAmplifierAndUnopenableAmplifierSayDifferentThings) {
  const OpenCase& c = GetParam();
  sim::AmpOptions o = fast_options();
  o.plugged = c.plugged;
  o.descriptors_readable = c.readable;
  SyncRig<> rig(o);
  rig.controller->Connect(c.show_error);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.view.message_keys(), c.messages);
  EXPECT_EQ(rig.view.button(), ConnectButton::Disconnected);
  EXPECT_FALSE(rig.link.is_open());
  EXPECT_EQ(rig.view.loading_shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Sync, OpenFailure,
                         ::testing::Values(OpenCase{"absent", false, true, true, {"device_connect_fail"}},
                                           OpenCase{"unopenable", true, false, true, {kNoPermissionKey}},
                                           OpenCase{"absent_silent", false, true, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Connection, PlugEventsDuringAnUpgradeOnlyLog) {
  test::LogCapture log;
  SyncRig<> rig;
  rig.link.upgrade_state = UPG_ENTER;
  rig.controller->DevicePlugin();
  rig.link.upgrade_state = UPG_START;
  rig.controller->DevicePlugOut();
  // While the blocks flow as well: an event handled then would close the link under the transfer.
  rig.link.upgrade_state = 0x30;  // UPG_SEND_BIN_DATA
  rig.controller->DevicePlugin();
  rig.link.upgrade_state = 0x31;  // UPG_WAITING_BIN_DATA_ACK
  rig.controller->DevicePlugOut();
  ASSERT_TRUE(rig.settle());
  EXPECT_FALSE(rig.link.is_open());
  EXPECT_TRUE(rig.view.buttons.empty());
  EXPECT_TRUE(rig.view.messages.empty());
  EXPECT_TRUE(rig.all_ids.empty());
  EXPECT_EQ(rig.amp.commands_received(), 0u);
  EXPECT_EQ(test::count_of(log.text(), "sys_upg_status UPG_ENTER or UPG_START\n"), 4u);
}

TEST(Connection, PlugInConnectsAndPlugOutNoticesAfterDisconnecting) {
  SyncRig<> rig;
  rig.controller->DevicePlugin();
  ASSERT_TRUE(rig.settle());
  ASSERT_EQ(rig.view.button(), ConnectButton::Connected);
  rig.amp.plug_out();
  rig.controller->DevicePlugOut();
  ASSERT_TRUE(rig.settle());
  ExpectCleanlyDisconnected(rig);
  ASSERT_EQ(rig.view.message_keys(), std::vector<std::string>{"device_plugout"});
  EXPECT_TRUE(rig.view.messages[0].deferred);
}

struct MidReadCase {
  const char* name;
  sim::FaultPlan faults;
};

class MidReadFailure : public ::testing::TestWithParam<MidReadCase> {};

TEST_P(MidReadFailure, EndsInACleanDisconnectedState) {
  SyncRig<> rig;
  rig.amp.set_faults(GetParam().faults);
  rig.controller->Connect(true);
  ASSERT_TRUE(rig.settle());
  ExpectCleanlyDisconnected(rig);
  EXPECT_EQ(rig.view.message_keys(), std::vector<std::string>{"device_connect_fail"});
  EXPECT_FALSE(rig.posted(WM_CONNECT_DONE));
  // The read stopped at the first request that could not be sent instead of going on with the rest.
  EXPECT_LT(rig.amp.commands_received(), static_cast<size_t>(GetParam().faults.unplug_after_commands + 5));
}

sim::FaultPlan DropEqReply() {
  sim::FaultPlan p;
  p.drop_reply = sim::CommandMatch{1, 6, 5, 1};
  return p;
}
sim::FaultPlan UnplugAfter(int n) {
  sim::FaultPlan p;
  p.unplug_after_commands = n;
  return p;
}

INSTANTIATE_TEST_SUITE_P(Sync, MidReadFailure,
                         ::testing::Values(MidReadCase{"unplugged", UnplugAfter(40)},
                                           MidReadCase{"unplugged_later", UnplugAfter(100)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Connection, ClosingTheWindowDuringTheReadReturnsPromptly) {
  // Under a clock that only the test moves, a reply that never comes (the 29th request, the sixth
  // Get_EQ) blocks the read for good:
  // only closing the device can end it.
  SyncRig<test::SteppedClock> rig;
  rig.amp.set_faults(DropEqReply());
  rig.controller->Connect(true);
  ASSERT_TRUE(test::eventually([&] { return rig.amp.commands_received() >= 29u; }));
  ASSERT_TRUE(rig.controller->WorkerRunning());
  auto closing = std::async(std::launch::async, [&] { rig.controller->Shutdown(); });
  ASSERT_EQ(closing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(rig.controller->WorkerRunning());
  EXPECT_FALSE(rig.link.is_open());
  rig.pump();
  // A stopped read reports no connection failure; it only closes the loading window.
  EXPECT_FALSE(rig.posted(WM_CONNECT_FAIL));
  EXPECT_TRUE(rig.posted(WM_CLOSE_LOADING));
}

TEST(Connection, DisconnectDuringTheReadStopsIt) {
  SyncRig<test::SteppedClock> rig;
  rig.amp.set_faults(DropEqReply());
  rig.controller->Connect(true);
  ASSERT_TRUE(test::eventually([&] { return rig.amp.commands_received() >= 29u; }));
  auto disconnecting = std::async(std::launch::async, [&] { rig.controller->Connect(true); });
  ASSERT_EQ(disconnecting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  rig.pump();
  ExpectCleanlyDisconnected(rig);
  EXPECT_TRUE(rig.view.messages.empty());
}

TEST(Connection, AControllerOverAManagerConnectsAndDisconnects) {
  ManualClock clock;
  sim::VirtualAmplifier amp(clock, fast_options());
  CollectingPoster poster;
  DeviceLink link(amp, poster, clock);
  link.configure(LinkConfig{});
  FakeView view;
  {
    EqualizerManager manager;
    ConnectionController controller(manager, link, view);
    controller.Connect(true);
    ASSERT_TRUE(test::eventually([&] {
      for (const PostedMessage& m : poster.take()) controller.HandleMessage(m);
      return view.button() == ConnectButton::Connected;
    }));
    EXPECT_EQ(manager.LiveProfile().model, 94);
    controller.Connect(true);  // the button again: disconnects
    EXPECT_FALSE(link.is_open());
  }
  poster.take();
}

}  // namespace
}  // namespace rm::sync_test
