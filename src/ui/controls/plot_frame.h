#pragma once
// The rectangle the response curves are plotted in, with the display scale that sizes the
// decorations around them (pixel sizes are given at 100 % and scaled in integer arithmetic). The
// value <-> pixel mapping itself is the curve library's (curve/plot_mapping.h).
#include <QRect>

#include "curve/plot_mapping.h"

namespace rm::ui {

struct PlotFrame {
  int left = 0;
  int top = 0;
  int right = 0;    // exclusive, so width = right - left
  int bottom = 0;   // exclusive
  int scale = 100;  // display scale in percent

  static PlotFrame from_rect(const QRect& r, int scale_percent);

  int width() const { return right - left; }
  // The 0 dB line lies 12/30 of the height below the top (+12 dB at the top, -18 dB at the bottom).
  int zero_y() const { return top + (bottom - top) * 12 / 30; }
  // A pixel size of the layout at this scale.
  int px(int size_at_100) const { return size_at_100 * scale / 100; }
  rm::PlotArea mapping() const { return {left, width(), top, zero_y(), bottom}; }

  int x_of_freq(double hz) const { return rm::FrequencyToX(mapping(), hz); }
  int freq_of_x(int x) const { return rm::XToFrequency(mapping(), x); }
  int y_of_db(double db) const { return rm::DbToY(mapping(), db); }
  double db_of_y(int y) const { return rm::YToDb(mapping(), y); }
};

}  // namespace rm::ui
