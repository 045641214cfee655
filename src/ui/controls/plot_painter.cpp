/*
 * Paints the static parts of the curve plots and strokes their curves: a background pixmap with
 * border, 0 dB line, dashed levels and frequency lines, the axis labels, and two curve stroking
 * routines. render_plot_grid builds on blank_plot_pixmap, and the label and stroke helpers draw on
 * whatever painter the caller has set up.
 */
#include "ui/controls/plot_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QVarLengthArray>
#include <algorithm>
#include <array>

#include "ui/controls/eq_layout.h"

namespace rm::ui {

QPixmap blank_plot_pixmap(const PlotFrame& area, qreal device_pixel_ratio, const QColor& background) {
  // The pixmap spans from the widget origin to the plot's right and bottom edges, at least 1 x 1,
  // so it can be drawn at (0, 0).
  const int w = std::max(1, area.right);
  const int h = std::max(1, area.bottom);
  // Physical pixels: a 200 x 100 area at ratio 1.5 gives 300 x 150.
  QPixmap pm(static_cast<int>(w * device_pixel_ratio), static_cast<int>(h * device_pixel_ratio));
  pm.setDevicePixelRatio(device_pixel_ratio);
  pm.fill(background);
  return pm;
}

QPixmap render_plot_grid(const PlotFrame& area, qreal device_pixel_ratio, const PlotColors& colors) {
  QPixmap pm = blank_plot_pixmap(area, device_pixel_ratio, colors.background);

  QPainter p(&pm);
  const int line_width = std::max(1, area.px(1));
  const int x0 = area.left;
  const int x1 = area.right - 1;
  const int y_top = area.top;
  const int y_bottom = area.bottom - 1;

  p.setPen(QPen(colors.border, line_width));
  p.setBrush(Qt::NoBrush);
  // One less in each dimension keeps the outline on the last row and column inside the exclusive
  // edges.
  p.drawRect(QRect(area.left, area.top, area.width() - 1, area.bottom - area.top - 1));

  p.setPen(QPen(colors.zero_line, line_width));
  const int y0 = area.zero_y();
  p.drawLine(x0, y0, x1, y0);

  p.setPen(QPen(colors.level, line_width, Qt::DashLine));
  for (int db : grid_levels_db()) {
    const int y = area.y_of_db(db);
    p.drawLine(x0, y, x1, y);
  }

  p.setPen(QPen(colors.grid, line_width));
  const auto& freqs = grid_frequencies();
  // i + 1 < size leaves out the last entry, 20 000 Hz.
  for (std::size_t i = 0; i + 1 < freqs.size(); ++i) {
    const int x = area.x_of_freq(freqs[i]);
    p.drawLine(x, y_top + 1, x, y_bottom - 1);
  }
  return pm;
}

void stroke_curve(QPainter& p, const QPainterPath& path, const QColor& color, qreal width, bool dashed) {
  QPen pen(color, width, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void stroke_polyline(QPainter& p, const QPolygonF& line, const QColor& color, qreal width, bool dashed) {
  if (dashed) {
    // Dashed curves go through drawPolyline so the dash pattern runs on across vertices instead of
    // restarting on each segment.
    p.setPen(QPen(color, width, Qt::DashLine, Qt::RoundCap, Qt::MiterJoin));
    p.drawPolyline(line);
    return;
  }
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // Solid curves are drawn as separate segments, square caps covering the gaps at the joints; up
  // to 512 segments stay on the stack.
  QVarLengthArray<QLineF, 512> segments;
  for (qsizetype i = 1; i < line.size(); ++i) segments.append(QLineF(line[i - 1], line[i]));
  p.drawLines(segments.constData(), static_cast<int>(segments.size()));
}

namespace {

const QColor kAxisLabelColor = QColor::fromRgba(0xFF8C96A3);

constexpr std::array<std::pair<int, const char*>, 8> kFrequencyLabels = {
    {{50, "50"}, {100, "100"}, {200, "200"}, {500, "500"}, {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}}};
constexpr std::array<std::pair<int, const char*>, 6> kLevelLabels = {
    {{10, "+10"}, {5, "+5"}, {0, "0"}, {-5, "-5"}, {-10, "-10"}, {-15, "-15"}}};

}  // namespace

QFont pixel_font(const QFont& base, int pixel_size, bool bold) {
  QFont f(base);
  f.setPixelSize(std::max(6, pixel_size));
  f.setBold(bold);
  return f;
}

void paint_axis_labels(QPainter& p, const PlotFrame& area, const QFont& base) {
  const QFont font = pixel_font(base, area.px(10), false);
  p.setFont(font);
  p.setPen(kAxisLabelColor);
  const int h = QFontMetrics(font).height();
  const int pad = area.px(3);
  // Frequencies along the bottom edge, centred on their lines.
  for (const auto& [hz, text] : kFrequencyLabels) {
    const int x = area.x_of_freq(hz);
    // Each label is a 40 px box centred on its frequency line, just above the bottom edge.
    p.drawText(QRect(x - area.px(20), area.bottom - h - pad / 2, area.px(40), h), Qt::AlignCenter,
               QString::fromLatin1(text));
  }
  // Levels at the left edge, just above their lines; the range ends in the right-hand corners.
  for (const auto& [db, text] : kLevelLabels) {
    const int y = area.y_of_db(db);
    // The box's bottom is the level line's y, so the text sits on top of the line.
    p.drawText(QRect(area.left + pad, y - h, area.px(40), h), Qt::AlignLeft | Qt::AlignBottom,
               QString::fromLatin1(text));
  }
  // One 60 px box at the top right; the same box moved down to the bottom right holds the lower
  // range label.
  const QRect corner(area.right - area.px(60) - pad, area.top + pad / 2, area.px(60), h);
  p.drawText(corner, Qt::AlignRight | Qt::AlignTop, QStringLiteral("+12 dB"));
  p.drawText(corner.translated(0, area.bottom - area.top - h - pad), Qt::AlignRight | Qt::AlignBottom,
             QStringLiteral("-18 dB"));
}

}  // namespace rm::ui
