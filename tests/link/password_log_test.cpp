// The device password never reaches the log: not in the operation's own line, not in the hex dumps
// of the frame sent or of the reports read back (a reply split over two reports included), not in
// the framing machine's per-byte lines and not in its checksum sums. The whole log is searched for
// every byte of the password in hex and for its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "catalogue_rig.h"
#include "support/log_capture.h"

namespace rm {
namespace {

// Bytes 7e 7d 7b 7c 7e: hex forms that contain letters, so no decimal number in the log looks like them.
constexpr const char* kPassword = "~}{|~";

// The password reply frame: 0D DD, length 5, the password, remark length 0, checksum.
test::Bytes password_reply() {
  test::Bytes frame = test::hex("AA 55 0A 03 0D DD 05 7E 7D 7B 7C 7E 00");
  unsigned sum = 0;
  for (size_t i = 2; i < frame.size(); ++i) sum += frame[i];
  frame.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
  return frame;
}

// Whether the byte appears anywhere as a two-digit hex token ("7e", "0x7e", "(0x7e)", "7E ").
bool hex_byte_in(const std::string& text, uint8_t byte) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", byte);
  const std::regex token(std::string("(^|[^0-9a-z])(0x)?") + digits + "([^0-9a-z]|$)", std::regex::icase);
  return std::regex_search(text, token);
}

struct Case {
  const char* name;
  std::vector<test::Bytes> reports;  // what the device sends back
  bool set;                          // SetPWD (else the password request)
};

TEST(PasswordLog, NoFormOfThePasswordIsLogged) {
  const test::Bytes reply = password_reply();
  const size_t half = 9;  // the cut falls inside the password bytes
  // The head ends its 64-byte report, as a device sends a frame that does not fit.
  test::Bytes head(64 - half, 0x00);
  head.insert(head.end(), reply.begin(), reply.begin() + half);
  const std::vector<Case> cases = {
      {"set, acknowledged", {test::hex("AA 55 04 03 0D EE 0A F4")}, true},
      {"request, reply in one report", {reply}, false},
      {"request, reply split over two reports", {head, test::Bytes(reply.begin() + half, reply.end())}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture capture;
    ASSERT_TRUE(capture.opened());
    {
      test::CatalogueRig<ManualClock> rig;
      for (const test::Bytes& r : c.reports) rig.transport.push_input(r);
      if (c.set) {
        EXPECT_TRUE(rig.link->SetPWD(kPassword, ""));
      } else {
        EXPECT_TRUE(rig.link->Get_Password());
      }
      EXPECT_EQ(rig.link->last_reply(), ReplyStatus::Replied);
    }
    const std::string text = capture.text();
    // The log did record the exchange, only masked.
    EXPECT_NE(text.find(c.set ? "0d bb ** " : "0d dd ** "), std::string::npos) << text;
    EXPECT_NE(text.find("packet_checksum: temp_sum(**)"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    for (const char* p = kPassword; *p != '\0'; ++p) {
      EXPECT_FALSE(hex_byte_in(text, static_cast<uint8_t>(*p))) << "byte " << *p << " in\n" << text;
    }
  }
}

TEST(PasswordLog, TheSearchFindsEachForm) {
  // The checks above are only worth something if they would see the forms the log used to have.
  for (const char* line : {"packet_process: temp_index(0x07), packet_length(0x0d), packet_byte(0x7e)\n",
                           "aa 55 0a 03 0d dd 05 7e 7d\n", "get mcmd 0x03 subcmd 0x0d cmd_data: 0x7b\n"}) {
    EXPECT_TRUE(hex_byte_in(line, 0x7e) || hex_byte_in(line, 0x7b)) << line;
  }
  EXPECT_FALSE(hex_byte_in("SendCtrlCommand timestart = 1007e\n", 0x7e));
}

}  // namespace
}  // namespace rm
