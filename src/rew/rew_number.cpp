#include "rew/rew_number.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rm::rew {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Length of a no-break space (C2 A0) or narrow no-break space (E2 80 AF) at `s[i]`, else 0.
size_t GroupingSpaceAt(std::string_view s, size_t i) {
  if (s.substr(i, 2) == "\xC2\xA0") return 2;
  if (s.substr(i, 3) == "\xE2\x80\xAF") return 3;
  return 0;
}

}  // namespace

RewNumber ReadRewNumber(std::string_view token, DecimalMark mark) {
  // Long tokens are no number REW writes; they are refused before copying.
  constexpr size_t kMaxToken = 32;
  RewNumber out;
  if (token.empty() || token.size() > kMaxToken) return out;
  std::string number;
  size_t i = 0;
  if (token[i] == '-' || token[i] == '+') number += token[i++];
  bool sawDigit = false;
  bool sawDecimal = false;
  while (i < token.size()) {
    const char c = token[i];
    if (IsDigit(c)) {
      number += c;
      sawDigit = true;
      ++i;
      continue;
    }
    // A separator counts as part of the number only between digits ("1.250", not "1." before a unit).
    const size_t space = GroupingSpaceAt(token, i);
    const size_t width = space ? space : 1;
    const bool digitFollows = i + width < token.size() && IsDigit(token[i + width]);
    if (!sawDigit || !digitFollows) break;
    if (space || (mark == DecimalMark::kComma && c == '.')) {
      i += width;  // grouping
    } else if ((mark == DecimalMark::kComma && c == ',') || (mark == DecimalMark::kPoint && c == '.')) {
      if (sawDecimal) {
        out.malformed = true;
        return out;
      }
      sawDecimal = true;
      number += '.';
      ++i;
    } else if (c == ',') {
      out.malformed = true;
      return out;
    } else {
      break;
    }
  }
  if (!sawDigit) return out;
  const double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return out;
  // A trailing mark with no digits after it ("63." or "63,") belongs to the number, not the unit.
  if (i < token.size() && (token[i] == '.' || token[i] == ',') && (i + 1 == token.size() || !IsDigit(token[i + 1]))) {
    if (token[i] == ',' && mark == DecimalMark::kPoint) {
      out.malformed = true;
      return out;
    }
    ++i;
  }
  out.value = v;
  out.unit = token.substr(i);
  return out;
}

}  // namespace rm::rew
