/*
 * Turns a band's frequency, gain and quality into biquad coefficients at a given sample rate: a
 * peaking band, whose width term is scaled down for cuts, and an all-pass band.
 */
#include "curve/band_design.h"

#include <cmath>
#include <numbers>

namespace rm {

Biquad DesignPeakingBand(double sampleRate, double f0, double gainDb, double q) {
  const double gain = std::pow(10.0, gainDb / 20.0);
  const double w0 = 2.0 * std::numbers::pi * f0 / sampleRate;
  const double s = std::sin(w0);
  const double cw = std::cos(w0);
  // Lower edge of a band of relative width 1/q, geometrically centred on w0.
  const double w1 = w0 * (std::sqrt(4.0 * q * q + 1.0) - 1.0) / (2.0 * q);
  double t = std::sin(w1) * s / (2.0 * (std::cos(w1) - cw));
  if (gain < 1.0) t *= gain;
  const double v = 2.0 * t + s;
  Biquad f;
  // Every coefficient is divided by v, so the stored a[0] is exactly 1.
  f.a = {1.0, -4.0 * t * cw / v, (2.0 * t - s) / v};
  f.b = {(2.0 * t + gain * s) / v, -4.0 * t * cw / v, (2.0 * t - gain * s) / v};
  return f;
}

Biquad DesignAllpassBand(double sampleRate, double f0, double q) {
  const double w = 2.0 * std::numbers::pi * f0 / sampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double a1 = -2.0 * std::cos(w) / (1.0 + alpha);
  const double a2 = (1.0 - alpha) / (1.0 + alpha);
  Biquad f;
  f.a = {1.0, a1, a2};
  // The numerator is the denominator reversed, which holds |H| at exactly 1 at every frequency.
  f.b = {a2, a1, 1.0};
  return f;
}

}  // namespace rm
