// Phase, group delay and summed responses against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/group_delay.h"
#include "curve/response.h"
#include "curve/summed_response.h"
#include "curve/point_response.h"

namespace rm {
namespace {

constexpr double kPi = std::numbers::pi;

// Converts a frequency in Hz to radians per sample at the curve sample rate: a quarter of
// kCurveSampleRate gives pi/2, and half of it gives pi, the Nyquist angle.
double AngleOf(double f) { return 2.0 * kPi * f / kCurveSampleRate; }

// First-order all-pass (a + z^-1) / (1 + a z^-1).
Biquad FirstOrderAllpass(double a) { return Biquad{{a, 1.0, 0.0}, {1.0, a, 0.0}}; }

// Second-order all-pass with poles r e^(+-j theta).
Biquad SecondOrderAllpass(double r, double theta) {
  // The numerator is the denominator in reverse order, which keeps the magnitude at 1 on the unit
  // circle; the denominator 1 - 2r cos(theta) z^-1 + r^2 z^-2 places the poles at r e^(+-j theta).
  const double a1 = -2.0 * r * std::cos(theta), a2 = r * r;
  return Biquad{{a2, a1, 1.0}, {1.0, a1, a2}};
}

// Textbook group delays in samples.
double FirstOrderAllpassDelay(double a, double w) { return (1.0 - a * a) / (1.0 + 2.0 * a * std::cos(w) + a * a); }
// Each pole contributes (1 - r^2) / |1 - r e^(j(w -+ theta))|^2 samples. With r = 0 both terms are
// 1 and the total is 2 samples, matching the section, which then reduces to z^-2.
double SecondOrderAllpassDelay(double r, double theta, double w) {
  const double k = 1.0 - r * r;
  return k / (1.0 - 2.0 * r * std::cos(w - theta) + r * r) + k / (1.0 - 2.0 * r * std::cos(w + theta) + r * r);
}
// Phase of the first-order all-pass: -w + 2 atan(a sin w / (1 + a cos w)).
double FirstOrderAllpassPhase(double a, double w) {
  // At a = 0 this is -w, a one-sample delay; at w = 0 it is 0 for any a. The result is unwrapped,
  // so it is wrapped before being compared.
  return -w + 2.0 * std::atan(a * std::sin(w) / (1.0 + a * std::cos(w)));
}

// std::remainder against 2 pi returns a value in [-pi, pi], the range the section phase is
// compared in.
double Wrap(double radians) { return std::remainder(radians, 2.0 * kPi); }

TEST(SectionGroupDelay, MatchesTheClosedFormsOfFirstAndSecondOrderAllpasses) {
  for (double f : {20.0, 100.0, 1000.0, 5000.0, 15000.0}) {
    const double w = AngleOf(f);
    for (double a : {-0.9, -0.3, 0.5}) {
      EXPECT_NEAR(SectionGroupDelaySamples(FirstOrderAllpass(a), w), FirstOrderAllpassDelay(a, w), 1e-9)
          << "a " << a << " at " << f;
      EXPECT_NEAR(test::SectionAt(FirstOrderAllpass(a), f).phase, Wrap(FirstOrderAllpassPhase(a, w)), 1e-9)
          << "a " << a << " at " << f;
    }
    // r = 0.95 puts the poles close to the unit circle, so the delay peaks sharply near w = 0.1; r
    // = 0.7 at 1.2 rad gives a broad hump.
    for (auto [r, theta] : {std::pair{0.95, 0.1}, std::pair{0.7, 1.2}}) {
      EXPECT_NEAR(SectionGroupDelaySamples(SecondOrderAllpass(r, theta), w), SecondOrderAllpassDelay(r, theta, w), 1e-9)
          << "r " << r << " at " << f;
    }
  }
}

TEST(SectionGroupDelay, APureDelayOfOneSampleIsOneSampleAndAZeroOnTheCircleAddsNothing) {
  // Coefficients {0, 1, 0} over {1, 0, 0} are z^-1, whose group delay is exactly one sample at
  // every angle.
  const Biquad oneSample{{0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}};
  EXPECT_NEAR(SectionGroupDelaySamples(oneSample, 0.3), 1.0, 1e-12);
  // (1 + z^-1) has its zero at Nyquist.
  const Biquad nyquistZero{{0.5, 0.5, 0.0}, {1.0, 0.0, 0.0}};
  EXPECT_NEAR(SectionGroupDelaySamples(nyquistZero, 1.0), 0.5, 1e-12);
  // At pi the response is exactly zero and its phase has no slope; the function must return
  // exactly 0 there, not the 0.5 seen elsewhere.
  EXPECT_EQ(SectionGroupDelaySamples(nyquistZero, kPi), 0.0);
}

TEST(ChannelGroupDelay, AgreesWithTheSlopeOfTheEnginesPhaseAndAddsTheDelay) {
  const CurveGrid grid;
  ChannelCurveParams p;
  p.hp = {80.0, 4, kFilterTypeLinkwitzRiley, false};
  p.lp = {2500.0, 2, kFilterTypeButterworth, false};
  p.bands = {{400.0, 4.0, 2.0, kBandTypePeaking}, {1200.0, 0.0, 1.0, kBandTypeAllpass}};
  ChannelCurveEngine engine(grid);
  std::vector<double> db(grid.size()), phase(grid.size()), exact(grid.size()), slope(grid.size());
  ASSERT_TRUE(engine.Compute(p, db, phase));
  // The 2.0 ms passed here is added to every point, so the check below subtracts it before
  // comparing with the slope.
  ASSERT_TRUE(ChannelGroupDelayMs(p, grid, 2.0, exact));
  ASSERT_TRUE(GroupDelayFromPhaseMs(grid.Frequencies(), phase, 0.0, slope));
  // Only points with two further grid points after them, and only between 30 Hz and 18 kHz, are
  // checked.
  for (size_t k = 0; k + 2 < grid.size(); ++k) {
    const double f = grid.Frequencies()[k];
    if (f < 30.0 || f > 18000.0) continue;
    // The central difference on the log grid is good to a few microseconds here.
    EXPECT_NEAR(exact[k] - 2.0, slope[k], 0.01 + 0.01 * std::fabs(slope[k])) << "at " << f << " Hz";
  }
  std::vector<double> shortOut(10);
  // An output span of 10 is shorter than the grid, so the call is refused.
  EXPECT_FALSE(ChannelGroupDelayMs(p, grid, 0.0, shortOut));
}

TEST(TrimmedPhase, OneMillisecondTurnsAWholeTurnAtOneKilohertzAndPolarityHalfATurn) {
  const std::vector<double> freq = {250.0, 500.0, 1000.0};
  const std::vector<double> zero(3, 0.0);
  std::vector<double> out(3);
  // The trim reads as gain in dB, inverted polarity and delay in ms; phase comes out in display
  // units of 15 degrees each. 1 ms at 250 Hz is a quarter turn, -90 degrees, so out[0] is -6.
  ASSERT_TRUE(TrimmedPhase(freq, zero, {0.0, false, 1.0}, out));
  EXPECT_NEAR(out[0] * 15.0, -90.0, 1e-9);
  // Half a turn lands on the wrap point, where +180 and -180 degrees are both accepted, hence the
  // absolute value.
  EXPECT_NEAR(std::fabs(out[1] * 15.0), 180.0, 1e-9);
  EXPECT_NEAR(out[2] * 15.0, 0.0, 1e-9);
  ASSERT_TRUE(TrimmedPhase(freq, zero, {0.0, true, 0.0}, out));
  for (double v : out) EXPECT_NEAR(std::fabs(v * 15.0), 180.0, 1e-9);
}

TEST(GroupDelayFromPhase, ReadsALongPureDelayThroughItsWraps) {
  const CurveGrid grid;
  const size_t n = grid.size();
  const std::vector<double> zero(n, 0.0);
  std::vector<double> phase(n), delay(n);
  // 12.5 ms turns the phase through 12.5 whole turns by 1 kHz alone, so the delay reads back only
  // if the wraps between neighbouring points are undone.
  ASSERT_TRUE(TrimmedPhase(grid.Frequencies(), zero, {0.0, false, 12.5}, phase));
  ASSERT_TRUE(GroupDelayFromPhaseMs(grid.Frequencies(), phase, 12.5, delay));
  for (size_t k = 0; k + 2 < n; ++k) EXPECT_NEAR(delay[k], 12.5, 1e-6) << k;
  std::vector<double> two(2);
  // Two frequencies are too few for the call, which returns false.
  EXPECT_FALSE(GroupDelayFromPhaseMs(std::span(grid.Frequencies()).first(2), phase, 0.0, two));
}

struct SumCase {
  const char* name;
  OutputTrim second;
  double freq;
  double expectDb;  // of the sum of two 0 dB, 0 phase outputs
};

TEST(SumResponses, ClosedFormsOfTwoOutputs) {
  // Worked values: 1 + 1 = 2 gives 6.02 dB; 1 - 1 = 0 gives the floor; 1 + 0.5 = 1.5 gives 3.52
  // dB; a half turn of delay cancels; a quarter turn gives |1 - j| = sqrt 2, 3.01 dB.
  const SumCase cases[] = {
      {"identical", {}, 1000.0, 20.0 * std::log10(2.0)},
      {"reversed", {0.0, true, 0.0}, 1000.0, kFloorDb},
      {"-6 dB", {-20.0 * std::log10(2.0), false, 0.0}, 1000.0, 20.0 * std::log10(1.5)},
      {"1 ms late at 1 kHz: a whole turn", {0.0, false, 1.0}, 1000.0, 20.0 * std::log10(2.0)},
      {"1 ms late at 500 Hz: half a turn", {0.0, false, 1.0}, 500.0, kFloorDb},
      {"1 ms late at 250 Hz: a quarter turn", {0.0, false, 1.0}, 250.0, 10.0 * std::log10(2.0)},
  };
  for (const SumCase& c : cases) {
    const std::vector<double> freq = {c.freq};
    const std::vector<double> db = {0.0}, phase = {0.0};
    const SumInput inputs[] = {{db, phase, {}}, {db, phase, c.second}};
    std::vector<double> outDb(1), outPhase(1);
    ASSERT_TRUE(SumResponses(freq, inputs, outDb, outPhase)) << c.name;
    // A cancelled sum only has to lie below -200 dB, not equal kFloorDb exactly.
    if (c.expectDb == kFloorDb) {
      EXPECT_LT(outDb[0], -200.0) << c.name;
    } else {
      EXPECT_NEAR(outDb[0], c.expectDb, 1e-9) << c.name;
    }
  }
}

TEST(SumResponses, TwoIdenticalChannelsAddSixDecibelsWithTheirPhaseKept) {
  const CurveGrid grid;
  ChannelCurveParams p;
  p.hp = {300.0, 2, kFilterTypeButterworth, false};
  ChannelCurveEngine engine(grid);
  std::vector<double> db(grid.size()), phase(grid.size()), sumDb(grid.size()), sumPhase(grid.size());
  ASSERT_TRUE(engine.Compute(p, db, phase));
  const SumInput inputs[] = {{db, phase, {}}, {db, phase, {}}};
  ASSERT_TRUE(SumResponses(grid.Frequencies(), inputs, sumDb, sumPhase));
  for (size_t k = 0; k < grid.size(); ++k) {
    if (db[k] < -150.0) continue;
    // Points deep in the 300 Hz high-pass's stop band are skipped above; elsewhere 6.0206 dB is 20
    // log10 2.
    EXPECT_NEAR(sumDb[k] - db[k], 6.0206, 1e-4) << k;
    // The difference is turned back into radians through kPhaseDisplayPerRadian and wrapped, so
    // whole turns of difference still pass.
    EXPECT_NEAR(std::remainder((sumPhase[k] - phase[k]) / kPhaseDisplayPerRadian, 2 * kPi), 0.0, 1e-9) << k;
  }
}

TEST(SumResponses, RefusesNoInputsAndShortSpans) {
  const std::vector<double> freq(4, 100.0), full(4, 0.0), shortSpan(3, 0.0);
  std::vector<double> outDb(4, 7.0), outPhase(4, 7.0);
  EXPECT_FALSE(SumResponses(freq, {}, outDb, outPhase));
  const SumInput shortInput[] = {{full, shortSpan, {}}};
  // A phase span of 3 against 4 frequencies is refused, and outDb keeps its 7.0 sentinel, showing
  // a refused call writes nothing.
  EXPECT_FALSE(SumResponses(freq, shortInput, outDb, outPhase));
  EXPECT_EQ(outDb[0], 7.0);
}

}  // namespace
}  // namespace rm
