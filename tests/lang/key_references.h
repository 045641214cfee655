// Finds the language keys that layouts and code refer to as "${key}".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rm::test {

struct KeyReference {
  std::string key;
  std::string where;  // "path:line"
};

// Every "${key}" in the text outside comments (C++ comments for a path ending in .h or .cpp, XML
// comments otherwise); a key is made of letters, digits, '_' and inner spaces.
std::vector<KeyReference> find_key_references(std::string_view text, const std::string& path);

// Scans the files under `dir` (recursively) whose names end in one of `suffixes`; a missing
// directory yields nothing.
std::vector<KeyReference> find_key_references_in_tree(const std::string& dir, const std::vector<std::string>& suffixes);

}  // namespace rm::test
