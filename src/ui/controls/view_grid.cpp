/*
 * Draws the grid and labels for the phase and group-delay views. view_levels picks the level
 * values. render_view_grid paints the border, level lines and frequency lines into a pixmap from
 * blank_plot_pixmap. paint_view_labels writes the frequency, level and unit text with a painter,
 * using view_level_label for each level. Both painting steps map values through the same ValueAxis
 * and PlotFrame mapping, so they must be given the same axis and levels to line up.
 */
#include "ui/controls/view_grid.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "ui/controls/eq_layout.h"
#include "ui/controls/plot_painter.h"

namespace rm::ui {
namespace {

const QColor kViewLabelColor = QColor::fromRgba(0xFF8C96A3);
// Phase in display units per degree.
constexpr double kUnitsPerDegree = 12.0 / 180.0;

}  // namespace

std::vector<double> view_levels(const rm::ValueAxis& axis, bool phase) {
  std::vector<double> levels;
  if (phase) {
    // Phase levels are -180, -90, 0, 90 and 180 degrees, which is -12, -6, 0, 6 and 12 display
    // units.
    for (int deg = -180; deg <= 180; deg += 90) levels.push_back(deg * kUnitsPerDegree);
    return levels;
  }
  // Group delay uses quarter steps of the axis top, starting one step below zero; a top of 10
  // gives -2.5, 0, 2.5, 5, 7.5 and 10.
  const double step = axis.top / 4.0;
  for (int i = -1; i <= 4; ++i) levels.push_back(i * step);
  return levels;
}

QString view_level_label(double value, bool phase) {
  if (phase) {
    // Converts display units back to whole degrees: 6 gives 90 and so "+90". Zero and negative
    // values carry no plus sign.
    const int deg = static_cast<int>(std::lround(value / kUnitsPerDegree));
    return deg > 0 ? QStringLiteral("+%1").arg(deg) : QString::number(deg);
  }
  // Whole ms where the step allows it, else one decimal (0.25 ms steps show two).
  const double rounded = std::round(value * 100.0) / 100.0;
  // The value is rounded to hundredths and printed with up to four significant digits and no
  // trailing zeros: 2.5 gives "2.5", 10 gives "10".
  return QString::number(rounded, 'g', 4);
}

QPixmap render_view_grid(const PlotFrame& area, qreal device_pixel_ratio, const rm::ValueAxis& axis,
                         const std::vector<double>& levels, const PlotColors& colors) {
  QPixmap pm = blank_plot_pixmap(area, device_pixel_ratio, colors.background);

  QPainter p(&pm);
  const int line_width = std::max(1, area.px(1));
  const int x0 = area.left;
  const int x1 = area.right - 1;
  p.setPen(QPen(colors.border, line_width));
  p.setBrush(Qt::NoBrush);
  // The border rect is one pixel smaller on the right and bottom edges, so the pen stays inside
  // the area.
  p.drawRect(QRect(area.left, area.top, area.width() - 1, area.bottom - area.top - 1));

  const rm::PlotArea mapping = area.mapping();
  for (double v : levels) {
    const int y = rm::ValueToY(mapping, axis, v);
    // Levels on or beyond the border rows are skipped so they do not draw over the border.
    if (y <= area.top || y >= area.bottom - 1) continue;
    // The zero line stands out as in the level view.
    p.setPen(v == 0.0 ? QPen(colors.zero_line, line_width) : QPen(colors.level, line_width, Qt::DashLine));
    p.drawLine(x0, y, x1, y);
  }
  p.setPen(QPen(colors.grid, line_width));
  const auto& freqs = grid_frequencies();
  // Every grid frequency except the last gets a vertical line, kept one pixel inside the top and
  // bottom border.
  for (std::size_t i = 0; i + 1 < freqs.size(); ++i) {
    const int x = area.x_of_freq(freqs[i]);
    p.drawLine(x, area.top + 1, x, area.bottom - 2);
  }
  return pm;
}

void paint_view_labels(QPainter& p, const PlotFrame& area, const QFont& base, const rm::ValueAxis& axis,
                       const std::vector<double>& levels, bool phase, const QString& unit) {
  const QFont font = pixel_font(base, area.px(10), false);
  p.setFont(font);
  p.setPen(kViewLabelColor);
  const int h = QFontMetrics(font).height();
  const int pad = area.px(3);
  const rm::PlotArea mapping = area.mapping();
  // Frequencies along the bottom edge, as in the level view.
  const std::pair<int, const char*> freqs[] = {{50, "50"},   {100, "100"}, {200, "200"}, {500, "500"},
                                               {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}};
  for (const auto& [hz, text] : freqs) {
    const int x = area.x_of_freq(hz);
    p.drawText(QRect(x - area.px(20), area.bottom - h - pad / 2, area.px(40), h), Qt::AlignCenter,
               QString::fromLatin1(text));
  }
  for (double v : levels) {
    const int y = rm::ValueToY(mapping, axis, v);
    // Labels sit just below their line; the top one inside the plot.
    const int label_top = std::clamp(y, area.top + pad / 2, area.bottom - 2 * h);
    p.drawText(QRect(area.left + pad, label_top, area.px(40), h), Qt::AlignLeft | Qt::AlignTop,
               view_level_label(v, phase));
  }
  // The unit is right-aligned in a box 80 px wide, scaled, in the top right-hand corner.
  const QRect corner(area.right - area.px(80) - pad, area.top + pad / 2, area.px(80), h);
  p.drawText(corner, Qt::AlignRight | Qt::AlignTop, unit);
}

}  // namespace rm::ui
