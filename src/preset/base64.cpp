/*
 * Encodes bytes as standard Base64 in groups of three bytes to four characters, with "=" padding
 * the last group. Decodes strictly, refusing a wrong length, a foreign character or misplaced
 * padding.
 */
#include "preset/base64.h"

#include <cstdint>

namespace rm {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // n is the number of input bytes in this group, from 1 to 3.
    const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    uint32_t group = 0;
    // Missing bytes are shifted in as zeros, so the group always holds 24 bits.
    for (size_t k = 0; k < 3; ++k) { group = (group << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u); }
    // n bytes give n + 1 characters and the rest are '='. For example, the single byte 'M' (0x4D)
    // gives group 0x4D0000, whose first two 6-bit values are 19 and 16, so the output is "TQ==".
    for (size_t k = 0; k < 4; ++k) { out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '='; }
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  // Empty text has length zero, a multiple of four, and decodes to an empty string.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    size_t padding = 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int v = 0;
      // '=' is accepted only in the last group and only in its third or fourth place; anywhere
      // else it falls through to ValueOf, which refuses it.
      if (c == '=' && last && k >= 2) {
        ++padding;
      } else {
        // A character after padding, or padding outside the last two places, is malformed.
        if (padding > 0) return std::nullopt;
        v = ValueOf(c);
        if (v < 0) return std::nullopt;
      }
      // A padding place adds six zero bits, so the shifts below still line up.
      group = (group << 6) | static_cast<uint32_t>(v);
    }
    // Each '=' removes one output byte: "TQ==" gives one byte and "TWE=" gives two.
    for (size_t k = 0; k < 3 - padding; ++k) out += static_cast<char>((group >> (16 - 8 * k)) & 0xFFu);
  }
  return out;
}

}  // namespace rm
