/*
 * Runs scan_placeholders over a table of texts and checks the ok flag. For texts that should scan,
 * it also checks the exact list of conversions, in order.
 */
#include "printf_placeholders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rm::test {
namespace {

// placeholders is compared only when ok is true, so the failing rows leave it empty.
struct PlaceholderCase {
  const char* text;
  bool ok;
  std::vector<std::string> placeholders;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to show a case as its quoted
// text in test output.
void PrintTo(const PlaceholderCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PlaceholderScanTest : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(PlaceholderScanTest, FindsConversionsInOrder) {
  const PlaceholderScan scan = scan_placeholders(GetParam().text);
  EXPECT_EQ(scan.ok, GetParam().ok) << GetParam().text << ": " << scan.error;
  if (GetParam().ok) { EXPECT_EQ(scan.placeholders, GetParam().placeholders) << GetParam().text; }
}

// Covers "%%" next to a conversion, flags with width and precision ("%02d", "%-5.3f"), and one-
// and two-letter length modifiers. It also covers four failing forms: a trailing '%', a '%' before
// a character that is not a conversion, "%n", and a specification cut off by the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderScanTest,
    ::testing::Values(PlaceholderCase{"Notice", true, {}}, PlaceholderCase{"Upgrading… %d%%", true, {"%d"}},
                      PlaceholderCase{"firmware (v%d.%d) older than (v%d.%d)", true, {"%d", "%d", "%d", "%d"}},
                      PlaceholderCase{"Load scene %d “%s”?", true, {"%d", "%s"}},
                      PlaceholderCase{"%ls in %.1f dB and %-5.3f ms", true, {"%ls", "%.1f", "%-5.3f"}},
                      PlaceholderCase{"%02d:%02d", true, {"%02d", "%02d"}},
                      PlaceholderCase{"0x%08x %lld %zu %hhd", true, {"%08x", "%lld", "%zu", "%hhd"}},
                      PlaceholderCase{"100%", false, {}}, PlaceholderCase{"50% y", false, {}},
                      PlaceholderCase{"count %n", false, {}}, PlaceholderCase{"ends in %5", false, {}}));

}  // namespace
}  // namespace rm::test
