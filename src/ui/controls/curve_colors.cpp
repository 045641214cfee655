/*
 * Converts the "curvecolor" text to colours and back, and looks up one channel's colour with a
 * fallback; parsing and formatting both use the "#AARRGGBB" hexadecimal form.
 */
#include "ui/controls/curve_colors.h"

#include <QStringList>

namespace rm::ui {

std::vector<QColor> parse_curve_colors(const QString& list) {
  std::vector<QColor> out;
  // "#FF2D9CDB #80FFFFFF" splits into "", "FF2D9CDB " and "80FFFFFF"; the leading piece is checked
  // and dropped below.
  QStringList entries = list.trimmed().split(QLatin1Char('#'));
  // Everything before the first "#" must be blank; the entries follow it.
  if (!entries.takeFirst().isEmpty()) return out;
  for (const QString& raw : entries) {
    const QString hex = raw.trimmed();
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    // Stopping rather than skipping keeps every later entry at its own channel index.
    if (!ok || hex.isEmpty() || hex.size() > 8) break;
    out.push_back(QColor::fromRgba(argb));
  }
  return out;
}

QString format_curve_colors(const std::vector<QColor>& colors) {
  QStringList parts;
  for (const QColor& c : colors) parts << QStringLiteral("#%1").arg(c.rgba(), 8, 16, QLatin1Char('0')).toUpper();
  return parts.join(QLatin1Char(' '));
}

QColor curve_color_or(const std::vector<QColor>& colors, int index, QColor fallback) {
  if (index < 0 || index >= static_cast<int>(colors.size())) return fallback;
  return colors[static_cast<std::size_t>(index)];
}

}  // namespace rm::ui
