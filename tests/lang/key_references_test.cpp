/*
 * Table-driven checks of find_key_references: each case gives a path, a text and the keys and
 * "path:line" places expected, in order. The cases cover plain layout text, several keys on one
 * line, near misses that must not count, and comment handling in C++ (line and block comments, raw
 * strings, quote characters) and XML. The path's suffix chooses which comment syntax is stripped.
 */
#include "key_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rm::test {
namespace {

struct ReferenceCase {
  const char* path;
  const char* text;
  std::vector<std::string> keys;
  std::vector<std::string> wheres;
};

class KeyReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// Keys and places are compared as separate lists so a failure shows which of the two differs.
TEST_P(KeyReferenceTest, FindsKeysWithTheirLines) {
  const auto refs = find_key_references(GetParam().text, GetParam().path);
  std::vector<std::string> keys;
  std::vector<std::string> wheres;
  for (const auto& r : refs) {
    keys.push_back(r.key);
    wheres.push_back(r.where);
  }
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_EQ(wheres, GetParam().wheres);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyReferenceTest,
    ::testing::Values(
        ReferenceCase{"f.ui", "<string>${tips}</string>", {"tips"}, {"f.ui:1"}},
        ReferenceCase{
            "f.cpp", "a\nshow(\"${reverse phase}\", \"${off}\");\n", {"reverse phase", "off"}, {"f.cpp:2", "f.cpp:2"}},
        // A bare "${" prefix test, a format-like pattern and unterminated keys are no references.
        ReferenceCase{"f.cpp", "starts_with(\"${\"); \"${...}\" \"${ tips}\" \"${tips\"", {}, {}},
        ReferenceCase{"f.ui", "${a}${b_2}", {"a", "b_2"}, {"f.ui:1", "f.ui:1"}},
        // Examples in comments are not uses; texts in strings next to comment markers are.
        ReferenceCase{
            "f.h", "// a \"${key}\" text\n/* ${x}\n ${y} */ f(\"${z} // ${w}\");", {"z", "w"}, {"f.h:3", "f.h:3"}},
        ReferenceCase{"f.cpp",
                      "auto s = R\"(${raw} // )\"; char c = '\"'; // ${no}\ng(\"${yes}\");",
                      {"raw", "yes"},
                      {"f.cpp:1", "f.cpp:2"}},
        ReferenceCase{"f.xml", "<!-- ${example} -->\n<item text=\"${item}\"/>", {"item"}, {"f.xml:2"}}));

}  // namespace
}  // namespace rm::test
