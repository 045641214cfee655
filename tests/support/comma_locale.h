#pragma once
// A C numeric locale whose decimal point is a comma, for tests that must see the program undo one.
#include <clocale>
#include <string>

namespace rm::test {

// Switches LC_NUMERIC to the first installed locale that writes 3.5 as "3,5" and returns its name;
// returns an empty name (and leaves "C") when none is installed. scripts/install-deps.sh generates
// de_DE.UTF-8 where it can.
inline std::string use_comma_decimal_locale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8",
                           "it_IT.UTF-8", "pt_BR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr && std::string(std::localeconv()->decimal_point) == ",") {
      return name;
    }
  }
  std::setlocale(LC_NUMERIC, "C");
  return {};
}

}  // namespace rm::test
