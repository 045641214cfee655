#pragma once
// The language key shown in place of a value at the minimum of its slider, and accepted as input.
// An edit box shows the key's translation ("OFF", "关", "Выкл"), so what the user reads back must be
// accepted as well: the parsers take the translation the box shows.
#include <string_view>

namespace rm {

inline constexpr std::string_view kOffText = "${off}";

// True when text, without surrounding spaces, is kOffText or the shown translation of it. The
// translation is compared without case (Latin and Cyrillic letters), so "ВЫКЛ" matches "Выкл".
// An empty translation matches nothing.
bool IsOffText(std::string_view text, std::string_view shown);

}  // namespace rm
