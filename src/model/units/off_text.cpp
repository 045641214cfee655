#include "model/units/off_text.h"

#include "model/units/number_text.h"

namespace rm {

bool IsOffText(std::string_view text) { return TrimSpaces(text) == kOffText; }

}  // namespace rm
