// Base64 as the whole-configuration file carries scene names.
#include "preset/base64.h"

#include <gtest/gtest.h>

namespace rm {
namespace {

// Each pair holds raw bytes and their text, and the test checks both directions. The cases cover
// zero, one and two padding characters, bytes above 0x7F, and NUL bytes, which std::string keeps.
TEST(Base64, EncodesWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFF\xFE", "//4="}, {std::string(3, '\0'), "AAAA"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes) << text;
  }
}

TEST(Base64, RefusesMalformedText) {
  // Each text must give nullopt rather than partial bytes. The cases are a wrong padding count,
  // data after padding, padding twice, a character outside the alphabet, padding alone and a
  // leading space.
  for (const char* text : {"Zg=", "Z===", "Zg=a", "Zg==Zg==", "Zm9!", "Zm9v====", "====", " Zm9"}) {
    EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace rm
