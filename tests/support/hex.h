#pragma once
// Golden bytes written as hex text in tests: "AA 55 04" -> {0xAA, 0x55, 0x04}; spaces are optional.
#include <cstdint>
#include <string>
#include <vector>

namespace rm::test {

using Bytes = std::vector<uint8_t>;

inline Bytes hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace rm::test
