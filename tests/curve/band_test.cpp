#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "curve/band_design.h"
#include "curve/frequency_grid.h"
#include "curve/point_response.h"

namespace rm {
namespace {

std::string OneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

struct PeakCase {
  double gainDb, f0, q;
  const char* shownAtF0;
};

class PeakingBand : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakingBand, ReadsItsGainAtItsCentreAndNothingFarAway) {
  const PeakCase& c = GetParam();
  const Biquad f = DesignPeakingBand(48000.0, c.f0, c.gainDb, c.q);
  const test::PointValue atF0 = test::SectionAt(f, c.f0);
  EXPECT_EQ(OneDecimal(atF0.db), c.shownAtF0);
  EXPECT_NEAR(atF0.db, c.gainDb, 1e-9);
  EXPECT_NEAR(atF0.phase, 0.0, 1e-9);
  // Three decades away from the centre the band has (almost) no effect.
  const double far = c.f0 > 1000.0 ? c.f0 / 1000.0 : std::min(c.f0 * 1000.0, 23000.0);
  EXPECT_NEAR(test::SectionAt(f, far).db, 0.0, 0.05) << far;
}

INSTANTIATE_TEST_SUITE_P(Band, PeakingBand,
                         ::testing::Values(PeakCase{6.0, 1000.0, 1.0, "6.0"}, PeakCase{-6.0, 1000.0, 1.0, "-6.0"},
                                           PeakCase{12.0, 20.0, 9.0, "12.0"}, PeakCase{-18.0, 20.0, 9.0, "-18.0"},
                                           PeakCase{12.0, 20000.0, 0.5, "12.0"}, PeakCase{-3.5, 315.0, 5.8, "-3.5"}));

TEST(PeakingBand, BandEdgeFollowsItsQ) {
  // The lower band edge of a band of quality q lies at f0 (sqrt(4 q^2 + 1) - 1) / (2 q); there a
  // boost of g reads 10 log10((1 + g^2) / 2) and a cut its mirror image: +-9.2554 dB for 12 dB.
  const struct {
    double q, edgeHz, gainDb, expectedDb;
  } cases[] = {
      {0.5, 414.214, 12.0, 9.2554},   {1.0, 618.034, 12.0, 9.2554},   {2.0, 780.776, 12.0, 9.2554},
      {2.0, 780.776, -12.0, -9.2554}, {1.0, 618.034, -12.0, -9.2554},
  };
  for (const auto& c : cases) {
    const Biquad f = DesignPeakingBand(48000.0, 1000.0, c.gainDb, c.q);
    EXPECT_NEAR(test::SectionAt(f, c.edgeHz).db, c.expectedDb, 1e-3) << "q " << c.q << " gain " << c.gainDb;
  }
}

TEST(PeakingBand, CutMirrorsBoost) {
  // A cut of -g is the inverse of a boost of +g at every frequency.
  std::vector<double> grid(512), up(512), down(512), upPhase(512), downPhase(512);
  ComputeFrequencyGrid(48000.0, grid);
  for (double q : {0.5, 1.0, 5.8, 9.0}) {
    EvaluateResponse(DesignPeakingBand(48000.0, 1000.0, 9.0, q), grid, up, upPhase);
    EvaluateResponse(DesignPeakingBand(48000.0, 1000.0, -9.0, q), grid, down, downPhase);
    for (size_t k = 0; k + 1 < grid.size(); ++k) {
      EXPECT_NEAR(up[k], -down[k], 1e-9) << grid[k];
      EXPECT_NEAR(upPhase[k], -downPhase[k], 1e-9) << grid[k];
    }
  }
}

TEST(PeakingBand, ZeroGainIsExactlyFlat) {
  std::vector<double> grid(512), db(512), phase(512);
  ComputeFrequencyGrid(48000.0, grid);
  ComputeBandResponse(48000.0, 1000.0, 0.0, 4.0, kBandTypePeaking, grid, db, phase);
  for (size_t k = 0; k < grid.size(); ++k) {
    EXPECT_EQ(db[k], 0.0);
    EXPECT_EQ(phase[k], 0.0);
  }
}

TEST(AllpassBand, HasUnitMagnitudeAndOnlyPhaseWhateverItsGain) {
  std::vector<double> grid(512), db(512), phase(512), db2(512), phase2(512);
  ComputeFrequencyGrid(48000.0, grid);
  ComputeBandResponse(48000.0, 1000.0, 0.0, 2.0, kBandTypeAllpass, grid, db, phase);
  ComputeBandResponse(48000.0, 1000.0, 9.0, 2.0, kBandTypeAllpass, grid, db2, phase2);
  double maxPhase = 0.0;
  for (size_t k = 0; k < grid.size(); ++k) {
    EXPECT_NEAR(db[k], 0.0, 1e-9) << grid[k];
    EXPECT_EQ(db[k], db2[k]);
    EXPECT_EQ(phase[k], phase2[k]);
    maxPhase = std::max(maxPhase, std::abs(phase[k]));
  }
  EXPECT_GT(maxPhase, 3.0);  // the phase runs through -pi near the centre
  // At the centre an all-pass biquad turns the phase by half a turn.
  EXPECT_NEAR(std::abs(test::SectionAt(DesignAllpassBand(48000.0, 1000.0, 2.0), 1000.0).phase), std::numbers::pi, 1e-9);
}

TEST(AllpassBand, QuarterTurnPointsFollowItsQ) {
  // An all-pass band at 1000 Hz with Q 2 turns the phase by a quarter turn at 781.212 Hz and by
  // three quarters at 1279.608 Hz (worked out from the transfer function by hand).
  const Biquad f = DesignAllpassBand(48000.0, 1000.0, 2.0);
  for (double hz : {781.212, 1279.608}) {
    EXPECT_NEAR(std::abs(test::SectionAt(f, hz).phase), std::numbers::pi / 2, 1e-4) << hz;
  }
  // Half a band width further out the phase is well away from a quarter turn.
  EXPECT_GT(std::abs(std::abs(test::SectionAt(f, 700.0).phase) - std::numbers::pi / 2), 0.2);
}

TEST(BandDesign, UnknownBandTypeIsPeaking) {
  const Biquad a = DesignBand(48000.0, 500.0, 4.0, 2.0, 7);
  const Biquad b = DesignPeakingBand(48000.0, 500.0, 4.0, 2.0);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.a, b.a);
}

}  // namespace
}  // namespace rm
