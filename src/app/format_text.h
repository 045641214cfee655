#pragma once
// Filling numbers into translated texts. The texts come from language files, so they are never
// used as printf formats: a stray "%s" in a translation must not be able to crash the program.
#include <QString>
#include <vector>

namespace rm::app {

// Replaces the "%d" placeholders of `text` in order with `numbers`; surplus placeholders stay as
// they are, surplus numbers are ignored.
QString fill_numbers(const QString& text, const std::vector<int>& numbers);

}  // namespace rm::app
