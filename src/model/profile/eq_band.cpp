#include "model/profile/eq_band.h"

#include <algorithm>

namespace rm {

EqBand LimitedForSend(const EqBand& band) {
  EqBand out = band;
  // NaN compares false everywhere; it is mapped to the lower limit rather than passed on.
  out.eqFactor = band.eqFactor >= kBandMinQ ? std::min(band.eqFactor, kBandMaxQ) : kBandMinQ;
  out.eqGain = band.eqGain >= kBandMinGainDb ? std::min(band.eqGain, kBandMaxGainDb) : kBandMinGainDb;
  out.freq = std::clamp(band.freq, kBandMinFreq, kBandMaxFreq);
  return out;
}

}  // namespace rm
