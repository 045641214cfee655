/*
 * Opens the automatic calibration window from its button or its menu item. The window gets a step
 * that first runs the backup, and it is told not to go on when run returns false. Only a modal
 * result of 1 makes the panel disconnect and then connect again.
 */
#include "app/panels/calibration_panel.h"

#include "base/log.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "model/sync/connection_controller.h"

namespace rm::app {

CalibrationPanel::CalibrationPanel(MainScreen& screen, ConnectionController& controller, MainView& view)
    : Panel(screen), controller_(controller), backup_(screen.window, screen.link, screen.manager, view) {
  notify_routes_ = {
      {"btn_irc", ui::event::kClick, [this](const ui::Notification&) { open(); }, "automatic calibration dialog"},
  };
  menu_routes_ = {
      {"advance_item_autocal", [this](const ui::MenuItemRecord&) { open(); }, "automatic calibration dialog"},
  };
}

void CalibrationPanel::open() {
  dialogs::AutoCalWindow calibration(&window(), manager(), link(), [this](std::function<void(bool)> go_on) {
    if (!backup_.run(BackupStep::OnFailure::Ask, go_on, BackupStep::Need::UnlessSwitchedOff)) go_on(false);
  });
  if (calibration.run_modal() != 1) return;
  logf("Auto cal finished, need to sync data from dsp again!\n");
  // Disconnect comes first, so the connect reads back the values the calibration left.
  controller_.Disconnect(true);
  controller_.Connect(true);
}

}  // namespace rm::app
