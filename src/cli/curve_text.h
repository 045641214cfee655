#pragma once
// The response curves the window draws, as text: CSV with every chosen output side by side, or
// REW's text import format for one output. Values are the manager's: frequency in Hz, magnitude in
// dB, phase in degrees (the curve's display scale, where +-12 is +-180 degrees).
#include <string>
#include <vector>

#include "model/equalizer_manager.h"

namespace rm::cli {

inline constexpr double kDegreesPerPhaseUnit = 15.0;

// outputs: 0-9, in the order given; a summed curve, when given, adds the SUM_db and SUM_phase_deg
// columns.
std::string CurveCsv(const EqualizerManager& manager, const std::vector<int>& outputs,
                     const ChannelCurve* sum = nullptr);
std::string CurveRew(const EqualizerManager& manager, int output);

}  // namespace rm::cli
