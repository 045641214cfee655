#pragma once
// The auto-save area of the main screen: the switch that saves the live profile every minute and
// the ten entries it keeps. A click on an entry loads its file and pushes it to the amplifier.
#include <memory>

#include "app/panels/panel.h"
#include "preset/auto_save.h"

namespace rm {
class ConnectionController;
class MainView;
}  // namespace rm

namespace rm::app {

class AutoSavePanel final : public Panel {
 public:
  AutoSavePanel(MainScreen& screen, ConnectionController& controller, MainView& view);

  void build() override;
  bool enabled() const { return enabled_; }
  // One auto-save step (the switch and timer 12289).
  void on_timer();
  const AutoSaver& saver() const { return *saver_; }

 private:
  void on_toggle(const ui::Notification& n);
  void on_entry(const ui::Notification& n);
  void step();

  ConnectionController& controller_;
  MainView& view_;
  std::unique_ptr<AutoSaver> saver_;
  bool enabled_ = false;
};

}  // namespace rm::app
