// The printf conversions of a language text, in order, so that the languages can be compared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rm::test {

struct PlaceholderScan {
  bool ok = false;
  std::string error;                      // set when a '%' starts no valid conversion
  std::vector<std::string> placeholders;  // e.g. "%d", "%.1f", "%ls"; "%%" is not one
};

PlaceholderScan scan_placeholders(std::string_view text);

}  // namespace rm::test
