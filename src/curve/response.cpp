/*
 * Evaluates one section at a time on a grid, taking the grid's second-to-last entry as half the
 * sample rate and applying a -400 dB floor. Crossover designs add their sections' dB and radians,
 * and PhaseToDisplay rewraps a phase into display units.
 */
#include "curve/response.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "curve/band_design.h"
#include "curve/section_eval.h"

namespace rm {
namespace {

bool Fits(std::span<const double> grid, std::span<double> a, std::span<double> b) {
  // At least two points are needed, because EvaluateResponse reads grid[size - 2] as the half
  // rate.
  return grid.size() >= 2 && a.size() >= grid.size() && b.size() >= grid.size();
}

}  // namespace

bool EvaluateResponse(const Biquad& f, std::span<const double> grid, std::span<double> outDb,
                      std::span<double> outPhase) {
  if (!Fits(grid, outDb, outPhase)) return false;
  const double halfRate = grid[grid.size() - 2];
  for (size_t k = 0; k < grid.size(); ++k) {
    // w = pi f / F, so F itself lands on Nyquist (pi) and the final sample-rate entry on 2 pi.
    const double w = 2.0 * std::numbers::pi * grid[k] / (2.0 * halfRate);
    const ComplexValue h = EvaluateSectionAt(f, std::cos(w), std::sin(w));
    const double p = PowerOf(h);
    if (p > kFloorPower) {
      outDb[k] = 10.0 * std::log10(p);
      outPhase[k] = std::atan2(h.im, h.re);
    } else {
      outDb[k] = kFloorDb;
      outPhase[k] = 0.0;
    }
  }
  return true;
}

bool ComputeCrossoverResponse(FilterSide side, double fc, int order, int type, std::span<const double> grid,
                              std::span<double> outDb, std::span<double> outPhase) {
  if (!Fits(grid, outDb, outPhase)) return false;
  const size_t n = grid.size();
  // Zeroed because sections are added in; with no used section the result is 0 dB and phase 0. The
  // summed phase is not rewrapped.
  for (size_t k = 0; k < n; ++k) outDb[k] = outPhase[k] = 0.0;
  const CrossoverSections sections = DesignCrossoverSections(side, fc, order, type);
  std::vector<double> db(n), phase(n);
  for (int s = 0; s < kMaxCrossoverSections; ++s) {
    const auto section = CrossoverSectionBiquad(sections, side, s);
    if (!section) continue;
    // Cannot fail here: db and phase have n entries and the grid has passed Fits.
    EvaluateResponse(*section, grid, db, phase);
    for (size_t k = 0; k < n; ++k) {
      outDb[k] += db[k];
      outPhase[k] += phase[k];
    }
  }
  return true;
}

Biquad DesignBand(double sampleRate, double f0, double gainDb, double q, int bandType) {
  // gainDb is not passed on for the all-pass band.
  return bandType == kBandTypeAllpass ? DesignAllpassBand(sampleRate, f0, q)
                                      : DesignPeakingBand(sampleRate, f0, gainDb, q);
}

bool ComputeBandResponse(double sampleRate, double f0, double gainDb, double q, int bandType,
                         std::span<const double> grid, std::span<double> outDb, std::span<double> outPhase) {
  return EvaluateResponse(DesignBand(sampleRate, f0, gainDb, q, bandType), grid, outDb, outPhase);
}

double PhaseToDisplay(double radians) {
  constexpr double kPi = std::numbers::pi;
  // fmod keeps the dividend's sign, so a negative input can fall at or below -pi and needs the +2
  // pi step: -3 pi / 2 becomes pi / 2, shown as 6, and exactly -pi shows as +12.
  double r = std::fmod(radians + kPi, 2.0 * kPi) - kPi;
  if (r <= -kPi) {
    r += 2.0 * kPi;
  } else if (r > kPi) {
    r -= 2.0 * kPi;
  }
  return r * kPhaseDisplayPerRadian;
}

}  // namespace rm
