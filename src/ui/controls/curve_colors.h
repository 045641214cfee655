#pragma once
// The "curvecolor" attribute of the curve controls: ARGB colours in hexadecimal, each introduced by
// "#" and separated by " #"; entry i colours channel i's curve.
#include <QColor>
#include <QString>
#include <vector>

namespace rm::ui {

// Parses the list; parsing stops at the first entry that is not 1 to 8 hex digits, so a typo
// never shifts the colours of the channels after it.
std::vector<QColor> parse_curve_colors(const QString& list);
QString format_curve_colors(const std::vector<QColor>& colors);

// The colour of channel `index`, or `fallback` when the table has no entry for it.
QColor curve_color_or(const std::vector<QColor>& colors, int index, QColor fallback);

}  // namespace rm::ui
