/*
 * Computes the rectangles and texts around the EQ curve from a PlotFrame: band hit boxes, the
 * current band's label and Q handles, and the HP/LP corner handles. Sizes are given at 100 % and
 * scaled through the frame, and boxes are pushed back inside the plot edges. It also holds the
 * fixed grid frequencies and dB levels.
 */
#include "ui/controls/eq_layout.h"

#include <algorithm>
#include <cmath>

namespace rm::ui {

namespace {

// Places a span of `size` centred on `centre` inside [lo, hi).
int centred_start(int centre, int size, int lo, int hi) {
  // Example: centre 10 and size 50 in [0, 200) give -15, then 0; a span wider than the range ends
  // up at lo.
  int start = centre - size / 2;
  if (start + size > hi) start = hi - size;
  if (start < lo) start = lo;
  return start;
}

}  // namespace

QRect band_hit_rect(const PlotFrame& area, QPoint p) {
  const int size = area.px(16);
  const int half = area.px(8);
  int x = p.x() - half;
  // At 100 % a point 3 px from the left edge gets a box starting at the edge rather than 5 px
  // outside it.
  if (p.x() - area.left < half) x = area.left;
  else if (area.right - p.x() < half) x = area.right - size;
  int y = p.y() - half;
  if (p.y() - area.top < half) y = area.top;
  else if (area.bottom - p.y() < half) y = area.bottom - size;
  return QRect(x, y, size, size);
}

BandMarker band_marker(const PlotFrame& area, const EqualizerBand& band) {
  BandMarker m;
  m.point = QPoint(area.x_of_freq(band.freq), area.y_of_db(band.gain));
  m.hit = band_hit_rect(area, m.point);
  return m;
}

void label_vertical_span(const PlotFrame& area, int point_y, int* top, int* bottom) {
  // Four cases in order: within 10 px of the bottom, within 29 px of the bottom, within 14 px of
  // the top, otherwise below the point.
  if (area.bottom - point_y < area.px(10)) {
    *top = area.bottom - area.px(37);
    *bottom = area.bottom - area.px(22);
  } else if (area.bottom - point_y < area.px(29)) {
    *top = point_y - area.px(29);
    *bottom = point_y - area.px(14);
  } else if (point_y - area.top < area.px(14)) {
    *top = area.top + area.px(22);
    *bottom = area.top + area.px(37);
  } else {
    *top = point_y + area.px(14);
    *bottom = point_y + area.px(29);
  }
}

int q_handle_distance(const PlotFrame& area, float q) {
  // A NaN or infinite Q counts as 0.5. Example at 150 %: Q 1 gives lround(81) = 81, then 81 * 150
  // / 100 = 121 px; Q 9 gives 9 * 150 / 100 = 13.
  const float clamped = std::clamp(std::isfinite(q) ? q : 0.5f, 0.5f, 9.0f);
  return static_cast<int>(std::lround(81.0f / clamped)) * area.scale / 100;
}

CurrentBandDecor current_band_decor(const PlotFrame& area, const EqualizerBand& band, QPoint point,
                                    bool drag_all_direction) {
  CurrentBandDecor d;
  int top = 0;
  int bottom = 0;
  label_vertical_span(area, point.y(), &top, &bottom);
  const int width = area.px(drag_all_direction ? 150 : 50);
  const int x = centred_start(point.x(), width, area.left, area.right);
  d.label = QRect(x, top, width, bottom - top);
  if (drag_all_direction) {
    // The Q is preformatted with two decimals and passed in as a string.
    d.text =
        QString::asprintf("%d Hz %s Q %.1f dB", band.freq, qPrintable(QString::asprintf("%0.2f", band.q)), band.gain);
    // The handles stand beside the point at its height, kept inside the plot like its hit box.
    const QRect beside = band_hit_rect(area, point);
    const int dist = q_handle_distance(area, band.q);
    const int w = area.px(8);
    d.has_q_handles = true;
    d.q_left = QRect(point.x() - dist - w / 2, beside.top(), w, beside.height());
    d.q_right = QRect(point.x() + dist - w / 2, beside.top(), w, beside.height());
  } else {
    d.text = QString::asprintf("%.1f dB", band.gain);
  }
  return d;
}

int visible_corner_freq(int hz) { return (hz < 20 || hz > 20000) ? -1 : hz; }

namespace {

QRect corner_handle(const PlotFrame& area, int freq, double level_db, int height_at_100) {
  if (visible_corner_freq(freq) < 0) return QRect();
  const int width = area.px(14);
  const int x = centred_start(area.x_of_freq(freq), width, area.left, area.right);
  // The handle's top sits at the given dB level and it reaches down by its scaled height.
  return QRect(x, area.y_of_db(level_db), width, area.px(height_at_100));
}

}  // namespace

// H hangs from -8 dB and is 10 px high; L hangs from -11 dB and is 12 px high.
QRect hp_handle_rect(const PlotFrame& area, int hp_freq) { return corner_handle(area, hp_freq, -8.0, 10); }

QRect lp_handle_rect(const PlotFrame& area, int lp_freq) { return corner_handle(area, lp_freq, -11.0, 12); }

const std::array<int, 28>& grid_frequencies() {
  static const std::array<int, 28> values = {20,   30,   40,   50,   60,   70,   80,    90,   100,  200,
                                             300,  400,  500,  600,  700,  800,  900,   1000, 2000, 3000,
                                             4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
  return values;
}

const std::array<int, 5>& grid_levels_db() {
  static const std::array<int, 5> values = {-15, -10, -5, 5, 10};
  return values;
}

}  // namespace rm::ui
