#pragma once
// The focused output's area of the main screen: its name, gain and mute, its crossover and its EQ
// band rows with the band and output buttons (reset, bypass, lock, link, GEQ/PEQ).
#include <string_view>

#include "app/panels/panel.h"

namespace rm::app {

class FocusedOutputPanel final : public Panel {
 public:
  explicit FocusedOutputPanel(MainScreen& screen);

  void build() override;
  // Crossover, EQ rows, gain and bypass text of the focused output.
  void refresh() override;

 private:
  // The whole-output buttons: EQ bypass, output reset, lock, link and the reset of the groups.
  void on_bypass(const ui::Notification& n);
  void on_reset_output(const ui::Notification& n);
  void on_lock(const ui::Notification& n);
  void on_link(const ui::Notification& n);
  void on_reset_groups(const ui::Notification& n);
  bool ask(std::string_view key);
};

}  // namespace rm::app
