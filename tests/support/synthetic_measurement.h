#pragma once
// Measurements made up for the fit's tests and benchmarks: a flat speaker at 75 dB with a few
// known peaking deviations (room modes as peaks, a few shallow dips) plus Gaussian noise, on 1/48
// octave from 20 Hz to 20 kHz. The same seed gives the same measurement.
#include <cmath>
#include <random>
#include <vector>

#include "fit/fit_curve.h"

namespace rm::test {

struct SyntheticMeasurement {
  rew::Measurement measurement;
  std::vector<CurveBandParams> deviations;
};

inline SyntheticMeasurement MakeSyntheticMeasurement(unsigned seed, int deviations, double noiseDb = 0.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  SyntheticMeasurement out;
  ChannelCurveParams params;
  for (int k = 0; k < deviations; ++k) {
    CurveBandParams b;
    b.freq = 30.0 * std::pow(15000.0 / 30.0, unit(rng));
    b.q = 1.0 + 5.0 * unit(rng);
    // Peaks up to 9 dB; about one in four a dip of 1 ... 3 dB, within the default boost.
    b.gainDb = unit(rng) < 0.25 ? -(1.0 + 2.0 * unit(rng)) : 3.0 + 6.0 * unit(rng);
    params.bands.push_back(b);
  }
  out.deviations = params.bands;
  const int points = 48 * 10 + 1;
  for (int i = 0; i < points; ++i) out.measurement.freq.push_back(20.0 * std::pow(1000.0, double(i) / (points - 1)));
  const std::vector<double> shape = fit::FiltersOn(params, out.measurement.freq);
  std::normal_distribution<double> noise(0.0, noiseDb);
  for (double db : shape) out.measurement.spl.push_back(75.0 + db + noise(rng));
  return out;
}

}  // namespace rm::test
