#include "curve/time_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rm {
namespace {

TEST(TimeAlignment, WorkedExampleOfThreeSpeakersToTheMicrosecond) {
  // 1.20 m, 1.35 m and 0.95 m at 20 C: sound runs at 343.42 m/s, the 1.35 m speaker plays at once,
  // the others wait 0.15 m / c = 436.78 us and 0.40 m / c = 1164.75 us.
  const SpeakerDistance speakers[] = {{1, 1.20}, {2, 1.35}, {5, 0.95}};
  EXPECT_DOUBLE_EQ(SpeedOfSound(20.0), 343.42);
  const AlignmentPlan plan = AlignToFarthest(speakers, 20.0);
  ASSERT_TRUE(plan.ok());
  ASSERT_EQ(plan.delays.size(), 3u);
  const double expectMs[] = {0.437, 0.0, 1.165};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(plan.delays[i].output, speakers[i].output);
    EXPECT_NEAR(plan.delays[i].delayMs, expectMs[i], 1e-12) << i;
    EXPECT_NEAR(plan.delays[i].samples, expectMs[i] * 48.0, 1e-9) << i;
    EXPECT_NEAR(plan.delays[i].delayCm, expectMs[i] * 34.342, 1e-9) << i;
  }
}

TEST(TimeAlignment, ColderAirIsSlowerAndACoarserGridRoundsToItsNearestStep) {
  const SpeakerDistance speakers[] = {{1, 0.0}, {2, 1.0}};
  const AlignmentPlan cold = AlignToFarthest(speakers, -30.0);
  ASSERT_TRUE(cold.ok());
  EXPECT_NEAR(cold.delays[0].delayMs, std::round(1.0 / (331.3 - 18.18) * 1e6) / 1000.0, 1e-12);
  // 15 ms in 519 steps (the centimetre grid): 2.912 ms lies nearest step 101.
  const AlignmentPlan coarse = AlignToFarthest(speakers, 20.0, DelayGrid{15.0 / 519.0, 15.0});
  ASSERT_TRUE(coarse.ok());
  EXPECT_NEAR(coarse.delays[0].delayMs, 101 * 15.0 / 519.0, 1e-12);
}

struct BadCase {
  const char* name;
  std::vector<SpeakerDistance> speakers;
  double celsius;
  AlignmentError error;
  int output;
};

TEST(TimeAlignment, RefusesBadInputNamingTheFirstOffendingOutput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BadCase cases[] = {
      {"nothing", {}, 20.0, AlignmentError::kNoDistances, 0},
      {"negative", {{1, 1.0}, {3, -0.01}}, 20.0, AlignmentError::kDistanceOutOfRange, 3},
      {"past 10 m", {{4, 10.01}, {3, -1.0}}, 20.0, AlignmentError::kDistanceOutOfRange, 4},
      {"not a number", {{2, nan}}, 20.0, AlignmentError::kDistanceOutOfRange, 2},
      {"too cold", {{1, 1.0}}, -30.5, AlignmentError::kTemperatureOutOfRange, 0},
      {"too hot", {{1, 1.0}}, 60.5, AlignmentError::kTemperatureOutOfRange, 0},
      {"temperature not a number", {{1, 1.0}}, nan, AlignmentError::kTemperatureOutOfRange, 0},
      // 10 m is 29 ms of delay, past the 15 ms the amplifier holds.
      {"delay past the range", {{1, 10.0}, {6, 0.0}}, 20.0, AlignmentError::kDelayOutOfRange, 6},
  };
  for (const BadCase& c : cases) {
    const AlignmentPlan plan = AlignToFarthest(c.speakers, c.celsius);
    EXPECT_EQ(plan.error, c.error) << c.name;
    EXPECT_EQ(plan.output, c.output) << c.name;
    EXPECT_TRUE(plan.delays.empty()) << c.name;
  }
  // 15 ms exactly is still held: 5.1513 m of path at 20 C.
  const SpeakerDistance edge[] = {{1, 5.1513}, {2, 0.0}};
  const AlignmentPlan plan = AlignToFarthest(edge, 20.0);
  ASSERT_TRUE(plan.ok());
  EXPECT_NEAR(plan.delays[1].delayMs, 15.0, 1e-12);
}

}  // namespace
}  // namespace rm
