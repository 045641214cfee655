/*
 * Fills the evaluation grid: entries 0..N-2 rise geometrically from (fs/2)^(1/(N-1)) to exactly
 * fs/2, and the sample rate itself closes it.
 */
#include "curve/frequency_grid.h"

#include <cmath>

namespace rm {

bool ComputeFrequencyGrid(double sampleRate, std::span<double> out) {
  const size_t n = out.size();
  if (n < 2) return false;
  const double logHalf = std::log10(sampleRate / 2.0);
  for (size_t k = 0; k + 1 < n; ++k) {
    out[k] = std::pow(10.0, static_cast<double>(k + 1) * logHalf / static_cast<double>(n - 1));
  }
  out[n - 1] = sampleRate;
  return true;
}

}  // namespace rm
