#pragma once
// CUpdateFwWnd: the manual firmware upgrade. The user picks one image file; "update_btn" sends it
// to the amplifier on the transfer thread, whose messages (window slot Upgrade) move the progress
// bar and the tips. After any end, success or failure, every control is usable again, so a failed
// transfer is simply tried again.
#include "dialogs/upgrade/upgrade_context.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm::dialogs {

// The files the chooser offers: every image name the program recognises ends in ".bin" (in either
// case), and any other file can still be picked; the check before the transfer says what is wrong.
inline constexpr char kUpgradeFileFilter[] = "Firmware (*.BIN *.bin);;All files (*)";

class CUpdateFwWnd final : public ui::Window {
  Q_OBJECT

 public:
  CUpdateFwWnd(QWidget* owner, UpgradeContext context);
  ~CUpdateFwWnd() override;

  // Loads the layout; the path starts empty. False when the layout is missing.
  bool open();

  // "update_btn": the file's checks first (a refused file shows why and nothing else happens), then
  // the backup step, then the transfer thread.
  void BeginUpdate();
  QString path() const { return path_; }
  void set_path(const QString& path);
  // A backup or a transfer is under way.
  bool busy() const { return waiting_ || worker_.running(); }
  bool transferring() const { return worker_.running(); }
  // A transfer was started: sending is off and the amplifier may be anywhere between its firmware
  // and its bootloader, so whoever closes the window has it read again.
  bool touched_device() const { return touched_; }
  // The last transfer ended well: the amplifier restarts with the new firmware.
  bool upgraded() const { return upgraded_; }

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_message(PostedMessage& message) override;

 private:
  void choose_file();
  void set_controls_enabled(bool on);
  void start_transfer();

  UpgradeContext context_;
  QString path_;
  bool waiting_ = false;  // for the step before the transfer
  bool touched_ = false;
  bool upgraded_ = false;
  ui::WorkerThread worker_;
  // The path edit taking the focus opens the file choice while no file is chosen.
  void choose_first_file();
  void dismiss();
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
