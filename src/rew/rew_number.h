#pragma once
// Numbers as REW writes them into filter text: a decimal point or, in some locales, a decimal
// comma, optionally glued to a unit ("1000Hz", "2.5kHz").
#include <optional>
#include <string_view>

namespace rm::rew {

// The number at the start of `token`; `unit` receives what follows it (may be empty). None when the
// token does not start with a finite number.
std::optional<double> ParseRewNumber(std::string_view token, std::string_view* unit = nullptr);

}  // namespace rm::rew
