#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/plot_mapping.h"

namespace rm {
namespace {

// A plot 600 wide from x = 40, top 10, bottom 310, 0 dB line 12/30 of the way down.
constexpr PlotArea kArea{40, 600, 10, 130, 310};

struct FreqCase {
  double freq;
  int x;
};

void PrintTo(const FreqCase& c, std::ostream* os) { *os << c.freq << " Hz"; }

class FrequencyAxis : public ::testing::TestWithParam<FreqCase> {};

TEST_P(FrequencyAxis, MapsTheEdgesAndTruncates) {
  EXPECT_EQ(FrequencyToX(kArea, GetParam().freq), GetParam().x) << GetParam().freq;
}

INSTANTIATE_TEST_SUITE_P(Plot, FrequencyAxis,
                         ::testing::Values(FreqCase{20.0, 40}, FreqCase{20000.0, 640}, FreqCase{200.0, 240},
                                           FreqCase{2000.0, 440}, FreqCase{10.0, 40 - 60}, FreqCase{0.0, -1000000},
                                           FreqCase{-5.0, -1000000}));

TEST(FrequencyAxis, XToFrequencyInvertsAtTheEdgesAndDecades) {
  EXPECT_EQ(XToFrequency(kArea, 40), 20);
  EXPECT_EQ(XToFrequency(kArea, 640), 20000);
  EXPECT_EQ(XToFrequency(kArea, 240), 200);
  EXPECT_EQ(XToFrequency(kArea, 440), 2000);
  // Above 200 Hz a pixel spans more than 1 Hz: every pixel maps to a whole frequency that maps
  // back to the same pixel or its neighbour (rounding, then truncation).
  for (int x = 240; x <= 640; ++x) {
    const int back = FrequencyToX(kArea, XToFrequency(kArea, x));
    EXPECT_LE(std::abs(back - x), 1) << x;
  }
  EXPECT_EQ(XToFrequency(PlotArea{0, 0, 0, 0, 0}, 5), 20);  // an empty plot does not divide by 0
}

struct LevelCase {
  double db;
  int y;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.db << " dB"; }

class LevelAxis : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelAxis, MapsPlus12ToTheTopAndMinus18ToTheBottom) {
  EXPECT_EQ(DbToY(kArea, GetParam().db), GetParam().y) << GetParam().db;
}

INSTANTIATE_TEST_SUITE_P(Plot, LevelAxis,
                         ::testing::Values(LevelCase{12.0, 10}, LevelCase{-18.0, 310}, LevelCase{0.0, 130},
                                           LevelCase{6.0, 70}, LevelCase{-9.0, 220}, LevelCase{24.0, -110},
                                           LevelCase{-36.0, 490}, LevelCase{-400.0, 130 + 4000}, LevelCase{0.05, 129},
                                           LevelCase{-0.05, 130}));

TEST(LevelAxis, YToDbAtTheEdgesAndTheLine) {
  EXPECT_DOUBLE_EQ(YToDb(kArea, 10), 12.0);
  EXPECT_DOUBLE_EQ(YToDb(kArea, 310), -18.0);
  EXPECT_DOUBLE_EQ(YToDb(kArea, 130), 0.0);
  EXPECT_DOUBLE_EQ(YToDb(kArea, 70), 6.0);
  EXPECT_DOUBLE_EQ(YToDb(kArea, 220), -9.0);
  EXPECT_DOUBLE_EQ(YToDb(PlotArea{0, 10, 5, 5, 5}, 3), 0.0);  // a flat plot does not divide by 0
}

TEST(CurvePoints, StandardGridGives386PointsAndA385PointBezierPath) {
  const CurveGrid grid;
  std::vector<double> mag(grid.size(), 0.0), phase(grid.size(), 0.0);
  const std::vector<CurvePoint> pts = ComputeCurvePoints(kArea, grid.Frequencies(), mag, phase);
  ASSERT_EQ(pts.size(), 386u);
  EXPECT_EQ(BezierInput(pts).size(), 385u);
  EXPECT_EQ(BezierInput(pts).size() % 3, 1u);
  for (const CurvePoint& p : pts) {
    EXPECT_EQ(p.yMagnitude, 130);
    EXPECT_EQ(p.yPhase, 130);
  }
  // Walked from the highest frequency: the first point is the last in-range sample, unchanged.
  size_t lastInRange = 0;
  for (size_t k = 0; k < grid.size(); ++k) {
    if (grid.Frequencies()[k] <= 20100.0) lastInRange = k;
  }
  EXPECT_EQ(pts.front().x, FrequencyToX(kArea, grid.Frequencies()[lastInRange]));
  // Frequencies between 10 and 20 Hz lie left of the plot and repeat the previous point.
  EXPECT_EQ(pts.back(), pts[pts.size() - 2]);
  for (size_t i = 1; i < pts.size(); ++i) EXPECT_LE(pts[i].x, pts[i - 1].x);
}

TEST(CurvePoints, LaterPointsAreTheMeanWithThePreviousPoint) {
  // Three samples in range: 1000 Hz (+6 dB), 100 Hz (-9 dB), 50 Hz (0 dB), plus one out of range.
  const std::vector<double> freq = {50.0, 100.0, 1000.0, 30000.0};
  const std::vector<double> mag = {0.0, -9.0, 6.0, 50.0};
  const std::vector<double> phase = {12.0, -12.0, 0.0, 3.0};
  const std::vector<CurvePoint> pts = ComputeCurvePoints(kArea, freq, mag, phase);
  ASSERT_EQ(pts.size(), 3u);
  const CurvePoint first{FrequencyToX(kArea, 1000.0), 70, 130};
  EXPECT_EQ(pts[0], first);
  const CurvePoint second{static_cast<int>(std::lround((FrequencyToX(kArea, 100.0) + first.x) / 2.0)),
                          static_cast<int>(std::lround((220 + 70) / 2.0)),
                          static_cast<int>(std::lround((DbToY(kArea, -12.0) + 130) / 2.0))};
  EXPECT_EQ(pts[1], second);
  const CurvePoint third{static_cast<int>(std::lround((FrequencyToX(kArea, 50.0) + second.x) / 2.0)),
                         static_cast<int>(std::lround((130 + second.yMagnitude) / 2.0)),
                         static_cast<int>(std::lround((DbToY(kArea, 12.0) + second.yPhase) / 2.0))};
  EXPECT_EQ(pts[2], third);
}

TEST(CurvePoints, BezierInputOfShortListsIsEmptyOrOfForm3kPlus1) {
  std::vector<CurvePoint> pts(1);
  EXPECT_TRUE(BezierInput(pts).empty());
  for (size_t n = 2; n < 12; ++n) {
    pts.assign(n, CurvePoint{});
    const size_t got = BezierInput(pts).size();
    EXPECT_EQ(got % 3, 1u) << n;
    EXPECT_LE(got, n - 1) << n;
    EXPECT_GT(got + 3, n - 1) << n;
  }
}

}  // namespace
}  // namespace rm
