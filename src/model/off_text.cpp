/*
 * Compares text, after TrimSpaces, with kOffText.
 */
#include "model/off_text.h"

#include "model/number_text.h"

namespace rm {

bool IsOffText(std::string_view text) { return TrimSpaces(text) == kOffText; }

}  // namespace rm
