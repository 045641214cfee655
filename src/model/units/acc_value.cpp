#include "model/units/acc_value.h"

#include "model/units/off_text.h"

namespace rm {

std::string FormatAcc(int value, int sliderMin) {
  if (value == sliderMin) return std::string(kOffText);
  return std::to_string(value);
}

}  // namespace rm
