#pragma once
// The curve control of the main screen: the focused output's bands and crossover over the
// response curves of the outputs shown. Its drags edit the focused output through the model's
// curve operations (model/edit/eq_ops), which send at most once per 500 ms while a drag lasts.
#include <memory>

#include "app/panels/panel.h"

namespace rm {
class Clock;
class CurveSendThrottle;
}  // namespace rm

namespace rm::app {

class FocusedOutputPanel;

class CurvePanel final : public Panel {
 public:
  CurvePanel(MainScreen& screen, FocusedOutputPanel& focused, const Clock& clock);
  ~CurvePanel() override;

  void build() override;
  // Recomputes every output's curve, then shows them.
  void refresh() override;
  // Shows the curves the manager holds (no recomputation), with band `selected` current.
  void show(int selected = -1);
  // UpdateEqualizer: the curves that follow the focused output are recomputed, then shown.
  void update_equalizer(int selected);

 private:
  void on_curve_resize(const ui::Notification& n);
  void on_band_drag(const ui::Notification& n);
  void on_corner_drag(const ui::Notification& n);

  FocusedOutputPanel& focused_;
  std::unique_ptr<CurveSendThrottle> throttle_;
};

}  // namespace rm::app
