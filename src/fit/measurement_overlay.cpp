/*
 * Picks the curve frequencies inside the measurement, reads its level and adds the filter response
 * there, then shifts both series by one amount so the measured mean equals referenceDb.
 */
#include "fit/measurement_overlay.h"

namespace rm::fit {

MeasurementOverlay OverlayOn(const rew::Measurement& m, std::span<const double> freq, std::span<const double> filtersDb,
                             double referenceDb) {
  MeasurementOverlay out;
  // Mismatched sizes or an empty measurement give an empty overlay.
  if (m.freq.empty() || freq.size() != filtersDb.size()) return out;
  for (size_t i = 0; i < freq.size(); ++i) {
    if (freq[i] < m.freq.front() || freq[i] > m.freq.back()) continue;
    out.freq.push_back(freq[i]);
    out.measured.push_back(rew::LevelAt(m, freq[i]));
    out.predicted.push_back(out.measured.back() + filtersDb[i]);
  }
  if (out.freq.empty()) return out;
  // The curve's frequencies are log-spaced, so a plain mean weighs every octave alike.
  double mean = 0.0;
  for (double v : out.measured) mean += v;
  mean /= static_cast<double>(out.measured.size());
  // Example: measured mean 82 dB, reference 75 dB: both series move by -7 dB, so their difference
  // stays the filter response.
  const double shift = referenceDb - mean;
  for (double& v : out.measured) v += shift;
  for (double& v : out.predicted) v += shift;
  return out;
}

}  // namespace rm::fit
