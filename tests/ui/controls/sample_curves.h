#pragma once
// Responses computed by the curve library on the standard 512-point grid, as the owner of the
// curve controls hands them over.
#include <vector>

#include "curve/curve_types.h"
#include "curve/frequency_grid.h"
#include "curve/response.h"

namespace rm::ui::test {

struct SampleCurve {
  std::vector<double> freq = std::vector<double>(kCurvePointCount);
  std::vector<double> db = std::vector<double>(kCurvePointCount);
  std::vector<double> phase = std::vector<double>(kCurvePointCount);
};

// One peaking band; phase in display units.
inline SampleCurve peaking_curve(double f0, double gain_db, double q) {
  SampleCurve c;
  ComputeFrequencyGrid(kCurveSampleRate, c.freq);
  ComputeBandResponse(kCurveSampleRate, f0, gain_db, q, kBandTypePeaking, c.freq, c.db, c.phase);
  for (double& p : c.phase) p = PhaseToDisplay(p);
  return c;
}

}  // namespace rm::ui::test
