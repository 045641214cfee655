// Hex dumps of password frames keep the password out of the log.
#include <gtest/gtest.h>

#include <string>

#include "catalogue_rig.h"
#include "link/secret_mask.h"

namespace rm {
namespace {

using test::Bytes;
using test::hex;

// Each byte goes through the pattern, so the default "%02x " gives two lower-case hex digits and a
// space per byte; a masked byte keeps the pattern's other characters and shows "**" in place of
// the digits, as the " 0x**" case shows.
std::string dump(const Bytes& b, const char* pattern = "%02x ") { return masked_hex_dump(b.data(), b.size(), pattern); }

struct MaskCase {
  const char* name;
  std::string bytes;
  const char* pattern;
  std::string shown;
};

// The masked run starts after the password command's subcommand byte and direction byte, stops
// where the report padding or report end starts, and covers only the first frame when two share a
// report.
const MaskCase kCases[] = {
    // SetPWD("s3", "") as sent: report id, frame, zero padding.
    {"sent_password_frame", "00 AA 55 07 03 0D BB 02 73 33 00 B0 00", "%02x ",
     "00 aa 55 07 03 0d bb ** ** ** ** ** 00 "},
    {"received_password_reply_after_noise", "11 AA 55 06 03 0D DD 01 41 00 A5 00", "%02x ",
     "11 aa 55 06 03 0d dd ** ** ** ** 00 "},
    {"queue_pattern", "AA 55 04 03 0D BB 00 00", " 0x%02x", " 0xaa 0x55 0x04 0x03 0x0d 0xbb 0x** 0x**"},
    {"other_mcu_frame_unchanged", "AA 55 04 03 1F BB 01 1E", "%02x ", "aa 55 04 03 1f bb 01 1e "},
    {"password_request_of_flash_class_unchanged", "AA 55 04 02 0D 66 01 8A", "%02x ", "aa 55 04 02 0d 66 01 8a "},
    {"frame_cut_by_report_end", "AA 55 30 03 0D DD 05 61 62", "%02x ", "aa 55 30 03 0d dd ** ** ** "},
    {"only_the_password_frame_of_two", "AA 55 04 03 0D DD 00 13 AA 55 04 01 02 DD F6 26", "%02x ",
     "aa 55 04 03 0d dd ** ** aa 55 04 01 02 dd f6 26 "},
};

// Each kCases entry runs as its own test, named by its name field.
class SecretMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(SecretMask, DumpShowsPasswordBytesMasked) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(dump(hex(c.bytes), c.pattern), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Log, SecretMask, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Secrecy is keyed on class and subcommand together: 0x0D under CMD_FLASH stays readable, matching
// the unchanged flash case above.
TEST(SecretMask, OnlyTheMcuPasswordCommandIsSecret) {
  EXPECT_TRUE(is_secret_command(CMD_MCU, 0x0D));
  EXPECT_FALSE(is_secret_command(CMD_FLASH, 0x0D));
  EXPECT_FALSE(is_secret_command(CMD_MCU, 0x0B));
}

}  // namespace
}  // namespace rm
