#pragma once
// The language key shown in place of a value at the minimum of its slider, and accepted as input.
#include <string_view>

namespace rm {

inline constexpr std::string_view kOffText = "${off}";

// True when text is kOffText, ignoring surrounding spaces.
bool IsOffText(std::string_view text);

}  // namespace rm
