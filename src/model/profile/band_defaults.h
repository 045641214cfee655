#pragma once
// Centre frequencies a band reset gives, by the output's band count.
#include <cstdint>
#include <span>

namespace rm {

// The table for 21 or 11 bands; empty for any other count.
std::span<const int32_t> DefaultBandFrequencies(int bandCount);

}  // namespace rm
