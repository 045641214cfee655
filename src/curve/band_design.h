#pragma once
// Equaliser band designs: the peaking band and the all-pass band.
#include "curve/curve_types.h"

namespace rm {

// Peaking band of gain gainDb (exact at f0, unity far away) and quality q; cuts are the mirror
// image of boosts because the band width term is scaled by the linear gain when it is below 1.
Biquad DesignPeakingBand(double sampleRate, double f0, double gainDb, double q);

// All-pass band at f0 with quality q: unit magnitude, only its phase shows.
Biquad DesignAllpassBand(double sampleRate, double f0, double q);

}  // namespace rm
