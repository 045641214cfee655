// Scene names between UTF-8 and the amplifier's 16 GBK bytes.
#include "model/units/scene_name_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace rm {
namespace {

TEST(SceneNameCodec, ChineseNameHasFixedGbkBytesAndReadsBack) {
  const EncodedSceneName name = EncodeSceneName("客厅 A");
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(name.bytes, std::string("\xBF\xCD\xCC\xFC\x20\x41"));
  EXPECT_FALSE(name.cut);
  EXPECT_EQ(DecodeSceneName(name.bytes), "客厅 A");
  // The euro sign is code page 936's byte 0x80, as on the amplifier's home systems.
  EXPECT_EQ(EncodeSceneName("€").bytes, "\x80");
}

TEST(SceneNameCodec, LongNamesAreCutBetweenWholeCharacters) {
  struct Case {
    const char* utf8;
    const char* expected;
    bool cut;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", false},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP", true},
      {"一二三四五六七八", "一二三四五六七八", false},  // 16 bytes exactly
      {"一二三四五六七八九", "一二三四五六七八", true},
      // One byte is left over before the eighth character, which does not fit whole.
      {"A一二三四五六七八", "A一二三四五六七", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const EncodedSceneName name = EncodeSceneName(c.utf8);
    ASSERT_TRUE(name.ok());
    EXPECT_LE(name.bytes.size(), kSceneNameFieldBytes);
    EXPECT_EQ(DecodeSceneName(name.bytes), c.expected);
    EXPECT_EQ(name.cut, c.cut);
  }
}

TEST(SceneNameCodec, NamesThatCannotBeStoredAreRefused) {
  const std::string cases[] = {
      "\xF0\x9F\x98\x80",                   // an emoji: not in GBK
      "ok\xC3",                             // UTF-8 cut in the middle of a character
      "\xFF\xFE",                           // not UTF-8
      std::string("a\0b", 3),               // a zero would end the name early
      "ABCDEFGHIJKLMNOPQ\xF0\x9F\x98\x80",  // not storable even past the cut
  };
  for (const std::string& c : cases) {
    const EncodedSceneName name = EncodeSceneName(c);
    EXPECT_EQ(name.error, SceneNameError::NotEncodable) << c;
    EXPECT_TRUE(name.bytes.empty());
  }
  EXPECT_TRUE(EncodeSceneName("").ok());
}

TEST(SceneNameCodec, DecodingStopsAtZeroAndMarksBadBytes) {
  struct Case {
    std::string bytes;
    const char* expected;
  };
  const Case cases[] = {
      {std::string("\xBF\xCD\0\xCC\xFC", 5), "客"},
      {"\xBF\xCD\xCC", "客"},  // a lead byte cut off from its partner at the end
      {"A\xFF"
       "B",
       "A\xEF\xBF\xBD"
       "B"},                                        // 0xFF is no GBK byte
      {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},  // the field holds 16 bytes
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSceneName(c.bytes), c.expected);
}

}  // namespace
}  // namespace rm
