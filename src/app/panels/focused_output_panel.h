#pragma once

// The focused output's area of the main screen: its name, gain and mute, its crossover and its EQ
// band rows with the band and output buttons (reset, bypass, lock, link, GEQ/PEQ, REW import and
// export). The edits are the model's (model/edit/crossover_ops, eq_ops); this panel reads the
// controls, calls them and draws what they changed.
#include <string_view>

#include "app/panels/panel.h"
#include "model/edit/output_ops.h"

namespace rm::app {

class FocusedOutputPanel final : public Panel {
 public:
  explicit FocusedOutputPanel(MainScreen& screen);

  void build() override;
  // Crossover, EQ rows, gain and bypass text of the focused output.
  void refresh() override;
  // PEQ mode (band frequencies and Q typed, points dragged freely) or GEQ mode.
  bool peq_mode() const;

  // After a crossover edit: the curve of every output it changed (group members of the other class
  // included, which the focused output's redraw does not reach), then the redraw.
  void after_crossover_edit(const ChangedOutputs& changed);

 private:
  int focused() const;
  void after_band_edit(int band);
  void on_band_edit(const ui::Notification& n);
  void on_band_slider(const ui::Notification& n);
  void on_band_step(const ui::Notification& n);
  void on_band_enable(const ui::Notification& n);
  void on_band_type(const ui::Notification& n);
  void on_crossover_freq(const ui::Notification& n);
  void on_crossover_step(const ui::Notification& n);
  void on_crossover_type(const ui::Notification& n);
  void on_crossover_slope(const ui::Notification& n);
  void on_reset_eq(const ui::Notification& n);
  void on_bypass(const ui::Notification& n);
  void on_eq_mode(const ui::Notification& n);
  void on_rew_import(const ui::Notification& n);
  void on_rew_export(const ui::Notification& n);
  void show_odd_slopes(const QString& combo, bool enabled);
  // The driver protection's rules for output c, on its name and its high-pass corner.
  void show_rules(int c);
  // The whole-output buttons: output reset, lock, link and the reset of the groups.
  void on_reset_output(const ui::Notification& n);
  void on_lock(const ui::Notification& n);
  void on_link(const ui::Notification& n);
  void on_reset_groups(const ui::Notification& n);
  bool ask(std::string_view key);
};

}  // namespace rm::app
