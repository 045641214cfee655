// Strict reader of the language files under skin/lan/: an XML declaration, comments and one
// <language name="..."> element holding <text key="...">...</text> entries, nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rm::test {

struct LangEntry {
  std::string key;
  std::string text;  // entities decoded, UTF-8
  int line = 0;
};

struct LangFile {
  std::string language;  // the name attribute of the root element
  std::vector<LangEntry> entries;
};

struct LangParseResult {
  bool ok = false;
  std::string error;  // "line N: what is wrong" when !ok
  LangFile file;
};

// Parses the whole content of one language file. Keys must be unique and texts non-empty.
LangParseResult parse_lang_file(std::string_view content);

// Reads a file byte for byte; false when it cannot be opened or read.
bool read_whole_file(const std::string& path, std::string& out);

}  // namespace rm::test
