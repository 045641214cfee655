/*
 * Checks the response building blocks: the frequency grid, the -400 dB floor on a single section,
 * and refusal of too-short grids and outputs. It also checks how the grid's half-rate entry sets
 * the angular frequency, and how phase wraps into display units. Each test drives one function
 * directly, mostly with three-entry grids whose middle entry is the half rate.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "curve/band_design.h"
#include "curve/frequency_grid.h"
#include "curve/response.h"

namespace rm {
namespace {

TEST(FrequencyGrid, RunsLogarithmicallyToHalfTheRateThenHoldsTheRate) {
  std::vector<double> g(512);
  ASSERT_TRUE(ComputeFrequencyGrid(48000.0, g));
  // The grid is geometric with g[k] = 24000^((k + 1)/511), so g[510] is the half rate and g[0] =
  // exp(ln 24000 / 511) ≈ 1.0199 Hz.
  EXPECT_NEAR(g[0], std::pow(24000.0, 1.0 / 511.0), 1e-12);
  EXPECT_NEAR(g[0], 1.0199, 1e-4);
  EXPECT_NEAR(g[510], 24000.0, 1e-9);
  EXPECT_EQ(g[511], 48000.0);
  for (size_t k = 1; k < 511; ++k) EXPECT_NEAR(g[k] / g[k - 1], g[1] / g[0], 1e-12);
  int inPlot = 0;
  for (double f : g) inPlot += (f >= 10.0 && f <= 20100.0) ? 1 : 0;
  // With a step of ln(24000)/511 ≈ 0.01974, indices 116 to 501 fall within 10 to 20100 Hz, giving
  // the 386 plot points.
  EXPECT_EQ(inPlot, 386);
}

TEST(FrequencyGrid, RefusesFewerThanTwoPoints) {
  std::array<double, 1> one = {7.0};
  EXPECT_FALSE(ComputeFrequencyGrid(48000.0, one));
  // A refused call leaves the array as it was.
  EXPECT_EQ(one[0], 7.0);
  std::array<double, 2> two{};
  EXPECT_TRUE(ComputeFrequencyGrid(44100.0, two));
  // With two points, the geometric part is just the half rate.
  EXPECT_NEAR(two[0], 22050.0, 1e-9);
  EXPECT_EQ(two[1], 44100.0);
}

struct FloorCase {
  double power;  // |H|^2 of a constant section
  bool floored;
};

void PrintTo(const FloorCase& c, std::ostream* os) { *os << "power " << c.power; }

class Floor : public ::testing::TestWithParam<FloorCase> {};

TEST_P(Floor, PowerAtOrBelowOneInAHundredMillionReadsMinus400AndNoPhase) {
  const FloorCase& c = GetParam();
  // b0 = -sqrt(p): a constant section of power p and phase pi.
  Biquad f;
  // A constant section: |H|^2 equals the power at every frequency and the phase is pi, which tells
  // a floored reading (phase 0) apart from a real one.
  f.b = {-std::sqrt(c.power), 0.0, 0.0};
  f.a = {1.0, 0.0, 0.0};
  const std::array<double, 3> grid = {100.0, 24000.0, 48000.0};
  std::array<double, 3> db{}, phase{};
  ASSERT_TRUE(EvaluateResponse(f, grid, db, phase));
  if (c.floored) {
    EXPECT_EQ(db[0], -400.0);
    EXPECT_EQ(phase[0], 0.0);
  } else {
    EXPECT_NEAR(db[0], 10.0 * std::log10(c.power), 1e-9);
    // Uses abs because atan2 of a negative real can come back as +pi or -pi, depending on the sign
    // of zero.
    EXPECT_NEAR(std::abs(phase[0]), std::numbers::pi, 1e-12);
  }
}

// These cases put the floor threshold between 1e-9 and 1.1e-8; zero power must floor rather than
// take the log of zero.
INSTANTIATE_TEST_SUITE_P(Response, Floor,
                         ::testing::Values(FloorCase{1e-9, true}, FloorCase{1e-12, true}, FloorCase{0.0, true},
                                           FloorCase{1.1e-8, false}, FloorCase{1e-7, false}, FloorCase{1.0, false}));

TEST(Response, RefusesShortOutputsOrGrids) {
  const Biquad f;
  std::array<double, 3> grid = {1.0, 2.0, 4.0};
  std::array<double, 2> shortOut{};
  std::array<double, 3> out{}, out2{};
  EXPECT_FALSE(EvaluateResponse(f, grid, shortOut, out));
  // A one-entry grid is refused just like a short output.
  EXPECT_FALSE(EvaluateResponse(f, std::span<const double>(grid).first(1), out, out2));
  EXPECT_FALSE(ComputeCrossoverResponse(FilterSide::kHighPass, 100.0, 2, 1, grid, out, shortOut));
  EXPECT_FALSE(ComputeBandResponse(48000.0, 100.0, 3.0, 1.0, 0, grid, shortOut, out));
}

TEST(Response, AngularFrequencyFollowsTheGridsHalfRate) {
  // The same section on a 96 kHz grid reads at 2f what it reads at f on the 48 kHz grid.
  const Biquad f = DesignPeakingBand(48000.0, 1000.0, 6.0, 2.0);
  const std::array<double, 3> g48 = {1000.0, 24000.0, 48000.0};
  const std::array<double, 3> g96 = {2000.0, 48000.0, 96000.0};
  std::array<double, 3> a{}, ap{}, b{}, bp{};
  EvaluateResponse(f, g48, a, ap);
  EvaluateResponse(f, g96, b, bp);
  // 1000/24000 equals 2000/48000, so both grids give the same w, and the peaking band reads its 6
  // dB gain at its centre.
  EXPECT_DOUBLE_EQ(a[0], b[0]);
  EXPECT_NEAR(a[0], 6.0, 1e-9);
}

struct WrapCase {
  double radians, display;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.radians << " rad"; }

class PhaseWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PhaseWrap, WrapsIntoOneTurnAndScalesPiToTwelve) {
  EXPECT_NEAR(PhaseToDisplay(GetParam().radians), GetParam().display, 1e-9) << GetParam().radians;
}

constexpr double kPi = std::numbers::pi;
// -pi maps to +12, not -12, so the range is (-12, 12]. 7*pi/4 wraps to -pi/4 and reads -3, and
// 25*pi + 0.25 wraps to -pi + 0.25.
INSTANTIATE_TEST_SUITE_P(Response, PhaseWrap,
                         ::testing::Values(WrapCase{0.0, 0.0}, WrapCase{kPi / 2, 6.0}, WrapCase{-kPi / 2, -6.0},
                                           WrapCase{kPi, 12.0}, WrapCase{-kPi, 12.0},
                                           WrapCase{2 * kPi + 0.5, 0.5 * 12 / kPi},
                                           WrapCase{-2 * kPi - 0.5, -0.5 * 12 / kPi}, WrapCase{7 * kPi / 4, -3.0},
                                           WrapCase{-7 * kPi / 4, 3.0},
                                           WrapCase{25 * kPi + 0.25, -12.0 + 0.25 * 12 / kPi}));

}  // namespace
}  // namespace rm
