/*
 * Adds outputs as complex amplitudes on a shared frequency grid. Each input's dB and display phase
 * become a phasor that is scaled by its gain and polarity and turned by its delay. The sum is
 * converted back to dB and wrapped display phase. TrimmedPhase applies the same trim to a single
 * phase curve without summing.
 */
#include "curve/summed_response.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "curve/curve_types.h"
#include "curve/response.h"

namespace rm {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Amplitude = e^(dB * ln 10 / 20): one exp per point instead of a pow.
constexpr double kNepersPerDb = std::numbers::ln10 / 20.0;

// The trim's extra phase at f in radians.
double TrimRadians(const OutputTrim& trim, double f) {
  // Example: 1 kHz with 0.5 ms gives -pi, and inversion adds pi, for 0 in total.
  return (trim.inverted ? std::numbers::pi : 0.0) - kTwoPi * f * trim.delayMs / 1000.0;
}

}  // namespace

bool TrimmedPhase(std::span<const double> freq, std::span<const double> phaseDisplay, const OutputTrim& trim,
                  std::span<double> out) {
  const size_t n = freq.size();
  if (phaseDisplay.size() < n || out.size() < n) return false;
  for (size_t k = 0; k < n; ++k) {
    // The phase goes back to radians, the trim is added, and the result is rewrapped into (-pi,
    // pi].
    out[k] = PhaseToDisplay(phaseDisplay[k] / kPhaseDisplayPerRadian + TrimRadians(trim, freq[k]));
  }
  return true;
}

bool SumResponses(std::span<const double> freq, std::span<const SumInput> inputs, std::span<double> outDb,
                  std::span<double> outPhaseDisplay) {
  const size_t n = freq.size();
  if (inputs.empty() || outDb.size() < n || outPhaseDisplay.size() < n) return false;
  for (const SumInput& in : inputs) {
    if (in.magnitudeDb.size() < n || in.phaseDisplay.size() < n) return false;
  }
  std::vector<double> re(n, 0.0), im(n, 0.0);
  for (const SumInput& in : inputs) {
    const double seconds = in.trim.delayMs / 1000.0;
    // Flipping the amplitude's sign equals the half turn that TrimRadians adds.
    const double polarity = in.trim.inverted ? -1.0 : 1.0;
    for (size_t k = 0; k < n; ++k) {
      // A point at the floor (-400 dB) adds 1e-20 of amplitude: nothing that shows.
      const double amplitude = polarity * std::exp((in.magnitudeDb[k] + in.trim.gainDb) * kNepersPerDb);
      const double angle = in.phaseDisplay[k] / kPhaseDisplayPerRadian - kTwoPi * freq[k] * seconds;
      re[k] += amplitude * std::cos(angle);
      im[k] += amplitude * std::sin(angle);
    }
  }
  for (size_t k = 0; k < n; ++k) {
    const double power = re[k] * re[k] + im[k] * im[k];
    // The power > 0 test keeps log10 away from zero, and a level under -400 dB also takes the
    // floor. Two equal 0 dB inputs give 6.02 dB in phase; if one is inverted they cancel exactly
    // to the floor.
    if (power > 0.0 && 10.0 * std::log10(power) > kFloorDb) {
      outDb[k] = 10.0 * std::log10(power);
      outPhaseDisplay[k] = PhaseToDisplay(std::atan2(im[k], re[k]));
    } else {
      outDb[k] = kFloorDb;
      outPhaseDisplay[k] = 0.0;
    }
  }
  return true;
}

}  // namespace rm
