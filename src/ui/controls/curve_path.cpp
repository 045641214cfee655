/*
 * Builds the pixel geometry of the response curves as cubic Bezier segments over grouped points,
 * either as a QPainterPath or flattened into a polyline and thinned by Douglas-Peucker.
 * response_paths maps frequency, magnitude and phase through the frame's curve mapping, keeps the
 * magnitude input points, and thins both curves with a quarter-pixel tolerance.
 */
#include "ui/controls/curve_path.h"

#include <cmath>
#include <utility>

namespace rm::ui {

namespace {

// Squared distance of p from the line through a and b (from a when they coincide).
qreal distance2_to_line(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  // Squared distances avoid a square root; the caller compares them against the squared tolerance.
  const qreal len2 = d.x() * d.x() + d.y() * d.y();
  const QPointF ap = p - a;
  if (len2 <= 0.0) return ap.x() * ap.x() + ap.y() * ap.y();
  const qreal cross = d.x() * ap.y() - d.y() * ap.x();
  // The cross product is the parallelogram's area, so area squared over base squared is the
  // squared height.
  return cross * cross / len2;
}

}  // namespace

QPolygonF bezier_polyline(std::span<const QPoint> points, qreal tolerance) {
  QPolygonF in;
  if (points.empty()) return in;
  in.append(QPointF(points.front()));
  if (points.size() < 4) {
    for (std::size_t i = 1; i < points.size(); ++i) in.append(QPointF(points[i]));
  } else {
    constexpr int kSteps = 4;
    // Trailing points that cannot complete a segment are dropped: 9 points give (8 / 3) * 3 + 1 =
    // 7 points, two segments.
    const std::size_t used = (points.size() - 1) / 3 * 3 + 1;
    in.reserve(static_cast<qsizetype>(used / 3 * kSteps + 1));
    for (std::size_t i = 0; i + 3 < used; i += 3) {
      const QPointF p0(points[i]), c1(points[i + 1]), c2(points[i + 2]), p3(points[i + 3]);
      // Each segment adds t = 1/4, 1/2, 3/4 and 1; t = 0 is the previous segment's end, which is
      // already in the list.
      for (int k = 1; k <= kSteps; ++k) {
        const qreal t = static_cast<qreal>(k) / kSteps;
        const qreal u = 1.0 - t;
        in.append(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3);
      }
    }
  }
  const qsizetype n = in.size();
  if (n <= 2) return in;
  std::vector<char> keep(static_cast<std::size_t>(n), 0);
  // The endpoints always survive simplification, so the line starts and ends where the curve does.
  keep.front() = keep.back() = 1;
  const qreal tol2 = tolerance * tolerance;
  // Iterative Douglas-Peucker over index ranges.
  std::vector<std::pair<qsizetype, qsizetype>> stack{{0, n - 1}};
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    qreal worst = -1.0;
    qsizetype at = -1;
    for (qsizetype i = first + 1; i < last; ++i) {
      const qreal d2 = distance2_to_line(in[i], in[first], in[last]);
      if (d2 > worst) {
        worst = d2;
        at = i;
      }
    }
    // A range without interior points, or whose farthest point lies within tolerance, keeps only
    // its two ends.
    if (at < 0 || worst <= tol2) continue;
    keep[static_cast<std::size_t>(at)] = 1;
    stack.emplace_back(first, at);
    stack.emplace_back(at, last);
  }
  QPolygonF out;
  out.reserve(n);
  for (qsizetype i = 0; i < n; ++i)
    if (keep[static_cast<std::size_t>(i)]) out.append(in[i]);
  return out;
}

QPainterPath bezier_path(std::span<const QPoint> points) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front());
  if (points.size() < 4) {
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
  }
  const std::size_t used = (points.size() - 1) / 3 * 3 + 1;
  // Index i walks 1, 4, 7 ...; each step takes two control points and an end point.
  for (std::size_t i = 1; i + 2 < used; i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
  return path;
}

ResponsePaths response_paths(const PlotFrame& frame, std::span<const double> freq, std::span<const double> magnitude_db,
                             std::span<const double> phase) {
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
  // A quarter of a pixel is below what anti-aliasing shows.
  constexpr qreal kTolerance = 0.25;
  out.magnitude_line = bezier_polyline(out.magnitude_points, kTolerance);
  out.phase_line = bezier_polyline(phase_points, kTolerance);
  return out;
}

}  // namespace rm::ui
