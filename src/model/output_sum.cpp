/*
 * Builds per-output and summed responses from the manager's curves and the live profile's gain,
 * polarity and delay. OutputTrimOf supplies the trim that the others apply. SumOutputCurves picks
 * distinct valid outputs, leaves out muted ones and passes the rest to SumResponses. The
 * group-delay functions work from filter parameters for one output, or from the summed phase.
 */
#include "model/output_sum.h"

#include <algorithm>
#include <vector>

#include "curve/group_delay.h"
#include "model/profile/curve_params.h"
#include "model/profile/output_topology.h"

namespace rm {
namespace {

// Longer than any output's delay.
constexpr double kMaxDelayMsForSum = 1000.0;

}  // namespace

OutputTrim OutputTrimOf(const SceneProfile& profile, int c) {
  const ChannelSettings* ch = profile.outputs.at(c);
  if (!ch) return {};
  return {static_cast<double>(ch->gain), ch->phase != 0, static_cast<double>(ch->delay)};
}

bool OutputPhaseWithTrim(const EqualizerManager& m, int c, std::span<double> out) {
  const ChannelCurve* curve = m.Curve(c);
  if (!curve) return false;
  return TrimmedPhase(curve->freq, curve->phase, OutputTrimOf(m.LiveProfile(), c), out);
}

bool OutputGroupDelay(const EqualizerManager& m, int c, std::span<double> out) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return false;
  // The manager's curves lie on this same grid.
  static const CurveGrid grid;
  return ChannelGroupDelayMs(CurveParamsOf(m.LiveProfile(), c, ch->bypass != 0), grid, ch->delay, out);
}

bool SumGroupDelay(const EqualizerManager& m, std::span<const int> outputs, const ChannelCurve& sum,
                   std::span<double> out) {
  // The shortest delay is taken out before the phase is unwrapped: what is left turns slowly.
  double shortest = kMaxDelayMsForSum;
  for (int c : outputs) {
    // Outputs missing from the profile are skipped; if none is found, the shortest delay stays at
    // kMaxDelayMsForSum.
    if (const ChannelSettings* ch = m.LiveProfile().outputs.at(c)) shortest = std::min(shortest, double{ch->delay});
  }
  return GroupDelayFromPhaseMs(sum.freq, sum.phase, shortest, out);
}

bool SumOutputCurves(const EqualizerManager& m, std::span<const int> outputs, ChannelCurve& out) {
  std::vector<int> chosen;
  for (int c : outputs) {
    // Invalid and repeated indices are dropped before counting: {2, 2, 11} leaves one output and
    // returns false.
    if (IsValidOutput(c) && std::find(chosen.begin(), chosen.end(), c) == chosen.end()) chosen.push_back(c);
  }
  if (chosen.size() < 2) return false;
  std::vector<SumInput> inputs;
  for (int c : chosen) {
    // Muted outputs were already counted in the size check, so two muted outputs still produce a
    // curve.
    if (m.LiveProfile().outputs.at(c)->mute != 0) continue;
    const ChannelCurve& curve = *m.Curve(c);
    inputs.push_back({curve.magnitude, curve.phase, OutputTrimOf(m.LiveProfile(), c)});
  }
  // The first chosen output supplies the frequency grid, whether it is muted or not.
  const ChannelCurve& grid = *m.Curve(chosen.front());
  out.freq = grid.freq;
  if (inputs.empty()) {
    // Every chosen output is muted: silence.
    out.magnitude.fill(kFloorDb);
    out.phase.fill(0.0);
    return true;
  }
  return SumResponses(grid.freq, inputs, out.magnitude, out.phase);
}

}  // namespace rm
