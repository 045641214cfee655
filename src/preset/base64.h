#pragma once
// Standard Base64 (A-Z a-z 0-9 + /, "=" padding), as the whole-configuration file carries the
// scene names' raw bytes.
#include <optional>
#include <string>
#include <string_view>

namespace rm {

std::string Base64Encode(std::string_view bytes);
// None for a length that is not a multiple of four, a character outside the alphabet, or padding
// anywhere but at the end.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace rm
