#pragma once
// Mapping between curve values and pixels of the plot rectangle, used for drawing and hit testing.
// The frequency axis is logarithmic from 20 Hz to 20 kHz; the level axis has the 0 dB line at y0,
// +12 dB at the top edge and -18 dB at the bottom edge. Phase curves (display units, +-pi = +-12)
// use the level mapping.
#include <span>
#include <vector>

namespace rm {

struct PlotArea {
  int left = 0;    // L
  int width = 0;   // W
  int top = 0;     // T
  int zeroDb = 0;  // y0
  int bottom = 0;  // Bt
};

inline constexpr double kPlotMinFrequency = 20.0;
inline constexpr double kPlotMaxFrequency = 20000.0;
inline constexpr double kPlotTopDb = 12.0;
inline constexpr double kPlotBottomDb = -18.0;

int FrequencyToX(const PlotArea& area, double freq);
int XToFrequency(const PlotArea& area, int x);
int DbToY(const PlotArea& area, double db);
double YToDb(const PlotArea& area, int y);

struct CurvePoint {
  int x = 0;
  int yMagnitude = 0;
  int yPhase = 0;
  bool operator==(const CurvePoint&) const = default;
};

// Points of one channel's curve, walked from the last sample to the first. Samples outside
// 10 .. 20 100 Hz are skipped; the first point inside the plot is taken as it is, each later one is
// the mean of itself and the previous point; a sample left of the plot repeats the previous point.
std::vector<CurvePoint> ComputeCurvePoints(const PlotArea& area, std::span<const double> freq,
                                           std::span<const double> magnitudeDb, std::span<const double> phaseDisplay);

// The points a cubic Bezier path is drawn through: all but the last, and never more than the
// largest count of the form 3k + 1 (385 of the 386 points of the standard grid).
std::span<const CurvePoint> BezierInput(std::span<const CurvePoint> points);

}  // namespace rm
