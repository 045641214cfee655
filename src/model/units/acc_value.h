#pragma once
// The ACC delay value as its edit box shows it.
#include <string>

namespace rm {

// "${off}" when the value equals the ACC slider's minimum (a layout value), else "%d".
std::string FormatAcc(int value, int sliderMin);

}  // namespace rm
