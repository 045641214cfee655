/*
 * Splits a text into its printf conversions, in order. It walks each '%' through the conversion
 * syntax: flags, width digits, an optional '.' precision, an optional length modifier, then a
 * conversion letter. "%%" is skipped as a literal. Any other '%' that does not end in a listed
 * conversion letter fails the whole scan, and nothing collected so far counts.
 */
#include "printf_placeholders.h"

#include <cctype>

namespace rm::test {
namespace {

// The cast to unsigned char keeps std::isdigit defined for bytes above 0x7F, such as those of
// UTF-8 text.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

PlaceholderScan scan_placeholders(std::string_view text) {
  static constexpr std::string_view kFlags = "-+ #0";
  // The two-letter modifiers are tried before their one-letter prefixes, so "%lld" takes "ll"
  // rather than "l" followed by an invalid conversion 'l'.
  static constexpr std::string_view kLengths[] = {"hh", "ll", "h", "l", "L", "z", "j", "t"};
  // "%n" writes through a pointer and has no place in a translated text.
  static constexpr std::string_view kConversions = "diouxXeEfFgGaAcsp";

  PlaceholderScan scan;
  std::size_t i = 0;
  while ((i = text.find('%', i)) != std::string_view::npos) {
    const std::size_t start = i++;
    if (i < text.size() && text[i] == '%') {
      ++i;
      continue;
    }
    while (i < text.size() && kFlags.find(text[i]) != std::string_view::npos) ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && is_digit(text[i])) ++i;
    }
    for (std::string_view length : kLengths) {
      if (text.substr(i).starts_with(length)) {
        i += length.size();
        break;
      }
    }
    // Fails when the text ends mid-specification, e.g. "100%" or "ends in %5". It also fails when
    // a character that is not a conversion follows, e.g. "50% y", where ' ' is taken as a flag and
    // then 'y' matches nothing. A '*' width fails here as well.
    if (i >= text.size() || kConversions.find(text[i]) == std::string_view::npos) {
      scan.error =
          "\"%\" at offset " + std::to_string(start) + " starts no conversion; write a literal percent sign as \"%%\"";
      return scan;
    }
    ++i;
    scan.placeholders.emplace_back(text.substr(start, i - start));
  }
  scan.ok = true;
  return scan;
}

}  // namespace rm::test
