// The equaliser fit: a single known deviation is found again, made-up measurements are fitted
// below 1 dB RMS over 50 seeds, the options bound every band, and bad input changes nothing.
#include "fit/eq_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/synthetic_measurement.h"

namespace rm::fit {
namespace {

// Wraps a measurement into a FitProblem with the given options and number of free bands; the
// default of 21 bands matches the default band count the quality test assumes.
FitProblem ProblemFor(rew::Measurement m, FitOptions options = {}, int freeBands = 21) {
  FitProblem p;
  p.measurement = std::move(m);
  p.options = options;
  p.freeBands = freeBands;
  return p;
}

// Checks that every band is one the device can store: frequency, Q and gain inside their limits,
// peaking type and enabled; `maxGain` is the boost ceiling of the options under test.
void ExpectOnGrid(const std::vector<EqBand>& bands, double maxGain) {
  for (const EqBand& b : bands) {
    EXPECT_GE(b.freq, kBandMinFreq);
    EXPECT_LE(b.freq, kBandMaxFreq);
    // Q and gain must lie on 0.1 steps: ten times the value must be a whole number within 1e-3, so
    // a Q of 2.3 gives 23 and passes, while 2.35 gives 23.5 and fails.
    EXPECT_NEAR(b.eqFactor * 10.0f, std::round(b.eqFactor * 10.0f), 1e-3) << b.eqFactor;
    EXPECT_NEAR(b.eqGain * 10.0f, std::round(b.eqGain * 10.0f), 1e-3) << b.eqGain;
    EXPECT_GE(b.eqFactor, kBandMinQ);
    EXPECT_LE(b.eqFactor, kBandMaxQ);
    EXPECT_GE(b.eqGain, kBandMinGainDb);
    // The 1e-6 slack lets a band sitting exactly on the boost ceiling pass despite float-to-double
    // rounding.
    EXPECT_LE(b.eqGain, maxGain + 1e-6);
    EXPECT_EQ(b.type, kBandTypePeakingCode);
    EXPECT_EQ(b.enable, 1);
  }
}

TEST(EqFit, OneKnownPeakIsFoundAgainAsTheMatchingCut) {
  // Starts from a measurement with no deviations and a zero third argument, then adds one known
  // filter, so the only shape the fit can find is that filter.
  const test::SyntheticMeasurement s = [] {
    test::SyntheticMeasurement out = test::MakeSyntheticMeasurement(1, 0, 0.0);
    ChannelCurveParams peak;
    // A band at 1 kHz, +6 dB, Q 2; the assertions below expect the same frequency and Q with the
    // gain mirrored to -6 dB.
    peak.bands.push_back({1000.0, 6.0, 2.0, 0});
    const std::vector<double> db = FiltersOn(peak, out.measurement.freq);
    // Adds the band's dB response point by point onto the SPL, putting the bump into the
    // measurement itself.
    for (size_t i = 0; i < db.size(); ++i) out.measurement.spl[i] += db[i];
    return out;
  }();
  const FitResult r = FitBands(ProblemFor(s.measurement));
  // The streamed message is only evaluated when the assertion fails, so `*r.error` is dereferenced
  // only when an error is present.
  ASSERT_FALSE(r.error) << *r.error;
  ASSERT_FALSE(r.bands.empty());
  // The biggest band is the mirror of the peak; the error is what the grid's steps leave.
  const EqBand main = *std::min_element(r.bands.begin(), r.bands.end(),
                                        [](const EqBand& a, const EqBand& b) { return a.eqGain < b.eqGain; });
  EXPECT_NEAR(main.freq, 1000, 10);
  EXPECT_NEAR(main.eqGain, -6.0, 0.2);
  EXPECT_NEAR(main.eqFactor, 2.0, 0.15);
  // The before bound shows the peak really was large enough to correct, so the low after value is
  // not trivially met.
  EXPECT_LT(r.rmsAfterDb, 0.1);
  EXPECT_GT(r.rmsBeforeDb, 1.0);
}

// The quality table: 1 ... 8 deviations plus 0.5 dB noise, default options (flat target, 20 Hz ...
// 20 kHz, boosts up to +3 dB, 21 bands).
TEST(EqFit, MadeUpMeasurementsAreFittedBelowOneDbOverFiftySeeds) {
  // Collects each seed's residual for the summary printed after the loop.
  std::vector<double> after;
  for (unsigned seed = 1; seed <= 50; ++seed) {
    // `1 + seed % 8` cycles the number of deviations through 1 ... 8: seed 1 gives 2, seed 7 gives
    // 8, seed 8 gives 1.
    const test::SyntheticMeasurement s = test::MakeSyntheticMeasurement(seed, 1 + static_cast<int>(seed % 8));
    const FitResult r = FitBands(ProblemFor(s.measurement));
    ASSERT_FALSE(r.error) << "seed " << seed << ": " << *r.error;
    EXPECT_LT(r.rmsAfterDb, 1.0) << "seed " << seed << " before " << r.rmsBeforeDb;
    EXPECT_LT(r.rmsAfterDb, r.rmsBeforeDb) << "seed " << seed;
    ExpectOnGrid(r.bands, 3.0);
    after.push_back(r.rmsAfterDb);
  }
  // Sorted so that front and back are min and max; with 50 values the median is index 25 and p90
  // index 45. The print only reports and asserts nothing.
  std::sort(after.begin(), after.end());
  std::printf("RMS after over 50 seeds: min %.3f  median %.3f  p90 %.3f  max %.3f dB\n", after.front(),
              after[after.size() / 2], after[after.size() * 9 / 10], after.back());
}

// Each case pairs a set of options with the gain ceiling and band count every result under them
// must keep.
TEST(EqFit, OptionsBoundEveryBand) {
  struct Case {
    const char* name;
    FitOptions options;
    double maxGain;
    size_t maxBands;
  };
  FitOptions cuts;
  cuts.cutsOnly = true;
  FitOptions fewBoosts;
  fewBoosts.maxBoostDb = 1.0;
  fewBoosts.bands = 4;
  FitOptions smoothedRange;
  smoothedRange.smoothing = 6;
  smoothedRange.loHz = 40.0;
  smoothedRange.hiHz = 8000.0;
  // Cuts only allows no gain above 0 dB; the second case caps boosts at +1 dB and the band count
  // at 4; the third keeps the default +3 dB ceiling and 21 bands.
  const Case cases[] = {
      {"cuts only", cuts, 0.0, 21},
      {"+1 dB, 4 bands", fewBoosts, 1.0, 4},
      {"1/6 octave, 40 Hz ... 8 kHz", smoothedRange, 3.0, 21},
  };
  for (const Case& c : cases) {
    for (unsigned seed : {3u, 11u, 42u}) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      // Six deviations for each of three seeds, so every case is checked on several different
      // curves.
      const FitResult r = FitBands(ProblemFor(test::MakeSyntheticMeasurement(seed, 6).measurement, c.options));
      ASSERT_FALSE(r.error) << *r.error;
      EXPECT_LE(r.bands.size(), c.maxBands);
      ExpectOnGrid(r.bands, c.maxGain);
      for (const EqBand& b : r.bands) {
        // Band frequencies are compared with the range bounds truncated to whole hertz, e.g. 40 Hz
        // and 8000 Hz for the smoothed case.
        EXPECT_GE(b.freq, static_cast<int>(c.options.loHz));
        EXPECT_LE(b.freq, static_cast<int>(c.options.hiHz));
      }
      EXPECT_LT(r.rmsAfterDb, r.rmsBeforeDb);
    }
  }
}

TEST(EqFit, TheCrossoverIsPartOfThePredictionAndTheTargetIsFollowed) {
  // A speaker that already follows a house curve needs no band to follow it.
  rew::Measurement m = test::MakeSyntheticMeasurement(7, 0, 0.0).measurement;
  Target house;
  house.kind = TargetKind::kHouse;
  house.bassDb = 6.0;
  house.tiltDbPerDecade = -1.0;
  // Adding the target's value at each frequency makes the measurement already follow the house
  // curve, leaving nothing for a band to correct.
  for (size_t i = 0; i < m.freq.size(); ++i) m.spl[i] += TargetAt(house, m.freq[i]);
  FitProblem p = ProblemFor(m);
  p.target = house;
  const FitResult none = FitBands(p);
  // A fit with nothing to gain is reported as an error rather than as an empty success.
  ASSERT_TRUE(none.error);
  EXPECT_NE(none.error->find("cannot improve"), std::string::npos) << *none.error;
  EXPECT_TRUE(none.bands.empty());
  // With a high-pass at 80 Hz kept, the fit does not try to lift the roll-off beyond its bounds:
  // the prediction includes it, and with cuts only nothing may rise.
  FitProblem hp = ProblemFor(test::MakeSyntheticMeasurement(5, 4).measurement);
  // An 80 Hz high-pass is kept; `current` is set to the same filters so the prediction starts from
  // it as well.
  hp.kept.hp = {80.0, 4, 0, false};
  hp.current = hp.kept;
  hp.options.cutsOnly = true;
  // The fit range starts at 100 Hz, above the high-pass corner, and with cuts only every band must
  // stay at or below 0 dB.
  hp.options.loHz = 100.0;
  const FitResult r = FitBands(hp);
  ASSERT_FALSE(r.error) << *r.error;
  ExpectOnGrid(r.bands, 0.0);
  EXPECT_LT(r.rmsAfterDb, r.rmsBeforeDb);
}

// Each case breaks one input rule; `says` is a fragment of the message the fit must give.
TEST(EqFit, BadInputGetsAClearMessageAndNoBands) {
  const rew::Measurement good = test::MakeSyntheticMeasurement(2, 3).measurement;
  struct Case {
    const char* name;
    FitProblem problem;
    const char* says;
  };
  rew::Measurement few = good;
  // Five points are kept, which the fit rejects as too few.
  few.freq.resize(5);
  few.spl.resize(5);
  rew::Measurement backwards = good;
  // Swapping two neighbours makes one frequency step go down.
  std::swap(backwards.freq[10], backwards.freq[11]);
  rew::Measurement nan = good;
  nan.spl[20] = std::nan("");
  rew::Measurement narrow = good;
  // Drops the 100 lowest points so the measurement no longer reaches down to the low end of the
  // default range.
  narrow.freq.erase(narrow.freq.begin(), narrow.freq.begin() + 100);
  narrow.spl.erase(narrow.spl.begin(), narrow.spl.begin() + 100);
  FitOptions inverted;
  // Lower bound above upper bound.
  inverted.loHz = 5000;
  inverted.hiHz = 100;
  FitOptions smoothing;
  // 5 is not one of the accepted smoothings (3, 6 or 12 for 1/3, 1/6 and 1/12 octave).
  smoothing.smoothing = 5;
  const Case cases[] = {
      {"too few points", ProblemFor(few), "too few points"},
      {"non-increasing", ProblemFor(backwards), "must increase"},
      {"NaN", ProblemFor(nan), "must be a number"},
      {"range not covered", ProblemFor(narrow), "is not inside it"},
      {"inverted range", ProblemFor(good, inverted), "must lie within"},
      {"odd smoothing", ProblemFor(good, smoothing), "1/3, 1/6 or 1/12"},
      {"no free band", ProblemFor(good, {}, 0), "no band"},
  };
  for (const Case& c : cases) {
    const FitResult r = FitBands(c.problem);
    ASSERT_TRUE(r.error) << c.name;
    EXPECT_NE(r.error->find(c.says), std::string::npos) << c.name << ": " << *r.error;
    // Beyond the message, a rejected problem must also leave the band list empty.
    EXPECT_TRUE(r.bands.empty()) << c.name;
  }
}

}  // namespace
}  // namespace rm::fit
