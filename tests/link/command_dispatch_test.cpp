// Dispatch path and read time-out of catalogue commands: requests and actions read one reply with
// their own time-out, setters follow their `direct` flag, and the connection notices never read.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "catalogue_rig.h"
#include "support/eventually.h"
#include "support/stepped_clock.h"

namespace rm {
namespace {

using namespace std::chrono_literals;
using test::CatalogueRig;
using test::SteppedClock;

struct TimeoutCase {
  const char* name;
  std::function<bool(DeviceLink&)> call;
  int64_t timeout_ms;
};

const std::array<uint8_t, 2> kPiece{1, 2};

const TimeoutCase kTimeouts[] = {
    {"get_main_volume", [](DeviceLink& l) { return l.Get_Main_Volume(); }, 10000},
    {"get_source_config", [](DeviceLink& l) { return l.Get_Source_Config(); }, 500},
    {"get_flash_version", [](DeviceLink& l) { return l.Get_Flash_Version(); }, 500},
    {"get_bootloader_version", [](DeviceLink& l) { return l.Get_Bootloader_Version(); }, 500},
    {"get_power_off_delay", [](DeviceLink& l) { return l.Get_Delay_Power_Off_Time(); }, 500},
    {"setup_mode", [](DeviceLink& l) { return l.Setup_Mode_Ctrl(1); }, 1000},
    {"factory_preset", [](DeviceLink& l) { return l.Factory_Preset_Ctrl(1); }, 1000},
    {"save_scene", [](DeviceLink& l) { return l.SaveScene(1, 0); }, 20000},
    {"read_scene", [](DeviceLink& l) { return l.ReadScene(1, 0xFF); }, 20000},
    {"delete_scene", [](DeviceLink& l) { return l.DeleteScene(1); }, 20000},
    {"set_scene_profile", [](DeviceLink& l) { return l.SetSceneProfile(1, 0, kPiece); }, 20000},
    {"get_scene_profile", [](DeviceLink& l) { return l.GetSceneProfile(1, 0, 53); }, 20000},
    {"scene_name", [](DeviceLink& l) { return l.SetSceneName(1, "x"); }, 10000},
    {"factory_default", [](DeviceLink& l) { return l.Factory_Default(); }, 30000},
    {"direct_setter", [](DeviceLink& l) { return l.Set_Power_Off_Time(1500, true); }, 10000},
};

class ReadTimeout : public ::testing::TestWithParam<TimeoutCase> {};

// The call is still reading one millisecond before its time-out and returns once it has passed.
TEST_P(ReadTimeout, ReadsOneReplyWithItsTimeout) {
  const TimeoutCase& c = GetParam();
  CatalogueRig<SteppedClock> rig;
  // Sent, and no reply within the time-out (as seen by the calling thread).
  auto call =
      std::async(std::launch::async, [&] { return c.call(*rig.link) && rig.link->last_reply() == ReplyStatus::None; });
  ASSERT_TRUE(rig.transport.wait_for_readers(1));
  rig.clock.advance(c.timeout_ms - 1);
  EXPECT_EQ(call.wait_for(50ms), std::future_status::timeout);
  rig.clock.advance(2);
  ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(call.get());
  EXPECT_EQ(rig.transport.write_count(), 1u);
  // The wait is read in slices, so a reply decoded by another reading thread also ends it.
  EXPECT_GE(rig.transport.read_calls(), 1);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ReadTimeout, ::testing::ValuesIn(kTimeouts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Connection notices never wait for a reply -------------------------------------------------

struct NoReadCase {
  const char* name;
  std::function<void(DeviceLink&)> call;
};

const NoReadCase kNoRead[] = {
    {"pc_connect", [](DeviceLink& l) { l.PC_Connect(1); }},
    {"ping", [](DeviceLink& l) { l.PingMsg(); }},
};

class NoRead : public ::testing::TestWithParam<NoReadCase> {};

// Under a clock that only the test moves, any read would block; the call must return by itself.
TEST_P(NoRead, WritesWithoutReading) {
  CatalogueRig<SteppedClock> rig;
  auto call = std::async(std::launch::async, [&] { GetParam().call(*rig.link); });
  ASSERT_EQ(call.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(rig.transport.write_count(), 1u);
  EXPECT_EQ(rig.transport.read_calls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, NoRead, ::testing::ValuesIn(kNoRead),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Setters and the `direct` flag ------------------------------------------------------------

const std::array<uint8_t, SPEAKER_SETTING_BLOCK> kBlock = [] {
  std::array<uint8_t, SPEAKER_SETTING_BLOCK> b{};
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0xA0 + i);
  return b;
}();

struct QueuedCase {
  const char* name;
  std::function<bool(DeviceLink&, bool direct)> call;
  uint8_t cls, sub, op;
  test::Bytes payload;
};

const QueuedCase kQueued[] = {
    {"speaker_block", [](DeviceLink& l, bool d) { return l.CS_Auto_Setting_Ctrl(kBlock, d); }, CMD_DSP, 61, OP_SET,
     test::Bytes(kBlock.begin(), kBlock.end())},
    {"input_threshold_request",
     [](DeviceLink& l, bool d) { return l.Get_Input_Threshold(0, 3, d); },
     CMD_DSP,
     38,
     OP_GET,
     {0, 3}},
    {"input_noise_request",
     [](DeviceLink& l, bool d) { return l.Get_Input_Noise(0, 7, d); },
     CMD_DSP,
     39,
     OP_GET,
     {0, 7}},
    {"device_info_request", [](DeviceLink& l, bool d) { return l.Get_Device_Info(d); }, CMD_MCU, 0x41, OP_GET, {}},
    {"ktv_setter",
     [](DeviceLink& l, bool d) { return l.KTV_Ctrl(KtvEffect::EchoDelay, 300, d); },
     CMD_KTV,
     5,
     OP_SET,
     {0x01, 0x2C}},
};

class DirectFlag : public ::testing::TestWithParam<QueuedCase> {};

TEST_P(DirectFlag, DirectSendsAtOnce) {
  const QueuedCase& c = GetParam();
  CatalogueRig<ManualClock> rig;
  EXPECT_TRUE(c.call(*rig.link, true));
  const auto written = rig.written_reports();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(test::to_hex(written[0]), test::to_hex(test::expected_report(c.cls, c.sub, c.op, c.payload)));
}

TEST_P(DirectFlag, QueuedWhileEnabledSendsTheSameBytes) {
  const QueuedCase& c = GetParam();
  CatalogueRig<ManualClock> rig;
  rig.link->EnableCmdCtrl();
  EXPECT_TRUE(c.call(*rig.link, false));
  ASSERT_TRUE(rig.transport.wait_for_writes(1));
  const auto written = rig.written_reports();
  EXPECT_EQ(test::to_hex(written[0]), test::to_hex(test::expected_report(c.cls, c.sub, c.op, c.payload)));
}

TEST_P(DirectFlag, DroppedWhileDisabled) {
  CatalogueRig<ManualClock> rig;
  EXPECT_FALSE(GetParam().call(*rig.link, false));
  EXPECT_TRUE(test::eventually([&] { return rig.link->idle(); }));
  EXPECT_EQ(rig.transport.write_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, DirectFlag, ::testing::ValuesIn(kQueued),
                         [](const auto& info) { return std::string(info.param.name); });

// Requests do not depend on command sending being enabled: they always go out on the caller's thread.
TEST(RequestDispatch, RequestsSendWhileCommandSendingIsDisabled) {
  CatalogueRig<ManualClock> rig;
  ASSERT_FALSE(rig.link->cmd_enabled());
  EXPECT_TRUE(rig.link->Get_Trim(0, 0, 0, 9));
  EXPECT_EQ(rig.transport.write_count(), 1u);
  EXPECT_GE(rig.transport.read_calls(), 1);  // it waited on this thread for its reply
  EXPECT_EQ(rig.link->last_reply(), ReplyStatus::None);
}

}  // namespace
}  // namespace rm
