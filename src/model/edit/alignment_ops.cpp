/*
 * Turns speaker distances into stored output delays. The delay unit selects the grid the planner
 * rounds to, every output number is checked before planning, and a plan that succeeds is logged
 * and passed to the delay setter as one batch.
 */
#include "model/edit/alignment_ops.h"

#include <utility>
#include <vector>

#include "base/log.h"
#include "model/edit/delay_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"

namespace rm {

DelayGrid AmplifierDelayGrid(DelayUnit unit) {
  switch (unit) {
    // The step is the delay range divided by the number of steps for that unit, so one step in the
    // distance unit covers the same time as one amplifier step.
    case DelayUnit::kCentimetres: return {kMaxDelayMs / kMaxDelayCm, kMaxDelayMs};
    case DelayUnit::kInches: return {kMaxDelayMs / kMaxDelayIn, kMaxDelayMs};
    case DelayUnit::kMilliseconds: break;
  }
  // The link carries whole microseconds.
  return {0.001, kMaxDelayMs};
}

AlignmentPlan PlanAlignment(const EqualizerManager& m, std::span<const SpeakerDistance> speakers, double celsius) {
  for (const SpeakerDistance& s : speakers) {
    // The first invalid output stops planning and is named in the error, so no partial plan is
    // returned.
    if (!IsValidOutput(s.output)) return AlignmentPlan{AlignmentError::kDistanceOutOfRange, s.output, {}};
  }
  return AlignToFarthest(speakers, celsius, AmplifierDelayGrid(m.Device().delayUnit));
}

ChangedOutputs ApplyAlignment(EqualizerManager& m, DeviceLink& link, const AlignmentPlan& plan) {
  if (!plan.ok()) return {};
  std::vector<std::pair<int, double>> delays;
  for (const AlignedDelay& d : plan.delays) {
    logf("align output %d at %.3f m: delay %.3f ms\n", d.output, d.distanceM, d.delayMs);
    delays.emplace_back(d.output, d.delayMs);
  }
  return SetOutputDelays(m, link, delays);
}

}  // namespace rm
