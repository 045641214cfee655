#pragma once
// Painting shared by the curve controls: the plot background, its border and the grid (0 dB line,
// dashed level lines, frequency lines). The grid depends only on the size and the scale, so the
// controls keep it in a pixmap and repaint it only when either changes.
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "ui/controls/plot_frame.h"

class QPainter;

namespace rm::ui {

struct PlotColors {
  QColor background{0x16, 0x19, 0x1d};
  QColor border{0x3a, 0x40, 0x48};
  QColor grid{0x2b, 0x31, 0x38};
  QColor level{0x3b, 0x42, 0x4b};
  QColor zero_line{0x6a, 0x73, 0x7e};
};

// Background, border and grid, rendered for a widget of the area's size at the given device pixel
// ratio.
QPixmap render_plot_grid(const PlotFrame& area, qreal device_pixel_ratio, const PlotColors& colors = {});
// A pixmap the size of the plot at the device pixel ratio, filled with the background: what every
// view's grid is drawn on.
QPixmap blank_plot_pixmap(const PlotFrame& area, qreal device_pixel_ratio, const QColor& background);

// The base font at a pixel size (at least 6), optionally bold.
QFont pixel_font(const QFont& base, int pixel_size, bool bold);

// The frequencies along the bottom edge and the levels along the left edge of the grid, and the
// level range in the right-hand corners, so that values can be read off the plot.
void paint_axis_labels(QPainter& p, const PlotFrame& area, const QFont& base);

// Strokes a prepared curve path anti-aliased.
void stroke_curve(QPainter& p, const QPainterPath& path, const QColor& color, qreal width, bool dashed);
// Strokes a curve's polyline anti-aliased, as stroke_curve would its path.
void stroke_polyline(QPainter& p, const QPolygonF& line, const QColor& color, qreal width, bool dashed);

}  // namespace rm::ui
