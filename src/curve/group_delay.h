#pragma once
// Group delay (how late each frequency arrives) of the sections an output is built from, exact
// from each section's coefficients, and of any phase curve, from the slope of its phase.
#include <span>

#include "curve/channel_curve.h"
#include "curve/curve_types.h"

namespace rm {

// Group delay in samples of one section at the angular frequency w (radians per sample):
// for a polynomial P(z) = sum p_k z^k with z = e^-jw it is Re(sum k p_k z^k / P(z)), and the
// section's is that of its numerator less that of its denominator. A numerator zero on the unit
// circle at w (a crossover's stop band at DC or Nyquist) adds nothing there.
double SectionGroupDelaySamples(const Biquad& f, double w);

// Group delay in ms of a channel's filters and bands (as the engine designs them) plus a pure
// delay, on every grid point. Returns false (out untouched) when out is shorter than the grid.
bool ChannelGroupDelayMs(const ChannelCurveParams& params, const CurveGrid& grid, double delayMs,
                         std::span<double> out);

// Group delay in ms from a phase curve in display units (+-pi -> +-12) on a frequency grid: the
// phase is unwrapped after `referenceDelayMs` of pure delay is taken out (so that a long delay does
// not turn by more than half a turn between grid points), differentiated with central differences
// and the reference added back. Returns false (out untouched) for fewer than 3 points or a short out.
bool GroupDelayFromPhaseMs(std::span<const double> freq, std::span<const double> phaseDisplay, double referenceDelayMs,
                           std::span<double> out);

}  // namespace rm
