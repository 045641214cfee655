// The "curvecolor" attribute: ARGB entries introduced by "#".
#include <gtest/gtest.h>

#include "ui/controls/curve_colors.h"

namespace rm::ui {
namespace {

// The attribute text and the ARGB words the parse must return, in order.
struct ColorCase {
  const char* colors;
  std::vector<QRgb> expected;
};

TEST(CurveColors, ParsesEntriesAndStopsAtTheFirstBadOne) {
  // The rows cover one entry, several entries with alpha, lower case with extra spaces, empty
  // text, a bad first entry (nothing kept), a bad middle entry (only the earlier entries kept) and
  // nine hex digits (rejected, not cut short).
  const ColorCase cases[] = {
      {"#FF00C000", {0xFF00C000}},
      {"#FF00C000 #FFFF0000 #800000FF", {0xFF00C000, 0xFFFF0000, 0x800000FF}},
      {"  #ff00c000   #ffff0000 ", {0xFF00C000, 0xFFFF0000}},
      {"", {}},
      {"#zz00C000 #FFFF0000", {}},
      {"#FF00C000 #bad! #FF0000FF", {0xFF00C000}},
      {"#1FF00C000", {}},
  };
  for (const ColorCase& c : cases) {
    const std::vector<QColor> parsed = parse_curve_colors(QString::fromLatin1(c.colors));
    std::vector<QRgb> got;
    // rgba() keeps the whole ARGB word, so a difference only in alpha, such as 0x80, still fails
    // the comparison.
    for (const QColor& q : parsed) got.push_back(q.rgba());
    EXPECT_EQ(got, c.expected) << c.colors;
  }
}

TEST(CurveColors, FormatRoundTripsAndFallbackCoversMissingEntries) {
  const std::vector<QColor> colors = parse_curve_colors("#FF00C000 #80FF0000");
  EXPECT_EQ(format_curve_colors(colors), "#FF00C000 #80FF0000");
  EXPECT_EQ(curve_color_or(colors, 1, Qt::blue).rgba(), 0x80FF0000u);
  // Index 2, past the two parsed entries, and index -1 both return the fallback colour.
  EXPECT_EQ(curve_color_or(colors, 2, Qt::blue), QColor(Qt::blue));
  EXPECT_EQ(curve_color_or(colors, -1, Qt::blue), QColor(Qt::blue));
}

}  // namespace
}  // namespace rm::ui
