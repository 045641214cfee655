#pragma once
// Turns pixel points into the anti-aliased cubic Bezier paths the curve controls draw. The paths
// are built once per data or size change and kept by the controls.
#include <QPainterPath>
#include <QPoint>
#include <span>
#include <vector>

#include "curve/plot_mapping.h"
#include "ui/controls/plot_frame.h"

namespace rm::ui {

// One cubic Bezier path through the points, taking the longest prefix of 3k + 1 points (the first
// point starts the path, every following three are two control points and an end point). Fewer
// than four points give a plain polyline.
QPainterPath bezier_path(std::span<const QPoint> points);

// The magnitude and phase paths of one response (frequency, magnitude dB, phase in display units
// per grid point), drawn through the curve library's Bezier input points.
struct ResponsePaths {
    std::vector<QPoint> magnitude_points;
    QPainterPath magnitude;
    QPainterPath phase;
};
ResponsePaths response_paths(const PlotFrame& frame, std::span<const double> freq,
                             std::span<const double> magnitude_db, std::span<const double> phase);

}  // namespace rm::ui
