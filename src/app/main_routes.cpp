// The main window's message table: every message the device link and the worker threads post to the
// main window, the handler that takes it and the operation that serves it. The routes of the
// controls and menu items are held by the panels of the screen.
#include "app/main_window.h"
#include "link/messages.h"
#include "model/sync/connection_controller.h"

namespace rm::app {

using W = CMainWnd;

const std::vector<MessageRoute>& CMainWnd::message_routes() {
  static const std::vector<MessageRoute> routes = {
      {WM_READ_DSP_VALUE, &W::on_controller_message, "ReadDspValueCallback"},
      {WM_READ_MCU_VALUE, &W::on_controller_message, "ReadMcuValueCallback"},
      {WM_READ_SCENE_VALUE, &W::on_controller_message, "ReadSenceValueCallback"},
      {WM_READ_KTV_VALUE, &W::on_controller_message, "ReadKtvValueCallback"},
      {WM_DEVICE_STATUS_ABNORMAL, &W::on_device_status_abnormal, "device status abnormal"},
      {WM_DEVICE_REBOOT, &W::on_controller_message, "device reboot"},
      {WM_CONNECT_FAIL, &W::on_controller_message, "connect fail"},
      {WM_CONNECT_DONE, &W::on_controller_message, "FinishConnect"},
      {WM_DISCONNECT, &W::on_controller_message, "Disconnect"},
      {WM_FORCE_UPDATE, &W::on_controller_message, "forced firmware upgrade"},
      {WM_DSP_FW_NEWER, &W::on_controller_message, "firmware newer notice"},
      {WM_SHOW_LOADING, &W::on_controller_message, "show loading window"},
      {WM_CLOSE_LOADING, &W::on_controller_message, "close loading window"},
      {WM_REFRESH_FROM_MODEL, &W::on_controller_message, "Refresh window from model"},
      {WM_PUSH_INCOMPLETE, &W::on_controller_message, "push not taken: re-read"},
      {WM_QUEUED_NOT_TAKEN, &W::on_controller_message, "edits not taken: named, re-read"},
      {WM_READ_BACK_DONE, &W::on_controller_message, "bulk change read back: differences named"},
  };
  return routes;
}

}  // namespace rm::app
