/*
 * Maps curve values to pixel rows on a linear vertical axis and splits a curve into runs of
 * drawable points. ValueCurveRuns calls ValueToY for each point's row and FrequencyToX for its
 * column. Both it and LargestPlottedValue skip frequencies outside the plotted range through
 * Plotted.
 */
#include "curve/view_axis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rm {
namespace {

constexpr std::array<double, 6> kDelayTops = {1.0, 2.0, 5.0, 10.0, 20.0, 50.0};
constexpr double kPixelLimit = 1e6;

bool Plotted(double f) { return f >= kPlotMinFrequency && f <= kPlotMaxFrequency; }

}  // namespace

ValueAxis GroupDelayAxis(double maxMs) {
  double top = kDelayTops.back();
  for (double t : kDelayTops) {
    if (maxMs <= t) {
      top = t;
      break;
    }
  }
  // Example: maxMs 3 stops at 5, giving top 5 and bottom -1.25. NaN compares false with every
  // entry, so the top stays 50.
  return {top, -top / 4.0};
}

int ValueToY(const PlotArea& area, const ValueAxis& axis, double value) {
  const double span = axis.top - axis.bottom;
  if (span == 0.0 || std::isnan(value)) return area.bottom;
  // A linear map from value to row. With the axis 12 to -12 and rows 0 to 200, value 0 gives row
  // 100 and value 12 gives row 0.
  const double y = area.top + (axis.top - value) / span * (area.bottom - area.top);
  // Clamping before rounding keeps huge or infinite values within int range.
  return static_cast<int>(std::lround(std::clamp(y, -kPixelLimit, kPixelLimit)));
}

std::vector<std::vector<CurvePoint>> ValueCurveRuns(const PlotArea& area, const ValueAxis& axis,
                                                    std::span<const double> freq, std::span<const double> values,
                                                    double wrapJump) {
  std::vector<std::vector<CurvePoint>> runs;
  const size_t n = std::min(freq.size(), values.size());
  bool open = false;
  for (size_t k = 0; k < n; ++k) {
    if (!Plotted(freq[k])) {
      open = false;
      continue;
    }
    // Index k-1 is read only while a run is open, so the previous point was plotted. A jump larger
    // than wrapJump starts a new run.
    const bool wrapped = open && wrapJump > 0.0 && std::fabs(values[k] - values[k - 1]) > wrapJump;
    if (!open || wrapped) runs.emplace_back();
    open = true;
    const int y = ValueToY(area, axis, values[k]);
    runs.back().push_back({FrequencyToX(area, freq[k]), y, y});
  }
  return runs;
}

double LargestPlottedValue(std::span<const double> freq, std::span<const double> values) {
  double largest = 0.0;
  const size_t n = std::min(freq.size(), values.size());
  for (size_t k = 0; k < n; ++k) {
    if (Plotted(freq[k]) && std::isfinite(values[k])) largest = std::max(largest, values[k]);
  }
  return largest;
}

}  // namespace rm
