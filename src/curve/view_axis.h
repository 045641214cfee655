#pragma once
// The vertical axes of the curve control's phase and group-delay views: a linear value range from
// the plot's top edge to its bottom edge, and the points of a curve on it. A phase curve is broken
// where it wraps from +180 to -180 degrees, so that no line crosses the plot at a wrap.
#include <span>
#include <vector>

#include "curve/plot_mapping.h"

namespace rm {

struct ValueAxis {
  double top = 1.0;     // value at the plot's top edge
  double bottom = 0.0;  // value at its bottom edge
  bool operator==(const ValueAxis&) const = default;
};

// Phase in display units (+-12 = +-180 degrees) fills the plot.
inline constexpr ValueAxis kPhaseAxis{12.0, -12.0};

// A group-delay axis in ms whose top is the smallest of 1, 2, 5, 10, 20 and 50 ms not below
// maxMs (50 for anything longer, NaN included), and whose bottom lies a quarter of that below 0.
ValueAxis GroupDelayAxis(double maxMs);

// Pixel row of a value (limited far off screen for values beyond the axis).
int ValueToY(const PlotArea& area, const ValueAxis& axis, double value);

// Runs of points of a curve on the plotted frequencies (20 Hz - 20 kHz), from low to high; a run
// ends where two neighbouring values differ by more than wrapJump (0: never).
std::vector<std::vector<CurvePoint>> ValueCurveRuns(const PlotArea& area, const ValueAxis& axis,
                                                    std::span<const double> freq, std::span<const double> values,
                                                    double wrapJump);

// The largest value on the plotted frequencies (0 for none).
double LargestPlottedValue(std::span<const double> freq, std::span<const double> values);

}  // namespace rm
