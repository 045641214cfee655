#pragma once
// Per-call response routines: every section is evaluated point by point on the grid and its dB
// and phase are summed. They are the reference the cached engine (channel_curve.h) is held to, and
// they serve callers that draw a single filter.
#include <span>

#include "curve/crossover_design.h"
#include "curve/curve_types.h"

namespace rm {

// Band type codes of an equaliser band.
inline constexpr int kBandTypePeaking = 0;
inline constexpr int kBandTypeAllpass = 1;

// Magnitude (dB) and phase (radians) of one section at every grid point. The angular frequency of
// a point f is 2 pi f / (2 F) with F the grid's second-to-last entry (the half sample rate). A point
// where |H|^2 <= 1e-8 reads -400 dB and phase 0. Returns false (outputs untouched) when the grid
// has fewer than 2 points or an output is shorter than the grid.
bool EvaluateResponse(const Biquad& f, std::span<const double> grid, std::span<double> outDb,
                      std::span<double> outPhase);

// Designs a crossover filter and writes the sum of its sections' responses (both outputs start
// at 0). Crossovers are always designed at 48 kHz.
bool ComputeCrossoverResponse(FilterSide side, double fc, int order, int type, std::span<const double> grid,
                              std::span<double> outDb, std::span<double> outPhase);

// Response of one equaliser band: all-pass for band type 1, peaking for any other type.
bool ComputeBandResponse(double sampleRate, double f0, double gainDb, double q, int bandType,
                         std::span<const double> grid, std::span<double> outDb, std::span<double> outPhase);

// The section a band type designs.
Biquad DesignBand(double sampleRate, double f0, double gainDb, double q, int bandType);

// Wraps a phase in radians into (-pi, pi] and converts it to display units (+-pi -> +-12).
double PhaseToDisplay(double radians);

}  // namespace rm
