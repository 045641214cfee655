/*
 * Converts the ACC delay value to and from its edit text, with the slider minimum shown and read
 * as the off key.
 */
#include "model/units/acc_value.h"

#include <algorithm>

#include "model/units/number_text.h"
#include "model/units/off_text.h"

namespace rm {

std::string FormatAcc(int value, int sliderMin) {
  if (value == sliderMin) return std::string(kOffText);
  return std::to_string(value);
}

std::optional<int> ParseAcc(std::string_view text, int sliderMin, int sliderMax, std::string_view shownOff) {
  if (IsOffText(text, shownOff)) return sliderMin;
  const auto v = ParseNumberWithUnit(text);
  if (!v) return std::nullopt;
  // std::max keeps the upper bound no lower than sliderMin, as clamp requires. The cast truncates
  // toward zero, so "3.7" gives 3.
  return static_cast<int>(
      std::clamp(*v, static_cast<double>(sliderMin), static_cast<double>(std::max(sliderMin, sliderMax))));
}

}  // namespace rm
