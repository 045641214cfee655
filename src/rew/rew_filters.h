#pragma once
// REW's filter-settings text for one output's equaliser bands. Writing gives one line per band,
//   Filter  1: ON  PK  Fc  1000 Hz  Gain  -3.0 dB  Q  1.41
// peaking bands as PK and all-pass bands as AP (no gain); a band type REW has no equivalent for is
// left out and named.
//
// Reading takes that layout and the table REW writes in newer versions (a header line
// "Number Enabled Control Type Frequency(Hz) Gain(dB) Q ..." and one row per filter). Filter lines
// are taken in file order: a line's number is its band (n -> band n - 1) unless an earlier line
// already took that band or a later one; then it takes the band after the previous line's. REW 5.31
// and later write 20 lines and two more numbered 1 and 2 for slots 21 and 22, which so land on
// bands 21 and 22. The decimal mark is decided once per file from the gains (see rew_number.h).
// PK and AP filters are taken (OFF ones as disabled bands), Modal filters as peaking, unused
// ("None") slots leave their band flat, every other filter is skipped. Every value goes to the
// nearest step of the amplifier's grid (band_grid.h) and within the band's limits; each change is
// reported with its line. Text without a single REW filter line, or with no usable filter, is
// refused as a whole.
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
  // One entry per band of the output: the filter of that slot, or nothing for a band that no
  // filter gives values to (the caller resets it).
  std::vector<std::optional<EqBand>> bands;
  std::vector<std::string> skipped;  // "Line 12, filter 4 (LS 6dB): no matching band type"
  std::vector<std::string> limited;  // "Line 14, filter 5: gain -20 dB limited to -18.0 dB"
  std::vector<std::string> rounded;  // "Line 9, filter 1: Q 5.657 rounded to 5.7"
  std::vector<std::string> notes;    // how the file was read: decimal comma, Modal, slots 21 and 22
  int filterLines = 0;
  int taken = 0;
};
RewImport ReadRewFilters(std::string_view text, int bandCount);

// What the user is asked before anything is sent: "Import 8 filters? 2 rounded, 1 skipped:" and
// the lines of each change.
std::string ImportQuestion(const RewImport& import);
// The lines a user reads after an import: what was taken, skipped, limited and rounded.
std::string DescribeImport(const RewImport& import);

}  // namespace rm::rew
