#pragma once
// The measurements of the outputs' speakers on the main screen: "btn_eq_fit" (beside the REW
// buttons) and the advanced menu's "advance_item_eq_fit" open the EQ fit window for the focused
// output; a measurement loaded there stays with its output, drawn on the curve with the predicted
// response (the measurement plus the output's filters now) at the level of "spin_meas_ref", until
// "btn_meas_remove" takes it away. Measurements are only shown and fitted against, never sent.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "app/panels/panel.h"
#include "model/profile/output_topology.h"
#include "rew/measurement_text.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::app {

class MeasurementPanel final : public Panel {
 public:
  explicit MeasurementPanel(MainScreen& screen);

  void refresh() override;
  // The curves the curve control draws over output c's response: its measurement and prediction.
  std::vector<ui::UIEqualizer::Overlay> overlays(int c) const;
  const std::optional<rew::Measurement>& measurement(int c) const { return measurements_.at(static_cast<size_t>(c)); }
  int reference_db(int c) const { return reference_db_.at(static_cast<size_t>(c)); }

 private:
  void on_fit(const ui::Notification&) { open_fit(); }
  void on_fit_item(const ui::MenuItemRecord&) { open_fit(); }
  void open_fit();
  void on_remove(const ui::Notification& n);
  void on_reference(const ui::Notification& n);
  int focused() const;
  void show_curve();

  std::array<std::optional<rew::Measurement>, kOutputCount> measurements_{};
  std::array<QString, kOutputCount> names_{};
  std::array<int, kOutputCount> reference_db_{};
};

}  // namespace rm::app
