/*
 * Copies `text` one character at a time, replacing each "%d" with the next number while numbers
 * remain: "%d of %d" with {3} gives "3 of %d".
 */
#include "app/format_text.h"

namespace rm::app {

QString fill_numbers(const QString& text, const std::vector<int>& numbers) {
  QString result;
  result.reserve(text.size() + 8);
  auto next = numbers.begin();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (next != numbers.end() && text[i] == QLatin1Char('%') && i + 1 < text.size() &&
        text[i + 1] == QLatin1Char('d')) {
      result += QString::number(*next++);
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace rm::app
