#pragma once
// The focused output's area of the main screen: its name, gain and mute, its crossover and its EQ
// band rows with the band and output buttons (reset, bypass, lock, link, GEQ/PEQ).
#include "app/panels/panel.h"

namespace rm::app {

class FocusedOutputPanel final : public Panel {
 public:
  explicit FocusedOutputPanel(MainScreen& screen);

  void build() override;
  // Crossover, EQ rows, gain and bypass text of the focused output.
  void refresh() override;
};

}  // namespace rm::app
