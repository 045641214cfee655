/*
 * Converts a rectangle into exclusive edges; a scale of zero or less becomes 100 %.
 */
#include "ui/controls/plot_frame.h"

namespace rm::ui {

PlotFrame PlotFrame::from_rect(const QRect& r, int scale_percent) {
  PlotFrame f;
  f.left = r.left();
  f.top = r.top();
  f.right = r.left() + r.width();
  f.bottom = r.top() + r.height();
  f.scale = scale_percent > 0 ? scale_percent : 100;
  return f;
}

}  // namespace rm::ui
