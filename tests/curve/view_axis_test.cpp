/*
 * Checks the plot axis helpers: the group delay axis picks its top from the largest value, values
 * map linearly to pixel rows between the area's top (20) and bottom (220), and a phase curve
 * splits into separate runs where it jumps across its wrap. Only frequencies inside the plotted
 * range count toward runs and toward the largest value.
 */
#include "curve/view_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rm {
namespace {

const PlotArea kArea{10, 580, 20, 100, 220};

TEST(ViewAxis, GroupDelayTopIsTheNextRoundFigure) {
  const struct {
    double maxMs, top;
  } cases[] = {{-1.0, 1.0}, {0.3, 1.0},   {1.0, 1.0},   {1.2, 2.0},
               {4.9, 5.0},  {14.6, 20.0}, {60.0, 50.0}, {std::numeric_limits<double>::quiet_NaN(), 50.0}};
  // The top rounds up through 1, 2, 5, 20 and is capped at 50, so 60 and NaN both give 50 and a
  // negative maximum gives 1; the bottom is always a quarter of the top below zero.
  for (const auto& c : cases) { EXPECT_EQ(GroupDelayAxis(c.maxMs), (ValueAxis{c.top, -c.top / 4.0})) << c.maxMs; }
}

TEST(ViewAxis, ValuesMapLinearlyFromTopToBottom) {
  EXPECT_EQ(ValueToY(kArea, kPhaseAxis, 12.0), 20);
  EXPECT_EQ(ValueToY(kArea, kPhaseAxis, -12.0), 220);
  EXPECT_EQ(ValueToY(kArea, kPhaseAxis, 0.0), 120);
  // With top 10 and bottom -2.5 the span is 12.5, so 5 lies 5/12.5 of 200 pixels, 80, below the
  // top row.
  EXPECT_EQ(ValueToY(kArea, {10.0, -2.5}, 5.0), 20 + 80);
  // NaN maps to the bottom row, while a huge value is clamped to -1000000 instead of overflowing.
  EXPECT_EQ(ValueToY(kArea, kPhaseAxis, std::numeric_limits<double>::quiet_NaN()), 220);
  EXPECT_EQ(ValueToY(kArea, kPhaseAxis, 1e300), -1000000);
}

TEST(ViewAxis, APhaseCurveBreaksAtItsWrapsAndOnlyPlottedFrequenciesCount) {
  const std::vector<double> freq = {10.0, 100.0, 200.0, 400.0, 800.0, 30000.0};
  const std::vector<double> phase = {0.0, 10.0, 11.5, -11.5, -10.0, 0.0};
  // The jump from 11.5 to -11.5 is 23 units, past the threshold of 12, so the curve breaks there;
  // 10 Hz and 30 kHz are outside the plot, leaving two runs of two points. A threshold of 0 gives
  // a single run.
  const auto runs = ValueCurveRuns(kArea, kPhaseAxis, freq, phase, 12.0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].size(), 2u);
  EXPECT_EQ(runs[1].size(), 2u);
  EXPECT_EQ(runs[0][0].x, FrequencyToX(kArea, 100.0));
  EXPECT_EQ(ValueCurveRuns(kArea, kPhaseAxis, freq, phase, 0.0).size(), 1u);
  EXPECT_EQ(LargestPlottedValue(freq, phase), 11.5);
}

}  // namespace
}  // namespace rm
