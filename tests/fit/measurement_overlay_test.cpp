// The measurement overlay of the curve: the measurement's mean sits at the reference level, the
// predicted response is the measurement plus the output's filters, and nothing is drawn beyond
// the measured range.
#include "fit/measurement_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rm::fit {
namespace {

rew::Measurement Ramp() {
  // 100 Hz ... 1 kHz, 80 dB rising 1 dB per point.
  rew::Measurement m;
  for (int i = 0; i < 11; ++i) {
    m.freq.push_back(100.0 * std::pow(10.0, i / 10.0));
    m.spl.push_back(80.0 + i);
  }
  return m;
}

TEST(MeasurementOverlay, MeanSitsAtTheReferenceAndThePredictionAddsTheFilters) {
  const std::vector<double> freq = {50.0, 100.0, std::pow(10.0, 2.5), 1000.0, 5000.0};
  const std::vector<double> filters = {9.0, -3.0, 0.0, 2.0, 9.0};
  for (const double reference : {0.0, -6.5, 4.0}) {
    const MeasurementOverlay o = OverlayOn(Ramp(), freq, filters, reference);
    ASSERT_EQ(o.freq, (std::vector<double>{100.0, std::pow(10.0, 2.5), 1000.0})) << reference;
    // 80, 85 and 90 dB around their mean of 85 dB.
    EXPECT_NEAR(o.measured[0], reference - 5.0, 1e-9);
    EXPECT_NEAR(o.measured[1], reference, 1e-9);
    EXPECT_NEAR(o.measured[2], reference + 5.0, 1e-9);
    EXPECT_NEAR(o.predicted[0], reference - 8.0, 1e-9);
    EXPECT_NEAR(o.predicted[1], reference, 1e-9);
    EXPECT_NEAR(o.predicted[2], reference + 7.0, 1e-9);
  }
}

TEST(MeasurementOverlay, NothingOutsideTheMeasurementOrForMismatchedInput) {
  const std::vector<double> below = {20.0, 40.0};
  EXPECT_TRUE(OverlayOn(Ramp(), below, std::vector<double>{0.0, 0.0}, 0.0).freq.empty());
  EXPECT_TRUE(OverlayOn(Ramp(), std::vector<double>{200.0}, std::vector<double>{}, 0.0).freq.empty());
  EXPECT_TRUE(OverlayOn(rew::Measurement{}, std::vector<double>{200.0}, std::vector<double>{0.0}, 0.0).freq.empty());
}

}  // namespace
}  // namespace rm::fit
