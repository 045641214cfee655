/*
 * Turns one output's crossover filters and bands, as held in a profile, into curve parameters.
 */
#include "model/profile/curve_params.h"

namespace rm {
namespace {

CrossoverFilterParams FilterParamsOf(const FilterConfig& f) {
  // Only a bypass value of exactly 1 marks the filter as bypassed.
  return CrossoverFilterParams{static_cast<double>(f.fs), f.slope, f.type, f.bypass == 1};
}

}  // namespace

ChannelCurveParams CurveParamsOf(const SceneProfile& profile, int c, bool eqBypass) {
  ChannelCurveParams params;
  const ChannelSettings* ch = profile.outputs.at(c);
  // An output index out of range gives default parameters with no bands.
  if (!ch) return params;
  params.hp = FilterParamsOf(ch->crossover.hp);
  params.lp = FilterParamsOf(ch->crossover.lp);
  const std::span<const EqBand> row = profile.BandRow(c);
  params.bands.reserve(row.size());
  for (const EqBand& b : row) {
    // A disabled band, or every band when eqBypass is set, keeps its place with gain 0, so the
    // list holds one entry per BandRow slot.
    const double gain = (!eqBypass && b.enable == 1) ? static_cast<double>(b.eqGain) : 0.0;
    params.bands.push_back({static_cast<double>(b.freq), gain, static_cast<double>(b.eqFactor), b.type});
  }
  return params;
}

}  // namespace rm
