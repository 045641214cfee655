// The sum of outputs from the live profile: gain, polarity, delay and mute taken from each output.
#include "model/output_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rm {
namespace {

struct OutputSum : testing::Test {
  void SetUp() override {
    // Two outputs with the same filters, so every difference comes from the trim.
    for (int c : {0, 4}) {
      ChannelSettings& ch = *m.LiveProfile().outputs.at(c);
      ch.crossover.hp = {100, 1, 2, 0};
      ch.crossover.lp = {8000, 1, 2, 0};
    }
    m.UpdateAllChannelCurves();
  }
  // The sum's level at grid point k less the level of output 0 there.
  double GainAt(size_t k) {
    m.UpdateAllChannelCurves();
    const int outs[] = {0, 4};
    EXPECT_TRUE(SumOutputCurves(m, outs, sum));
    return sum.magnitude[k] - m.Curve(0)->magnitude[k];
  }
  size_t PointNear(double hz) const {
    size_t k = 0;
    while (m.Curve(0)->freq[k] < hz) ++k;
    return k;
  }
  EqualizerManager m;
  ChannelCurve sum;
};

TEST_F(OutputSum, TrimOfEachOutputShapesTheSum) {
  const size_t k = PointNear(1000.0);
  EXPECT_NEAR(GainAt(k), 6.0206, 1e-3);
  m.LiveProfile().outputs.at(4)->phase = 1;
  EXPECT_LT(GainAt(k), -150.0);
  m.LiveProfile().outputs.at(4)->phase = 0;
  m.LiveProfile().outputs.at(4)->gain = -60.0f;
  EXPECT_NEAR(GainAt(k), 20.0 * std::log10(1.001), 1e-6);
  m.LiveProfile().outputs.at(4)->gain = 0.0f;
  m.LiveProfile().outputs.at(4)->mute = 1;
  EXPECT_NEAR(GainAt(k), 0.0, 1e-9);
  m.LiveProfile().outputs.at(4)->mute = 0;
  // Half a period of the grid point's frequency late: a null there.
  m.LiveProfile().outputs.at(4)->delay = static_cast<float>(500.0 / m.Curve(0)->freq[k]);
  EXPECT_LT(GainAt(k), -60.0);
}

TEST_F(OutputSum, NeedsTwoDistinctValidOutputs) {
  sum.magnitude.fill(7.0);
  for (const std::vector<int>& outs : {std::vector<int>{0}, {0, 0}, {0, 10}, {-1, 3}}) {
    EXPECT_FALSE(SumOutputCurves(m, outs, sum));
  }
  EXPECT_EQ(sum.magnitude[0], 7.0);
}

}  // namespace
}  // namespace rm
