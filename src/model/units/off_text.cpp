#include "model/units/off_text.h"

#include <cstdint>
#include <string>

#include "model/units/number_text.h"

namespace rm {
namespace {

// Decodes one UTF-8 sequence at text[i] and advances i; a malformed byte decodes as itself.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i++]);
  int extra = 0;
  char32_t cp = b0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return b0;
    cp = cp << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

// Lower case of the letters the program's languages write "off" with: Latin and Cyrillic.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;  // А … Я
  if (c >= 0x0400 && c <= 0x040F) return c + 80;  // Ѐ … Џ
  return c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

bool IsOffText(std::string_view text, std::string_view shown) {
  const std::string_view t = TrimSpaces(text);
  if (t == kOffText) return true;
  const std::string_view s = TrimSpaces(shown);
  return !s.empty() && EqualFolded(t, s);
}

}  // namespace rm
