/*
 * Plans alignment delays in two passes: the first checks the inputs and finds the farthest
 * distance, the second turns each gap into a grid-rounded delay. Either pass stops at the first
 * error.
 */
#include "curve/time_alignment.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rm {

double SpeedOfSound(double celsius) { return 331.3 + 0.606 * celsius; }

AlignmentPlan AlignToFarthest(std::span<const SpeakerDistance> speakers, double celsius, const DelayGrid& grid) {
  AlignmentPlan plan;
  if (speakers.empty()) {
    plan.error = AlignmentError::kNoDistances;
    return plan;
  }
  // Written so that NaN fails every range check.
  if (!(celsius >= kMinAirCelsius && celsius <= kMaxAirCelsius)) {
    plan.error = AlignmentError::kTemperatureOutOfRange;
    return plan;
  }
  double farthest = 0.0;
  for (const SpeakerDistance& s : speakers) {
    if (!(s.distanceM >= kMinAlignDistanceM && s.distanceM <= kMaxAlignDistanceM)) {
      plan.error = AlignmentError::kDistanceOutOfRange;
      plan.output = s.output;
      return plan;
    }
    farthest = std::max(farthest, s.distanceM);
  }
  const double speed = SpeedOfSound(celsius);
  // Delays are moved into the plan only at the end, so an error return leaves plan.delays empty.
  std::vector<AlignedDelay> delays;
  for (const SpeakerDistance& s : speakers) {
    const double exactMs = (farthest - s.distanceM) / speed * 1000.0;
    // Example at 20 C (343.42 m/s): 3 m and 1.28 m differ by 1.72 m, which is 5.0084 ms, held as
    // 5.008 ms.
    const double ms = grid.stepMs > 0.0 ? std::round(exactMs / grid.stepMs) * grid.stepMs : exactMs;
    // Half a step of slack lets a delay that rounds onto maxMs pass.
    if (ms > grid.maxMs + grid.stepMs / 2.0) {
      plan.error = AlignmentError::kDelayOutOfRange;
      plan.output = s.output;
      return plan;
    }
    // Centimetres and samples follow the rounded delay: 5.008 ms is about 172 cm and 240.384
    // samples.
    delays.push_back({s.output, s.distanceM, ms, ms / 1000.0 * speed * 100.0, ms / 1000.0 * kAlignSampleRate});
  }
  plan.delays = std::move(delays);
  return plan;
}

}  // namespace rm
