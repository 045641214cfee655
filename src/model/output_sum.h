#pragma once
// What chosen outputs sum to where their sound meets: each output's curve with its gain, polarity
// and delay as the live profile holds them, added as complex values. A muted output adds nothing.
#include <span>

#include "curve/summed_response.h"
#include "model/equalizer_manager.h"

namespace rm {

// Gain, polarity and delay of output c (zeros for an invalid output).
OutputTrim OutputTrimOf(const SceneProfile& profile, int c);

// Output c's phase (display units) with its polarity and delay, from the manager's curve. False
// for an invalid output or a short out.
bool OutputPhaseWithTrim(const EqualizerManager& m, int c, std::span<double> out);
// Output c's group delay in ms: its filters and bands (as its curve has them) plus its delay.
bool OutputGroupDelay(const EqualizerManager& m, int c, std::span<double> out);
// Group delay in ms of a summed curve of outputs, read from the slope of its phase.
bool SumGroupDelay(const EqualizerManager& m, std::span<const int> outputs, const ChannelCurve& sum,
                   std::span<double> out);

// The summed curve of outputs (0-9) from the manager's current curves. False (out untouched) when
// fewer than two valid outputs are given; a repeated output counts once.
bool SumOutputCurves(const EqualizerManager& m, std::span<const int> outputs, ChannelCurve& out);

}  // namespace rm
