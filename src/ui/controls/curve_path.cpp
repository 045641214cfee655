#include "ui/controls/curve_path.h"

namespace rm::ui {

QPainterPath bezier_path(std::span<const QPoint> points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    if (points.size() < 4) {
        for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        return path;
    }
    const std::size_t used = (points.size() - 1) / 3 * 3 + 1;
    for (std::size_t i = 1; i + 2 < used; i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
    return path;
}

ResponsePaths response_paths(const PlotFrame& frame, std::span<const double> freq,
                             std::span<const double> magnitude_db, std::span<const double> phase) {
    const std::vector<rm::CurvePoint> all = rm::ComputeCurvePoints(frame.mapping(), freq, magnitude_db, phase);
    const std::span<const rm::CurvePoint> input = rm::BezierInput(all);
    ResponsePaths out;
    std::vector<QPoint> phase_points;
    out.magnitude_points.reserve(input.size());
    phase_points.reserve(input.size());
    for (const rm::CurvePoint& p : input) {
        out.magnitude_points.emplace_back(p.x, p.yMagnitude);
        phase_points.emplace_back(p.x, p.yPhase);
    }
    out.magnitude = bezier_path(out.magnitude_points);
    out.phase = bezier_path(phase_points);
    return out;
}

}  // namespace rm::ui
