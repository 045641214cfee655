// The device password never reaches the log: not in the operation's own line, not in the hex dumps
// of the frame sent, and not in the dump of the reply read back.
#include <gtest/gtest.h>

#include <string>

#include "catalogue_rig.h"
#include "support/log_capture.h"

namespace rm {
namespace {

TEST(PasswordLog, NeitherSentNorReceivedPasswordIsLogged) {
  test::LogCapture capture;
  ASSERT_TRUE(capture.opened());
  {
    test::CatalogueRig<ManualClock> rig;
    // The reply to the password request: 0D DD, length 6 "s3cr3t", remark length 0.
    const test::Bytes reply = test::hex("AA 55 0B 03 0D DD 06 73 33 63 72 33 74 00");
    test::Bytes report = reply;
    unsigned sum = 0;
    for (size_t i = 2; i < reply.size(); ++i) sum += reply[i];
    report.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
    rig.transport.push_input(report);
    EXPECT_TRUE(rig.link->SetPWD("s3cr3t", ""));
  }
  const std::string text = capture.text();
  EXPECT_NE(text.find("SetPWD len(6)"), std::string::npos) << text;
  EXPECT_NE(text.find("password->len(6)"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
  EXPECT_EQ(text.find("73 33 63 72 33 74"), std::string::npos) << text;
  EXPECT_NE(text.find("0d bb ** "), std::string::npos) << text;
  EXPECT_NE(text.find("0d dd ** "), std::string::npos) << text;
}

}  // namespace
}  // namespace rm
