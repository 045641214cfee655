/*
 * Converts frequency and level to plot pixels and back, with a log10 frequency axis and a level
 * axis that has one linear scale above y0 and another below it. ComputeCurvePoints maps and
 * smooths grid samples, and BezierInput trims the result to a length a cubic path accepts.
 */
#include "curve/plot_mapping.h"

#include <algorithm>
#include <cmath>

namespace rm {
namespace {

// The margins let samples just beyond 20 Hz and 20 kHz still yield points.
constexpr double kSkipBelowHz = kPlotMinFrequency - 10.0;
constexpr double kSkipAboveHz = kPlotMaxFrequency + 100.0;
// Pixel values far beyond any screen; a non-finite input maps to the edge it tends to.
constexpr double kPixelLimit = 1e6;

// NaN becomes 0 and the rest is clamped to ±1e6, since casting an out-of-range double to int is
// undefined.
int TruncatePixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

double LogSpan() { return std::log10(kPlotMaxFrequency) - std::log10(kPlotMinFrequency); }

}  // namespace

int FrequencyToX(const PlotArea& area, double freq) {
  // A frequency of 0 or below has no place on a logarithmic axis: it goes to the far left.
  const double logF = freq > 0.0 ? std::log10(freq) : -kPixelLimit;
  // Example: left 0, width 600, 2 kHz: 600 * (3.301 - 1.301) / 3 = 400.
  return TruncatePixel(area.left + area.width * (logF - std::log10(kPlotMinFrequency)) / LogSpan());
}

int XToFrequency(const PlotArea& area, int x) {
  if (area.width <= 0) return static_cast<int>(kPlotMinFrequency);
  // Inverse of FrequencyToX: in that example x 400 gives 10^(1.301 + 2) = 2000 Hz.
  const double logF = std::log10(kPlotMinFrequency) + (x - area.left) * LogSpan() / area.width;
  // Clamped so that the result fits an int whatever x is.
  return static_cast<int>(std::round(std::pow(10.0, std::clamp(logF, -3.0, 9.0))));
}

int DbToY(const PlotArea& area, double db) {
  // Example: top 0, y0 120, bottom 300: +6 dB gives 120 - 720 / 12 = 60, and -9 dB gives 120 +
  // 1620 / 18 = 210; the quotient is truncated, not rounded.
  if (db > 0.0) { return TruncatePixel(area.zeroDb - std::round((area.zeroDb - area.top) * db) / kPlotTopDb); }
  if (db < 0.0) { return TruncatePixel(area.zeroDb - std::round((area.bottom - area.zeroDb) * db) / -kPlotBottomDb); }
  return area.zeroDb;
}

double YToDb(const PlotArea& area, int y) {
  // Inverse of DbToY: y 60 in that example reads 6 dB.
  if (y < area.zeroDb && area.top != area.zeroDb) {
    return (y - area.zeroDb) * 100.0 / (area.top - area.zeroDb) * kPlotTopDb / 100.0;
  }
  if (y > area.zeroDb && area.bottom != area.zeroDb) {
    return (area.zeroDb - y) * 100.0 / (area.bottom - area.zeroDb) * -kPlotBottomDb / 100.0;
  }
  return 0.0;
}

std::vector<CurvePoint> ComputeCurvePoints(const PlotArea& area, std::span<const double> freq,
                                           std::span<const double> magnitudeDb, std::span<const double> phaseDisplay) {
  std::vector<CurvePoint> points;
  const size_t n = std::min({freq.size(), magnitudeDb.size(), phaseDisplay.size()});
  points.reserve(n);
  for (size_t i = n; i-- > 0;) {
    if (freq[i] < kSkipBelowHz || freq[i] > kSkipAboveHz) continue;
    const double x = FrequencyToX(area, freq[i]);
    const double ym = DbToY(area, magnitudeDb[i]);
    const double yp = DbToY(area, phaseDisplay[i]);
    if (points.empty()) {
      points.push_back({TruncatePixel(std::round(x)), TruncatePixel(std::round(ym)), TruncatePixel(std::round(yp))});
    } else if (x < area.left) {
      points.push_back(points.back());
    } else {
      const CurvePoint prev = points.back();
      // prev is already smoothed, so each new point lands halfway between it and the new sample: x
      // 396 after 400 gives 398.
      points.push_back({TruncatePixel(std::round((x + prev.x) / 2.0)),
                        TruncatePixel(std::round((ym + prev.yMagnitude) / 2.0)),
                        TruncatePixel(std::round((yp + prev.yPhase) / 2.0))});
    }
  }
  return points;
}

std::span<const CurvePoint> BezierInput(std::span<const CurvePoint> points) {
  if (points.size() < 2) return {};
  const size_t usable = points.size() - 1;
  // Keeps 3k + 1 points, a start point plus three per cubic segment: 10 points give 9 - (8 % 3) =
  // 7.
  return points.first(usable - (usable - 1) % 3);
}

}  // namespace rm
