// The circular progress indicator: its value is a percentage and the arc follows it.
#include <gtest/gtest.h>

#include "render_util.h"
#include "ui/controls/circle_progress.h"

namespace rm::ui {
namespace {

// One row per input: the value given to setValue, the value expected back, and the percentage text
// the control should show.
struct ClampCase {
  int given;
  int value;
  const char* text;
};

TEST(CircleProgress, ValueIsClampedToZeroToHundred) {
  // INT_MIN and INT_MAX check that the clamp holds at the very ends of int, not only just outside
  // 0 to 100.
  const ClampCase cases[] = {{-5, 0, "0%"},      {0, 0, "0%"},       {42, 42, "42%"},       {100, 100, "100%"},
                             {150, 100, "100%"}, {INT_MIN, 0, "0%"}, {INT_MAX, 100, "100%"}};
  for (const ClampCase& c : cases) {
    CircleProgress p;
    p.setValue(c.given);
    EXPECT_EQ(p.value(), c.value) << c.given;
    EXPECT_EQ(p.valueText(), QString::fromLatin1(c.text)) << c.given;
    // The span is in Qt's sixteenths of a degree and negative for clockwise; for 42 it is
    // -42*5760/100 = -241920/100 = -2419, since integer division truncates.
    EXPECT_EQ(p.spanAngle(), -c.value * 360 * 16 / 100) << c.given;
  }
  // Setting the value through the Qt property system must pass the same clamp as setValue, so 250
  // reads back as 100.
  CircleProgress via_property;
  via_property.setProperty("value", 250);
  EXPECT_EQ(via_property.value(), 100);
}

TEST(CircleProgress, ArcCoversTheRingClockwiseFromTwelve) {
  CircleProgress p;
  p.resize(100, 100);
  p.setTextVisible(false);
  p.setValue(50);
  const QImage img = test::render(p);
  // The ring's middle runs at radius 45 (ring width 10); at 50 % the right half is the bar.
  const QPoint right(95, 50);
  // The point at x 5 lies on the other half of the ring, which at 50 % should show only the track
  // colour.
  const QPoint left(5, 50);
  EXPECT_LE(test::nearest_color_distance(img, test::around(right, 1), p.barColor()), 30);
  EXPECT_LE(test::nearest_color_distance(img, test::around(left, 1), p.trackColor()), 30);
  // Being more than 60 from the bar colour on the left shows that the bar stopped at half the
  // ring.
  EXPECT_GT(test::nearest_color_distance(img, test::around(left, 1), p.barColor()), 60);
}

TEST(CircleProgress, BusyModeTurnsAQuarterArcOneStepPerTick) {
  CircleProgress p;
  p.setValue(30);
  p.setProperty("busy", true);
  // Busy mode ignores the value 30 and shows a quarter ring starting at twelve o'clock, which is
  // 90 degrees in Qt's angle convention.
  EXPECT_EQ(p.spanAngle(), -90 * 16);
  EXPECT_EQ(p.startAngle(), 90 * 16);
  // This many steps make one full turn, so the loop checks every position of the busy arc.
  const int steps = 360 / CircleProgress::kBusyStepDegrees;
  for (int i = 1; i <= steps; ++i) {
    p.advance();
    // The modulo folds a full turn back to 0, so when the step divides 360 the last step expects
    // 90*16 again.
    EXPECT_EQ(p.startAngle(), (90 - (i * CircleProgress::kBusyStepDegrees) % 360) * 16) << i;
  }
  p.setBusy(false);
  EXPECT_EQ(p.spanAngle(), -30 * 360 * 16 / 100) << "the value is kept through busy mode";
}

}  // namespace
}  // namespace rm::ui
