#pragma once
// The automatic calibration ("btn_irc" and the advanced menu's "advance_item_autocal"): opens the
// calibration window over the main window. Applying a result overwrites the tuned EQ of every
// measured output, so each start is preceded by a backup of the amplifier's configuration; when
// the user goes on without one after a failed backup, that is the user's choice (OnFailure::Ask).
// After an applied result the main window disconnects and connects again, reading back what the
// amplifier now holds.
#include "app/backup_step.h"
#include "app/panels/panel.h"

namespace rm {
class ConnectionController;
class MainView;
}  // namespace rm

namespace rm::app {

class CalibrationPanel final : public Panel {
 public:
  CalibrationPanel(MainScreen& screen, ConnectionController& controller, MainView& view);

 private:
  void open();

  ConnectionController& controller_;
  BackupStep backup_;
};

}  // namespace rm::app
