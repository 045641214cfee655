#pragma once
// The bridge check boxes of the main screen, one per pair of outputs (1+2 .. 9+10).
#include "app/panels/panel.h"

namespace rm::app {

class BridgePanel final : public Panel {
 public:
  explicit BridgePanel(MainScreen& screen);

  void build() override;
  void refresh() override;
  // Sends every pair's flag through its routine, as a click would.
  void send_flags();

 private:
  void on_bridge(const ui::Notification& n);
};

}  // namespace rm::app
