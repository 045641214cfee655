/*
 * Walks outside text as UTF-8 and escapes what could disturb a terminal or log. Utf8Length checks
 * one sequence at a time and returns its length and code point. PrintableText escapes a byte that
 * starts no valid sequence as \xNN and steps one byte on. It escapes C0 controls, DEL and C1
 * controls, and copies every other sequence as its original bytes.
 */
#include "base/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace rm {
namespace {

// Length of the valid UTF-8 sequence at text[i] (1-4), or 0 when the byte there starts none. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
size_t Utf8Length(std::string_view text, size_t i, uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the text's end is invalid, so only its lead byte is escaped.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Bytes C0 80 decode to 0, below min 0x80; this overlong NUL is rejected.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendEscape(std::string& out, const char* pattern, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, pattern, value);
  out += escape;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = Utf8Length(text, i, code);
    if (length == 0) {
      AppendEscape(out, "\\x%02X", static_cast<uint8_t>(text[i]));
      ++i;
      continue;
    }
    switch (code) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case 0x1B: out += "\\e"; break;
      default:
        if (code < 0x20 || code == 0x7F) AppendEscape(out, "\\x%02X", code);
        else if (code >= 0x80 && code <= 0x9F) AppendEscape(out, "\\u%04X", code);
        else out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace rm
