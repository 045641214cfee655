#pragma once
// The grid and axis labels of the curve control's phase and group-delay views: the same background,
// border and frequency lines as the level grid, with level lines and labels at the view's own
// values and its unit in the top right-hand corner. Kept in a pixmap like the level grid.
#include <QFont>
#include <QPixmap>
#include <QString>
#include <vector>

#include "curve/view_axis.h"
#include "ui/controls/plot_frame.h"
#include "ui/controls/plot_painter.h"

class QPainter;

namespace rm::ui {

// The values a view's level lines are drawn at: every 90 degrees for phase, every quarter of the
// top for group delay.
std::vector<double> view_levels(const rm::ValueAxis& axis, bool phase);

// The label of a level: "+90", "-180"; "2.5" or "10" ms.
QString view_level_label(double value, bool phase);

QPixmap render_view_grid(const PlotFrame& area, qreal device_pixel_ratio, const rm::ValueAxis& axis,
                         const std::vector<double>& levels, const PlotColors& colors = {});

// Level labels at the left edge and `unit` ("deg", "ms") in the top right-hand corner.
void paint_view_labels(QPainter& p, const PlotFrame& area, const QFont& base, const rm::ValueAxis& axis,
                       const std::vector<double>& levels, bool phase, const QString& unit);

}  // namespace rm::ui
