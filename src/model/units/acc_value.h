#pragma once
// The ACC delay value as its edit box shows it and reads it back.
#include <optional>
#include <string>
#include <string_view>

namespace rm {

// "${off}" when the value equals the ACC slider's minimum (a layout value), else "%d".
std::string FormatAcc(int value, int sliderMin);
// Typed text: "${off}" or its shown translation is the slider's minimum; a number is truncated and
// kept within the slider's range; anything else: none.
std::optional<int> ParseAcc(std::string_view text, int sliderMin, int sliderMax, std::string_view shownOff);

}  // namespace rm
