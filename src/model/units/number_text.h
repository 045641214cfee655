#pragma once
// Reading numbers typed into edit boxes.
#include <optional>
#include <string_view>

namespace rm {

// The text without leading and trailing white space.
std::string_view TrimSpaces(std::string_view text);

// A decimal number, optionally surrounded by spaces and followed by a unit suffix (for example
// "dB", "ms", "cm", "in"; compared without case). No number, or anything else after it: none.
std::optional<double> ParseNumberWithUnit(std::string_view text, std::string_view unit = {});

}  // namespace rm
