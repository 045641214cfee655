/*
 * Reads numbers typed into edit boxes. TrimSpaces removes white space at both ends, and
 * ParseNumberWithUnit reads a leading decimal number with strtod. It then accepts only empty
 * remaining text or the given unit, compared byte by byte without ASCII case.
 */
#include "model/units/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rm {

std::string_view TrimSpaces(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<double> ParseNumberWithUnit(std::string_view text, std::string_view unit) {
  // Copied into a std::string because strtod needs a zero-terminated buffer.
  const std::string s(TrimSpaces(text));
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Rejects text where strtod consumed nothing, and values it read as infinity or NaN.
  if (end == s.c_str() || !std::isfinite(v)) return std::nullopt;
  const std::string_view rest = TrimSpaces(std::string_view(end));
  // Examples with unit "dB": "12 dB" gives 12, and "12dBx" gives none. With an empty unit, any
  // text after the number gives none.
  if (rest.empty() || (!unit.empty() && EqualNoCase(rest, unit))) return v;
  return std::nullopt;
}

}  // namespace rm
