#pragma once
// The keyboard path across the areas of the main screen: Left/Right at the ends of an edit move to
// the next edit of the cycle, Return on a band edit moves along the band rows, and the control that
// gains the focus makes its channel or speaker position current and shows its delay slider.
#include "app/panels/panel.h"

namespace rm::app {

class FocusPanel final : public Panel {
 public:
  explicit FocusPanel(MainScreen& screen);

 private:
  void on_edit_cycle(const ui::Notification& n);
  void on_eq_return(const ui::Notification& n);
  void on_focus(const ui::Notification& n);
  // Only the delay slider of `channel` is shown (none for -1).
  void show_delay_slider(int channel);
};

}  // namespace rm::app
