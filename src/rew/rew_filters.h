#pragma once
// REW's filter-settings text for one output's equaliser bands. Writing gives one line per band,
//   Filter  1: ON  PK  Fc  1000 Hz  Gain  -3.0 dB  Q  1.41
// peaking bands as PK and all-pass bands as AP (no gain); a band type REW has no equivalent for is
// left out and named. Reading maps filter n to band n - 1: PK and AP filters are taken (OFF ones as
// disabled bands), unused ("None") slots leave their band flat, every other filter is skipped and
// named, and values beyond a band's ranges are limited and named. Text without a single REW filter
// line, or with no usable filter, is refused as a whole.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/profile/eq_band.h"

namespace rm::rew {

struct RewExport {
  std::string text;
  std::vector<std::string> skipped;  // "Band 4: type 3 has no REW filter type"
};
// `title` goes on the Notes line (for example the output's name).
RewExport WriteRewFilters(std::span<const EqBand> bands, std::string_view title);

struct RewImport {
  // Set when the text is refused; then nothing may be changed and `bands` is empty.
  std::optional<std::string> error;
  // One entry per band of the output: the filter of the same number, or nothing for a band that
  // no filter gives values to (the caller resets it).
  std::vector<std::optional<EqBand>> bands;
  std::vector<std::string> skipped;   // "Filter 4 (LS 6dB): no matching band type"
  std::vector<std::string> limited;   // "Filter 2: gain 15.0 dB limited to 12.0 dB"
  int filterLines = 0;
};
RewImport ReadRewFilters(std::string_view text, int bandCount);

// The lines a user reads after an import: what was taken, skipped and limited.
std::string DescribeImport(const RewImport& import);

}  // namespace rm::rew
