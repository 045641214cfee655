/*
 * Picks a reset frequency table by band count: 21 and 11 bands each have a table, and any other
 * count gets an empty span.
 */
#include "model/profile/band_defaults.h"

#include <array>

namespace rm {
namespace {

constexpr std::array<int32_t, 21> k21Bands = {20,  28,   40,   56,   80,   112,  160,  220,   315,   450,  630,
                                              890, 1250, 1800, 2500, 3600, 5000, 7100, 10000, 14000, 20000};
constexpr std::array<int32_t, 11> k11Bands = {20, 40, 80, 160, 315, 630, 1250, 2500, 5000, 10000, 20000};

}  // namespace

// The spans view namespace-scope constexpr arrays, so they stay valid for the whole run.
std::span<const int32_t> DefaultBandFrequencies(int bandCount) {
  if (bandCount == static_cast<int>(k21Bands.size())) return k21Bands;
  if (bandCount == static_cast<int>(k11Bands.size())) return k11Bands;
  return {};
}

}  // namespace rm
