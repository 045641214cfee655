#pragma once
// The curve control of the main screen: the focused output's bands and crossover over the
// response curves of the outputs shown.
#include "app/panels/panel.h"

namespace rm::app {

class CurvePanel final : public Panel {
 public:
  explicit CurvePanel(MainScreen& screen);

  void build() override;
  // Recomputes every output's curve, then shows them.
  void refresh() override;
  // Shows the curves the manager holds (no recomputation).
  void show();

 private:
  void on_curve_resize(const ui::Notification& n);
};

}  // namespace rm::app
