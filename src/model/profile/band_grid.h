#pragma once
// The steps in which the amplifier holds an equaliser band: whole hertz, Q in tenths (the request
// carries one tenths digit) and gain in tenths of a dB, each within the band's limits. Values
// computed or read from a file are put on this grid, to the nearest step, before they are shown as
// what will be sent: a value off the grid would be cut to the step below on its way out.
#include <algorithm>
#include <cmath>

#include "model/profile/eq_band.h"

namespace rm {

inline constexpr double kBandQStep = 0.1;
inline constexpr double kBandGainStep = 0.1;

// Nearest step, then the limit. NaN goes to the lower limit.
inline double SnapToStep(double v, double step, double lo, double hi) {
  if (!(v == v)) return lo;
  const double snapped = std::round(std::clamp(v, lo, hi) / step) * step;
  return std::clamp(snapped, lo, hi);
}
inline int SnapFreq(double hz) {
  if (!(hz == hz)) return kBandMinFreq;
  return static_cast<int>(std::lround(std::clamp(hz, double{kBandMinFreq}, double{kBandMaxFreq})));
}
inline float SnapQ(double q) { return static_cast<float>(SnapToStep(q, kBandQStep, kBandMinQ, kBandMaxQ)); }
inline float SnapGain(double db) {
  return static_cast<float>(SnapToStep(db, kBandGainStep, kBandMinGainDb, kBandMaxGainDb));
}

inline EqBand SnappedToGrid(EqBand b) {
  b.freq = SnapFreq(b.freq);
  b.eqFactor = SnapQ(b.eqFactor);
  b.eqGain = SnapGain(b.eqGain);
  return b;
}

}  // namespace rm
