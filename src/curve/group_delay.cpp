#include "curve/group_delay.h"

#include <cmath>
#include <numbers>
#include <algorithm>
#include <vector>

namespace rm {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A polynomial value this close to zero is a zero on the unit circle.
constexpr double kZeroPower = 1e-20;

// Re(sum k p_k z^k / P(z)) for a three-term polynomial with z = e^-jw, given cos and sin of w and
// 2w; 0 at a zero of P.
inline double PolynomialGroupDelay(double p0, double p1, double p2, double c1, double s1, double c2, double s2) {
  const double pr = p0 + p1 * c1 + p2 * c2, pi = -(p1 * s1 + p2 * s2);
  const double kr = p1 * c1 + 2.0 * p2 * c2, ki = -(p1 * s1 + 2.0 * p2 * s2);
  const double power = pr * pr + pi * pi;
  return power < kZeroPower ? 0.0 : (kr * pr + ki * pi) / power;
}

inline double SectionGroupDelayAt(const Biquad& f, double c1, double s1, double c2, double s2) {
  return PolynomialGroupDelay(f.b[0], f.b[1], f.b[2], c1, s1, c2, s2) -
         PolynomialGroupDelay(1.0, f.a[1], f.a[2], c1, s1, c2, s2);
}

}  // namespace

double SectionGroupDelaySamples(const Biquad& f, double w) {
  return SectionGroupDelayAt(f, std::cos(w), std::sin(w), std::cos(2.0 * w), std::sin(2.0 * w));
}

bool ChannelGroupDelayMs(const ChannelCurveParams& params, const CurveGrid& grid, double delayMs,
                         std::span<double> out) {
  const size_t n = grid.size();
  if (out.size() < n) return false;
  std::vector<Biquad> sections = ChannelSections(params);
  // A flat peaking band (0 dB) is exactly 1: it delays nothing.
  std::erase_if(sections, [](const Biquad& f) { return f.b[0] == 1.0 && f.b[1] == f.a[1] && f.b[2] == f.a[2]; });
  const double msPerSample = 1000.0 / grid.sample_rate();
  // The grid's cached cos and sin of w and 2w: the engine's own angular frequencies.
  const double* c1 = grid.Cosines().data();
  const double* s1 = grid.Sines().data();
  const double* c2 = grid.DoubleAngleCosines().data();
  const double* s2 = grid.DoubleAngleSines().data();
  for (size_t k = 0; k < n; ++k) {
    double samples = 0.0;
    for (const Biquad& s : sections) samples += SectionGroupDelayAt(s, c1[k], s1[k], c2[k], s2[k]);
    out[k] = samples * msPerSample + delayMs;
  }
  return true;
}

bool GroupDelayFromPhaseMs(std::span<const double> freq, std::span<const double> phaseDisplay, double referenceDelayMs,
                           std::span<double> out) {
  const size_t n = freq.size();
  if (n < 3 || phaseDisplay.size() < n || out.size() < n) return false;
  const double seconds = referenceDelayMs / 1000.0;
  std::vector<double> phase(n);
  double previous = 0.0, turns = 0.0;
  for (size_t k = 0; k < n; ++k) {
    // The reference delay's own turning is taken out before the wrap is judged.
    double wrapped = phaseDisplay[k] / kPhaseDisplayPerRadian + kTwoPi * freq[k] * seconds;
    wrapped = std::remainder(wrapped, kTwoPi);
    if (k > 0) turns += std::round((previous - wrapped) / kTwoPi);
    previous = wrapped;
    phase[k] = wrapped + turns * kTwoPi;
  }
  for (size_t k = 0; k < n; ++k) {
    const size_t lo = k == 0 ? 0 : k - 1;
    const size_t hi = k + 1 < n ? k + 1 : n - 1;
    const double dw = kTwoPi * (freq[hi] - freq[lo]);
    out[k] = (dw > 0.0 ? -(phase[hi] - phase[lo]) / dw * 1000.0 : 0.0) + referenceDelayMs;
  }
  return true;
}

}  // namespace rm
