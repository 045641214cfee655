// The display-scale choice from the monitor list, and its log lines.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/log.h"
#include "ui/display_scale.h"

namespace rm::ui {
namespace {

// One row of the choice table: a label that is also the printed test name, the primary screen
// rectangle, the monitor list, and the DPI the choice must give.
struct ScaleCase {
  const char* what;
  ScreenRect primary;
  std::vector<ScreenRect> monitors;
  int dpi;
};

// Reading the third and fourth fields as width and height against 1280 x 720, the expected DPIs
// match the largest step not above the smaller of the two ratios. For example, 1600 x 900 gives
// 1.25 and 1.25, so 120. A 2560 x 800 screen gives 2.0 and about 1.11, so 96. A 1280 x 700 screen
// is below 1.0 in height, so it gets the bottom step of 77. In the monitor-origin row, 77 is the
// same result as the lone 1280 x 700 primary, not the 3840 x 2160 entry.
const ScaleCase kCases[] = {
    {"full HD: ratio 1.5 is not below 1.5", {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}, 144},
    {"laptop 1366x768", {0, 0, 1366, 768}, {{0, 0, 1366, 768}}, 96},
    {"short screen 1280x700", {0, 0, 1280, 700}, {{0, 0, 1280, 700}}, 77},
    {"exactly 1280x720", {0, 0, 1280, 720}, {}, 96},
    {"1600x900 gives 125 %", {0, 0, 1600, 900}, {}, 120},
    {"2560x1440 gives 200 %", {0, 0, 2560, 1440}, {}, 192},
    {"4K gives 300 %", {0, 0, 3840, 2160}, {}, 288},
    {"height limits a wide screen", {0, 0, 2560, 800}, {}, 96},
    {"widest monitor wins", {0, 0, 1366, 768}, {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}}, 144},
    {"first of equal widths wins", {0, 0, 1920, 700}, {{0, 0, 1920, 700}, {1920, 0, 1920, 1080}}, 77},
    {"monitor at origin is the primary", {0, 0, 1280, 700}, {{0, 0, 3840, 2160}}, 77},
    {"monitor left of primary counts", {0, 0, 1280, 720}, {{-2560, 0, 2560, 1440}}, 192},
};

// PrintTo sits in the same namespace as ScaleCase, so gtest finds it and prints the label instead
// of the struct's raw bytes.
class DisplayScaleChoice : public ::testing::TestWithParam<ScaleCase> {};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

TEST_P(DisplayScaleChoice, GivesTheTableDpi) {
  const ScaleCase& c = GetParam();
  // The log test below shows that the third rectangle is written out as m_VirtualScreen; every
  // table row passes an empty one.
  EXPECT_EQ(choose_dpi(c.primary, c.monitors, ScreenRect{0, 0, 0, 0}), c.dpi) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayScaleChoice, ::testing::ValuesIn(kCases));

// log_open gets a directory holding an empty savelog.ini, and the test then reads save.log from
// that same directory. Timestamps are switched off so each expected line can be matched exactly up
// to its newline, and they are switched back on after close.
TEST(DisplayScaleLog, WritesScreensSizeAndDpi) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile marker(dir.filePath("savelog.ini"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  ASSERT_TRUE(log_open(dir.path().toStdString()));
  log_set_timestamp(false);
  // The second monitor, 1920 x 1080 at y = -100, is the widest, so it gives the logged screen size
  // and a DPI of 144 (ratio 1.5). The virtual rectangle spans 1366 + 1920 = 3286 pixels.
  choose_dpi({0, 0, 1366, 768}, {{0, 0, 1366, 768}, {1366, -100, 1920, 1080}}, {0, -100, 3286, 1080});
  log_close();
  log_set_timestamp(true);
  QFile log(dir.filePath("save.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("m_MainScreen (0,0,1366,768)\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("m_VirtualScreen (0,-100,3286,1080)\n"));
  EXPECT_TRUE(text.contains("screen size 1920 x 1080\n"));
  EXPECT_TRUE(text.contains("DPI 144\n"));
}

// Each DPI step must convert to its percent and back, so 144 and 150 map onto each other in both
// directions.
TEST(DisplayScaleConversions, PercentAndDpiMatchTheImageVariants) {
  struct Pair {
    int dpi;
    int percent;
  };
  for (const Pair& p : {Pair{77, 80}, Pair{96, 100}, Pair{120, 125}, Pair{144, 150}, Pair{192, 200}, Pair{288, 300}}) {
    EXPECT_EQ(dpi_to_percent(p.dpi), p.percent);
    EXPECT_EQ(percent_to_dpi(p.percent), p.dpi);
  }
  // Percents outside 50..400 must give the same DPI as the nearest end of that range.
  EXPECT_EQ(percent_to_dpi(1), percent_to_dpi(50));
  EXPECT_EQ(percent_to_dpi(10000), percent_to_dpi(400));
}

TEST(DisplayScaleFit, StepsDownUntilTheWindowFitsTheArea) {
  const struct {
    int dpi, area_w, area_h, expected;
  } cases[] = {
      {144, 1920, 1040, 144},  // 1845 x 975 fits
      {144, 1845, 975, 144},   // exactly
      {144, 1844, 1040, 120},  // one pixel too narrow: 1538 x 813 at 120
      {144, 1920, 974, 120},   // one pixel too low
      {192, 1920, 1080, 144},  // 2460 x 1300 does not fit, 1845 x 975 does
      {120, 1200, 700, 77},    // not even 100 %: 987 x 521 at 77
      {96, 800, 400, 77},      // nothing fits: the smallest step
      {144, 0, 0, 144},        // no area known: unchanged
  };
  // 1230 x 650 is the window size at 100 %. Each step multiplies it by dpi/96 and rounds, so at
  // 144 it is 1845 x 975, and at 77 it is 986.6 x 521.4, which rounds to 987 x 521. The chosen
  // step is the largest one, no higher than the starting DPI, whose size fits the area. A 0 x 0
  // area leaves the DPI as it was.
  for (const auto& c : cases) {
    EXPECT_EQ(fit_dpi(c.dpi, 1230, 650, c.area_w, c.area_h), c.expected)
        << c.dpi << " in " << c.area_w << "x" << c.area_h;
  }
}

TEST(DisplayScaleConversions, ScaledPixelsFollowTheDpi) {
  // set_dpi changes the scale for every later call of scaled(). At 144, 1230 * 144 / 96 = 1845.
  set_dpi(144);
  EXPECT_EQ(scaled(1230), 1845);
  EXPECT_EQ(scaled(650), 975);
  // The test ends back at 96, so any later test starts from a factor of 1.0.
  set_dpi(96);
  EXPECT_EQ(scaled(1230), 1230);
  EXPECT_DOUBLE_EQ(scale(), 1.0);
}

}  // namespace
}  // namespace rm::ui

// One style-sheet case: the name becomes the test name through the lambda in the instantiation,
// then the input sheet, the factor, and the exact expected output.
struct SheetCase {
  const char* name;
  const char* sheet;
  double factor;
  const char* expected;
};

class StyleSheetScale : public ::testing::TestWithParam<SheetCase> {};

// Only numbers followed by px change. In the cases, 10px * 0.8 gives 8px, -5px * 2 gives -10px,
// and 1.5px rounds to 2px. 0px stays 0, and a 1px length scaled to 0.4 stays 1px rather than
// vanishing. Percents, keywords and hex colours are left as they are.
TEST_P(StyleSheetScale, ScalesEveryPixelLength) {
  const SheetCase& c = GetParam();
  EXPECT_EQ(rm::ui::scale_style_sheet(QString::fromLatin1(c.sheet), c.factor).toStdString(), c.expected);
}

const SheetCase kSheetCases[] = {
    {"unchanged_at_100", "QPushButton { padding: 2px 8px; }", 1.0, "QPushButton { padding: 2px 8px; }"},
    {"shrunk_at_80", "QPushButton { padding: 2px 10px; border: 1px solid #333; }", 0.8,
     "QPushButton { padding: 2px 8px; border: 1px solid #333; }"},
    {"grown_at_200", "QSlider::handle { width: 14px; margin: -5px 0; }", 2.0,
     "QSlider::handle { width: 28px; margin: -10px 0; }"},
    {"fraction_and_zero", "a { border: 0px; padding: 1.5px; }", 1.0, "a { border: 0px; padding: 2px; }"},
    {"hairline_kept", "a { border: 1px; }", 0.4, "a { border: 1px; }"},
    {"other_units_untouched", "a { width: 50%; font-weight: bold; color: #123456; }", 2.0,
     "a { width: 50%; font-weight: bold; color: #123456; }"},
};

INSTANTIATE_TEST_SUITE_P(Sheets, StyleSheetScale, ::testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return std::string(info.param.name); });
