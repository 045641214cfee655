#pragma once
// Reads a response at single frequencies: a three-entry grid {f, 24000, 48000} puts f at its
// true angular frequency for a 48 kHz sample rate.
#include <array>

#include "curve/crossover_design.h"
#include "curve/response.h"

namespace rm::test {

struct PointValue {
  double db = 0.0;
  double phase = 0.0;
};

inline PointValue SectionAt(const Biquad& f, double freq) {
  const std::array<double, 3> grid = {freq, 24000.0, 48000.0};
  std::array<double, 3> db{}, phase{};
  EvaluateResponse(f, grid, db, phase);
  return {db[0], phase[0]};
}

inline PointValue CrossoverAt(FilterSide side, double fc, int order, int type, double freq) {
  const std::array<double, 3> grid = {freq, 24000.0, 48000.0};
  std::array<double, 3> db{}, phase{};
  ComputeCrossoverResponse(side, fc, order, type, grid, db, phase);
  return {db[0], phase[0]};
}

}  // namespace rm::test
