#pragma once
// Numbers as REW writes them into its text files: a decimal point or, on systems set to a locale
// that writes a decimal comma, a comma, optionally glued to a unit ("1000Hz", "2,5kHz"). REW follows
// the system's locale, so one file uses one mark throughout; the reader decides it once per file.
// With a decimal comma, dots and the narrow/no-break spaces (U+00A0, U+202F) inside a number group
// thousands ("1.250" is 1250, "10 000" is 10000). With a decimal point a comma inside a number
// cannot be read safely ("1,250" could be either) and the number is malformed.
#include <optional>
#include <string_view>

namespace rm::rew {

enum class DecimalMark { kPoint, kComma };

struct RewNumber {
  std::optional<double> value;  // none when the token does not start with a finite number
  std::string_view unit;        // what follows the number (may be empty)
  bool malformed = false;       // a number is there but cannot be read with this decimal mark
};

RewNumber ReadRewNumber(std::string_view token, DecimalMark mark);

// The value alone, for a caller that only needs it (none when missing or malformed).
inline std::optional<double> ParseRewNumber(std::string_view token, DecimalMark mark = DecimalMark::kPoint,
                                            std::string_view* unit = nullptr) {
  const RewNumber n = ReadRewNumber(token, mark);
  if (unit) *unit = n.unit;
  if (n.malformed) return std::nullopt;
  return n.value;
}

// The mark a file uses, from the tokens that hold gains: a comma in any of them makes it a comma.
template <typename Range>
DecimalMark DecimalMarkOf(const Range& gainTokens) {
  for (std::string_view t : gainTokens) {
    if (t.find(',') != std::string_view::npos) return DecimalMark::kComma;
  }
  return DecimalMark::kPoint;
}

}  // namespace rm::rew
