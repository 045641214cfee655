#pragma once
// The preferences dialog (layout "xml/preference.ui"): whether phase ("ch_link_phase") and mute
// ("ch_link_mute") edits follow linked outputs, remembered in the settings file, and the
// amplifier's USB audio mode ("ch_usb_udp" / "ch_usb_scp"); the backups: how many are kept
// ("edit_backups_kept"), whether calibration and upgrades skip theirs ("ch_skip_backup", switched
// on only after a warning), and where they are ("backup_folder", opened by "btn_open_backups"); and
// the driver protection as a whole ("ch_protection"; switching it off is confirmed); the phone
// page's remote control (remote_section.h).
#include <QString>
#include <functional>
#include <optional>

#include "dialogs/preferences/remote_section.h"
#include "model/edit/source_ops.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class ConfigStore;
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

class PreferenceWindow final : public ui::Window {
  Q_OBJECT

 public:
  // `remote`: the main window's phone page server; none leaves the remote control switched off.
  PreferenceWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, ConfigStore& store,
                   remote::RemoteService* remote = nullptr);

  // Redraws the remote control part once a second: the code expires, devices pair.
  static constexpr int kRemoteTimer = 7811;
  static constexpr int kRemoteTimerMs = 1000;

  // The input source the USB mode switched to (7 or 8), if it did: the main window selects it.
  std::optional<int> switched_source() const { return switched_source_; }
  // Whether the switch went to the amplifier: its main volume is then polled.
  bool source_sent() const { return poll_.left() > 0; }

  // Opens a folder in the desktop's file manager (replaced in tests).
  using OpenFolder = std::function<void(const QString& folder)>;
  static void set_open_folder_hook(OpenFolder hook);  // empty: the desktop's

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_timer(int id) override;

 private:
  void show_state();
  void choose_usb_mode(bool scp);
  void show_backups();
  void commit_backups_kept();
  void switch_skip_backup(bool skip);
  void open_backup_folder();
  void switch_protection(bool on);

  EqualizerManager& manager_;
  DeviceLink& link_;
  ConfigStore& store_;
  std::optional<int> switched_source_;
  QString backup_folder_;  // empty when the user has no data folder
  MainVolumePoll poll_;
  RemoteSection remote_;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
