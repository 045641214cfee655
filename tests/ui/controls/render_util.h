#pragma once
// Helpers for tests that look at what a control painted.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace rm::ui::test {

// The widget painted into an image of its own size.
inline QImage render(QWidget& w) {
  QImage img(w.size(), QImage::Format_ARGB32);
  img.fill(Qt::black);
  w.render(&img);
  return img;
}

inline int color_distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Smallest colour distance to `color` among the pixels of `area` (clipped to the image).
inline int nearest_color_distance(const QImage& img, QRect area, QColor color) {
  area = area.intersected(img.rect());
  int best = 1 << 30;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      best = std::min(best, color_distance(img.pixelColor(x, y), color));
  return best;
}

// Pixels of `area` within `tolerance` of `color`.
inline int count_near(const QImage& img, QRect area, QColor color, int tolerance) {
  area = area.intersected(img.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += color_distance(img.pixelColor(x, y), color) <= tolerance;
  return n;
}

// Pixels that differ between two images of the same size inside `area`.
inline int count_differences(const QImage& a, const QImage& b, QRect area) {
  area = area.intersected(a.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

inline QRect around(QPoint p, int radius) {
  return QRect(p.x() - radius, p.y() - radius, 2 * radius + 1, 2 * radius + 1);
}

}  // namespace rm::ui::test
