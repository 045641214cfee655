// Values the device reports but the host never sets: versions, device information, live
// readings and calibration measurements, each through its request in the catalogue.
#include <gtest/gtest.h>

#include <functional>

#include "link_rig.h"

namespace rm::sim::test {
namespace {

using Messages = std::vector<PostedMessage>;

// One row of the table: the name becomes the test suffix, request issues the call on a connected
// link and must return true, and check inspects the messages that call posted, or the link's own
// state.
struct ReadCase {
  const char* name;
  std::function<bool(DeviceLink&)> request;
  std::function<void(const Messages&, DeviceLink&)> check;
};

// Lets googletest print a failing parameter by its name rather than as raw bytes of the
// std::function members.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// A function-local static, so the table is built once, on first use, when the instantiation below
// reads it through ValuesIn.
const std::vector<ReadCase>& cases() {
  static const std::vector<ReadCase> table = {
      {"flash_version", [](DeviceLink& l) { return l.Get_Flash_Version(); },
       [](const Messages& m, DeviceLink&) {
         // Filtering by id and wparam ignores anything else the request posted; exactly one
         // McuInfo record must match.
         const auto r = records<McuInfo>(m, WM_READ_MCU_VALUE, 0x0B);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->flash_version, (std::array<uint32_t, 4>{20, 24, 6, 1}));
       }},
      {"bootloader_version", [](DeviceLink& l) { return l.Get_Bootloader_Version(); },
       [](const Messages&, DeviceLink& l) { EXPECT_EQ(l.bootloader_version.load(), 3); }},
      {"device_info", [](DeviceLink& l) { return l.Get_Device_Info(true); },
       [](const Messages& m, DeviceLink&) {
         const auto r = records<DeviceInfoBlock>(m, WM_READ_MCU_VALUE, 0x41);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->length, 12);
         EXPECT_EQ(r[0]->bytes[0], 'R');
       }},
      {"input_noise", [](DeviceLink& l) { return l.Get_Input_Noise(0, 7, true); },
       [](const Messages& m, DeviceLink&) {
         // Channels 0 to 7 are requested, so last must echo 7 and all eight noise entries must
         // fall between -99 and -30.
         const auto r = records<InputNoiseBlock>(m, WM_READ_DSP_VALUE, 39);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->last, 7u);
         for (size_t c = 0; c < 8; ++c) {
           EXPECT_GE(r[0]->noise[c], -99.f);
           EXPECT_LE(r[0]->noise[c], -30.f);
         }
       }},
      {"input_clip_flags", [](DeviceLink& l) { return l.Get_InDistort(0, 2, 0, 7); },
       [](const Messages& m, DeviceLink&) {
         // Every flag must be at most 1, so a reading stays a flag rather than a level; source
         // echoes the second argument, 2.
         const auto r = records<InputDistortBlock>(m, WM_READ_DSP_VALUE, 64);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->source, 2u);
         for (size_t c = 0; c < 8; ++c) EXPECT_LE(r[0]->values[c], 1);
       }},
      {"output_clip_flags", [](DeviceLink& l) { return l.Get_OutDistort(0, 0, 0, 9); },
       [](const Messages& m, DeviceLink&) {
         // The span ends at channel 9, which last must echo.
         const auto r = records<OutputDistortBlock>(m, WM_READ_DSP_VALUE, 65);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->last, 9u);
       }},
      {"calibration_distance", [](DeviceLink& l) { return l.IRC_Get_Distance(0, 3); },
       [](const Messages& m, DeviceLink&) {
         // The span 0 to 3 is inclusive, so four records are expected, each with a distance
         // between 0.4 and 2.0.
         const auto r = records<IrcChannelValue>(m, WM_READ_IRC_VALUE, 20);
         ASSERT_EQ(r.size(), 4u);
         for (const auto* v : r) {
           EXPECT_GE(v->real, 0.4f);
           EXPECT_LE(v->real, 2.0f);
         }
       }},
      {"calibration_level", [](DeviceLink& l) { return l.IRC_Get_Spk_Level(0, 9); },
       [](const Messages& m, DeviceLink&) {
         // The span 0 to 9 is inclusive, hence ten records, each level at least 70.
         const auto r = records<IrcChannelValue>(m, WM_READ_IRC_VALUE, 25);
         ASSERT_EQ(r.size(), 10u);
         for (const auto* v : r) EXPECT_GE(v->whole, 70u);
       }},
      {"calibration_status_before_any_run", [](DeviceLink& l) { return l.IRC_Get(); },
       [](const Messages& m, DeviceLink&) {
         // With no run started, IRC_Get posts exactly one message, carrying the status in wparam;
         // run_calibration reads the status the same way.
         ASSERT_EQ(m.size(), 1u);
         EXPECT_EQ(m[0].id, WM_READ_IRC_VALUE);
         EXPECT_EQ(m[0].wparam, 12u);
       }},
  };
  return table;
}

class LinkReadings : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LinkReadings, RequestPostsAPlausibleValue) {
  const ReadCase& c = GetParam();
  // A fresh rig per row, so no device or link state carries over between cases.
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  ASSERT_TRUE(c.request(rig.link));
  const auto msgs = rig.take();
  c.check(msgs, rig.link);
  // After each check, the device must not have met a command it counts as unsupported.
  EXPECT_EQ(rig.amp.with_device([](AmpDevice& d) { return d.unsupported_commands(); }), 0u);
}

// Names each instance after its row, so each table name must be unique and valid as a googletest
// name.
INSTANTIATE_TEST_SUITE_P(DeviceReported, LinkReadings, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rm::sim::test
