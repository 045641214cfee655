#pragma once
// The auto-save area of the main screen: the switch that saves the live profile every minute and
// the ten entries it keeps.
#include "app/panels/panel.h"

namespace rm::app {

class AutoSavePanel final : public Panel {
 public:
  explicit AutoSavePanel(MainScreen& screen);

  void build() override;
  bool enabled() const { return enabled_; }

 private:
  void on_toggle(const ui::Notification& n);

  bool enabled_ = false;
};

}  // namespace rm::app
