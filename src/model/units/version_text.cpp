#include "model/units/version_text.h"

#include <cstdio>

namespace rm {

std::string FormatFlashVersion(const CheckedArray<uint32_t, 4>& version) {
  // Each number is a byte on the wire; a wider value is printed as it is, never cut.
  char text[64];
  std::snprintf(text, sizeof text, "%02u%02u%02u%02u", version.value_or(0, 0), version.value_or(1, 0),
                version.value_or(2, 0), version.value_or(3, 0));
  return text;
}

}  // namespace rm
