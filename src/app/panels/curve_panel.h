#pragma once
// The curve control of the main screen: the focused output's bands and crossover over the
// response curves of the outputs shown. Its drags edit the focused output through the model's
// curve operations (model/edit/eq_ops), which send at most once per 500 ms while a drag lasts.
#include <functional>
#include <memory>
#include <vector>

#include "app/panels/panel.h"
#include "ui/controls/ui_equalizer.h"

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

  // The outputs (0-9) whose summed response the curve shows (fewer than two: none).
  const std::vector<int>& summed_outputs() const { return summed_; }
  void set_summed_outputs(std::vector<int> outputs);

  // The curves drawn over output c's response (its measurement and prediction); none when empty.
  std::function<std::vector<ui::UIEqualizer::Overlay>(int c)> overlays;

 private:
  // The view switch beside the curve ("btn_view_mag", "btn_view_phase", "btn_view_delay").
  void on_view(const ui::Notification& n);
  void on_time_align(const ui::MenuItemRecord& item);
  // Phase and group delay of every output shown, and the sum, for the curve's current view.
  void show_views(ui::UIEqualizer& curve);
  void on_curve_resize(const ui::Notification& n);
  void on_band_drag(const ui::Notification& n);
  void on_corner_drag(const ui::Notification& n);

  FocusedOutputPanel& focused_;
  std::unique_ptr<CurveSendThrottle> throttle_;
  std::vector<int> summed_;
};

}  // namespace rm::app
