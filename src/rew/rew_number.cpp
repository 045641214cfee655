#include "rew/rew_number.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rm::rew {

std::optional<double> ParseRewNumber(std::string_view token, std::string_view* unit) {
  // Long tokens are no number REW writes; they are refused before copying.
  constexpr size_t kMaxToken = 32;
  if (token.empty() || token.size() > kMaxToken) return std::nullopt;
  std::string s(token);
  size_t end = 0;
  if (end < s.size() && (s[end] == '-' || s[end] == '+')) ++end;
  const size_t digits_start = end;
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.' || s[end] == ',')) {
    if (s[end] == ',') s[end] = '.';
    ++end;
  }
  if (end == digits_start) return std::nullopt;
  const std::string number = s.substr(0, end);
  char* stop = nullptr;
  const double v = std::strtod(number.c_str(), &stop);
  if (stop != number.c_str() + number.size() || !std::isfinite(v)) return std::nullopt;
  if (unit) *unit = token.substr(end);
  return v;
}

}  // namespace rm::rew
