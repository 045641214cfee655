#pragma once
// Turns pixel points into the anti-aliased cubic Bezier paths the curve controls draw. The paths
// are built once per data or size change and kept by the controls.
#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>
#include <span>
#include <vector>

#include "curve/plot_mapping.h"
#include "ui/controls/plot_frame.h"

namespace rm::ui {

// One cubic Bezier path through the points, taking the longest prefix of 3k + 1 points (the first
// point starts the path, every following three are two control points and an end point). Fewer
// than four points give a plain polyline.
QPainterPath bezier_path(std::span<const QPoint> points);

// The same cubic Bezier as bezier_path, flattened with a fixed number of steps per segment (each
// segment spans a few pixels), without the vertices that lie within `tolerance` pixels of the line
// through their neighbours (Douglas-Peucker). Stroking the short polyline as separate segments is
// several times faster than stroking the path, with the same pixels to the eye.
QPolygonF bezier_polyline(std::span<const QPoint> points, qreal tolerance);

// The magnitude and phase curves of one response (frequency, magnitude dB, phase in display units
// per grid point) as the polylines they are stroked as, and the Bezier input points they come from.
struct ResponsePaths {
  std::vector<QPoint> magnitude_points;
  QPolygonF magnitude_line;
  QPolygonF phase_line;
};
ResponsePaths response_paths(const PlotFrame& frame, std::span<const double> freq, std::span<const double> magnitude_db,
                             std::span<const double> phase);

}  // namespace rm::ui
