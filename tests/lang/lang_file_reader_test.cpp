/*
 * Tests parse_lang_file on one well-formed file and a table of malformed ones. The good file
 * checks the root's name, each entry's key, its text with named and numeric entities decoded to
 * UTF-8, and the line the entry starts on. Each bad case names its fault and gives a fragment of
 * the expected message, so a file rejected for some other reason still fails the test. wrap puts a
 * body inside a valid declaration and root.
 */
#include "lang_file_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace rm::test {
namespace {

// Declares UTF-8, so the encoding check passes.
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(LangFileReader, ReadsEntriesWithDecodedTextsAndLines) {
  const std::string content = std::string(kHead) +
                              "<!-- texts -->\n"
                              "<language name=\"ru\">\n"
                              "  <text key=\"tips\">Сообщение</text>\n"
                              "  <!-- a comment between entries -->\n"
                              "  <text key='reverse phase'>A &amp; B &lt;%d&gt; &#x4E2D;&#25991; &quot;q&quot;</text>\n"
                              "</language>\n";
  const LangParseResult r = parse_lang_file(content);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.file.language, "ru");
  ASSERT_EQ(r.file.entries.size(), 2u);
  EXPECT_EQ(r.file.entries[0].key, "tips");
  EXPECT_EQ(r.file.entries[0].text, "Сообщение");
  EXPECT_EQ(r.file.entries[0].line, 4);
  EXPECT_EQ(r.file.entries[1].key, "reverse phase");
  // &#x4E2D; is hexadecimal and &#25991; decimal: 25991 = 0x6587, both encoded as three-byte
  // UTF-8.
  EXPECT_EQ(r.file.entries[1].text, "A & B <%d> 中文 \"q\"");
  EXPECT_EQ(r.file.entries[1].line, 6);
}

struct BadFile {
  const char* what;
  std::string content;
  const char* error_part;  // a piece of the expected message, so the right fault is reported
};

class LangFileReaderRejects : public ::testing::TestWithParam<BadFile> {};

TEST_P(LangFileReaderRejects, MalformedFile) {
  const LangParseResult r = parse_lang_file(GetParam().content);
  EXPECT_FALSE(r.ok);
  // Matching a fragment of the message checks that the right fault was reported, not just that
  // some fault was.
  EXPECT_NE(r.error.find(GetParam().error_part), std::string::npos) << r.error;
}

std::string wrap(const std::string& body) {
  return std::string(kHead) + "<language name=\"en\">\n" + body + "\n</language>\n";
}

// A raw '<' inside text is reported by the end-tag check, because the content ends at that '<' and
// what follows is not "</text>". The truncated UTF-8 sequence after the root is caught by the
// up-front byte check before any parsing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LangFileReaderRejects,
    ::testing::Values(
        BadFile{"no root", std::string(kHead), "expected \"<language\""},
        BadFile{"missing end of root", std::string(kHead) + "<language name=\"en\">\n<text key=\"a\">A</text>\n",
                "missing </language>"},
        BadFile{"root without name", std::string(kHead) + "<language>\n</language>\n", "needs the attribute"},
        BadFile{"bare ampersand", wrap("<text key=\"a\">Save & exit</text>"), "&amp;"},
        BadFile{"unknown entity", wrap("<text key=\"a\">&nbsp;</text>"), "unknown entity"},
        BadFile{"raw less-than", wrap("<text key=\"a\">a <b</text>"), "then </text>"},
        BadFile{"nested element", wrap("<text key=\"a\"><b>A</b></text>"), "then </text>"},
        BadFile{"unclosed text", wrap("<text key=\"a\">A</txt>"), "then </text>"},
        BadFile{"duplicate key", wrap("<text key=\"a\">A</text>\n<text key=\"a\">B</text>"), "defined twice"},
        BadFile{"empty key", wrap("<text key=\"\">A</text>"), "empty key"},
        BadFile{"empty text", wrap("<text key=\"a\"></text>"), "has no text"},
        BadFile{"wrong attribute", wrap("<text id=\"a\">A</text>"), "unexpected attribute"},
        BadFile{"unquoted attribute", wrap("<text key=a>A</text>"), "must be quoted"},
        BadFile{"other element in root", wrap("<string key=\"a\">A</string>"), "only <text> entries"},
        BadFile{"content after root", wrap("<text key=\"a\">A</text>") + "<text key=\"b\">B</text>\n",
                "content after </language>"},
        BadFile{"double dash in comment", wrap("<!-- a -- b -->"), "inside a comment"},
        BadFile{"unterminated comment", wrap("<!-- a"), "unterminated comment"},
        BadFile{"invalid UTF-8", wrap("<text key=\"a\">\xC3\x28</text>"), "invalid UTF-8"},
        BadFile{"truncated UTF-8 at the end", wrap("<text key=\"a\">A</text>") + "\xE4\xB8", "invalid UTF-8"},
        BadFile{"other encoding declared",
                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<language name=\"cn_zh\">\n</language>\n",
                "declared UTF-8"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      // Test names may hold only letters, digits and '_', so every other character of the
      // description becomes '_'.
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace rm::test
