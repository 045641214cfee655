#pragma once
// Firmware version texts.
#include <string>

#include "model/profile/checked_array.h"

namespace rm {

// The four flash-version numbers as "%02d%02d%02d%02d".
std::string FormatFlashVersion(const CheckedArray<uint32_t, 4>& version);

}  // namespace rm
