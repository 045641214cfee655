// Text from outside shown safely: every control character and every byte that is not UTF-8 comes
// out as an escape, everything printable (any script) comes out as it was.
#include <gtest/gtest.h>

#include "base/printable_text.h"

namespace rm {
namespace {

TEST(PrintableText, ControlsAndBrokenBytesAreEscapedPrintableTextIsKept) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "Road trip 2", "Road trip 2"},
      {"Chinese and Cyrillic", "\xe5\x9c\xba\xe6\x99\xaf \xd1\x8f", "\xe5\x9c\xba\xe6\x99\xaf \xd1\x8f"},
      {"a colour escape", "\x1b[31mRed\x1b[0m", "\\e[31mRed\\e[0m"},
      {"bell, tab, line breaks", "a\x07\tb\r\nc", "a\\x07\\tb\\r\\nc"},
      {"DEL and NUL", std::string("x\x7f\0y", 4), "x\\x7F\\x00y"},
      {"C1 CSI as UTF-8",
       "\xc2\x9b"
       "2J",
       "\\u009B2J"},
      {"8-bit CSI byte",
       "\x9b"
       "2J",
       "\\x9B2J"},
      {"truncated sequence", "ab\xe5\x9c", "ab\\xE5\\x9C"},
      {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"backslash kept", "C:\\scenes\\a.spf", "C:\\scenes\\a.spf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintableText(c.in), c.out);
  }
}

}  // namespace
}  // namespace rm
