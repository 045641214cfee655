#pragma once
// CMainWnd: the program's only top-level window. It assembles the main screen from its layouts and
// its panels (one per area: system, output strips, focused output, curve, speaker map, auto-save,
// bridges, and the keyboard path across them), and owns start-up, the timers and the connection
// view. Every control notification and pop-up menu item (message 1027) goes to the first route of
// the window or a panel that takes it; messages posted by the device link and worker threads go
// through the window's message table (main_routes.cpp).
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/device_backend.h"
#include "app/build_identity.h"
#include "app/embedded_firmware.h"
#include "app/main_timers.h"
#include "app/panels/panel.h"
#include "base/instance_lock.h"
#include "model/edit/queue_wait.h"
#include "model/edit/source_ops.h"
#include "model/sync/main_view.h"
#include "model/sync/read_back.h"
#include "ui/menu.h"
#include "ui/window.h"

class QUrl;

namespace rm {
class ConnectionController;
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::ui {
class LoadingWindow;
class QtPoster;
}  // namespace rm::ui

namespace rm::upgrade {
class FirmwareUpgrade;
}

namespace rm::remote {
class RemoteService;
}

namespace rm::dialogs {
class CForceUpdateWnd;
class CUpdateFwWnd;
struct UpgradeContext;
}  // namespace rm::dialogs

namespace rm::app {

class CMainWnd;
class BackupStep;
class AutoSavePanel;
class BridgePanel;
class CurvePanel;
class FocusedOutputPanel;
class RemoteBridge;
class HistoryPanel;
class MeasurementPanel;
class OutputStripsPanel;
class SpeakerMapPanel;
class SystemPanel;

struct MessageRoute {
  uint32_t id;
  void (CMainWnd::*handler)(PostedMessage&);
  const char* operation;
};

struct MainWindowOptions {
  QString language;  // overrides the configured language for this run (not written)
  int dpi = 0;       // fixed display scale for this run; 0 = chosen from the screens
  bool virtual_amp = false;
  // With virtual_amp: the virtual amplifier's whole state is loaded from this file at start and
  // saved into it at the end (save_virtual_state), and the lock is on this file, not the amplifier.
  std::filesystem::path state_file;
  // Runs once the lock is taken, before anything else: the program opens its log there, so that a
  // refused second instance never touches the first one's.
  std::function<void()> on_lock_taken;
  // A refused second instance says nothing on screen (the screenshot run, which has no user to answer).
  bool silent_refusal = false;
  // The clock of the edit throttles (output volume, curve drags); none: the backend's. A test gives
  // one that background sleepers cannot move, to place edits at known instants.
  const Clock* edit_clock = nullptr;
};

// The window is the controller's view (MainView): the connect button, message boxes, the loading
// window and the controls that show the model.
class CMainWnd final : public ui::Window, public MainView {
  Q_OBJECT

 public:
  // Without a backend the window talks to the real amplifier, or to a virtual one when the options
  // ask for it. Tests pass a virtual amplifier on a clock of their own.
  explicit CMainWnd(MainWindowOptions options = {}, std::unique_ptr<DeviceBackend> backend = nullptr);
  ~CMainWnd() override;

  // Runs the window's initialisation: layouts, language, display scale, single-instance check, the
  // silent connection attempt and the plug monitor. False when another instance holds the lock: the
  // refusal was shown and the window closes itself.
  bool set_up();
  bool refused() const { return refused_; }
  // Why the lock was refused: who holds it, or why its file cannot be used.
  std::string lock_error() const { return lock_ ? lock_->error() : std::string(); }
  // Writes the virtual amplifier's state into the state file (when one was given and loaded);
  // false, with the reason in the log and on stderr, when it cannot be written.
  bool save_virtual_state();
  // The next close asks nothing (the run ends at a signal).
  void leave_without_asking() { ask_on_leave_ = false; }

  // Start-up has settled (see settled()); whether it ended as expected: connected when an amplifier
  // was present, or no amplifier there at all.
  bool startup_settled() const { return startup_ != Startup::Waiting; }
  bool startup_succeeded() const { return startup_ == Startup::Connected || startup_ == Startup::NoAmplifier; }
  ConnectButton connect_button_state() const { return connect_state_; }
  // The loading window is up: a worker's outcome (a read-back's comparison included) is not yet
  // taken, and the window takes no input.
  bool loading_shown() const;

  DeviceBackend& backend() { return *backend_; }
  DeviceLink& link() { return *link_; }
  ConnectionController& controller() { return *controller_; }

  // MainView.
  void SetConnectButton(ConnectButton state) override;
  void ShowMessage(const MessageRequest& message) override;
  bool AskQuestion(const MessageRequest& question) override;
  void ShowLoading() override;
  void CloseLoading() override;
  void ClosePopups() override;
  void CloseUpgradeWindow() override;
  bool ForcedUpgradePending() override;
  bool UpgradeWindowOpen() override;
  void HandConnectionToUpgradeWindow() override;
  void StartForcedUpgrade() override;
  void ApplyToControls(const ApplyResult& applied) override;
  void RefreshFromModel() override;
  void UpdateEqualizer() override;

  int current_channel() const { return screen_->current_channel; }
  int current_speaker() const { return screen_->current_speaker; }
  int output_menu_channel() const;
  bool auto_save_enabled() const;

  // The operation the last routed notification, menu item or message was handed to.
  QString last_operation() const { return last_operation_; }

  EqualizerManager& manager() { return *manager_; }

  // Re-chooses the display scale from the screens (unless fixed for this run) and applies it.
  void apply_display_scale();

  // After an input-source switch the device may change the main volume on its own: timer 4114 then
  // asks for it once a second, at most ten times (called by the source switch).
  void start_main_volume_poll();
  int main_volume_polls_left() const { return main_volume_poll_.left(); }

  // Opening a web page; replaced in tests.
  std::function<void(const QUrl&)> open_url;
  // The images the force update writes out: those compiled in, or none; replaced in tests.
  std::function<std::optional<FirmwareImages>()> firmware_source;

  // The firmware upgrade of the window's link (one per link: it owns the link's upgrade hook).
  upgrade::FirmwareUpgrade& firmware_upgrade() { return *upgrade_; }
  // The manual upgrade window, modal; from the menu and after an abnormal handshake.
  void open_manual_upgrade();

  // Every route of the window and its panels, in the order they are tried.
  std::vector<NotifyRoute> notify_routes() const;
  std::vector<MenuRoute> menu_routes() const;
  static const std::vector<MessageRoute>& message_routes();
  // The routes that have no handler yet, one line each: "<pattern> <event>: <operation>" for
  // notifications, "menu <item>: <operation>" for menu items.
  QStringList unhandled_routes() const;
  // The undo history, the A/B slots and the unsaved mark of the window.
  HistoryPanel& history() { return *history_; }
  // The phone page's server (off until switched on in the preferences).
  remote::RemoteService& remote() { return *remote_; }
  // The window's values may have changed: open phone pages receive them.
  void publish_remote();

 Q_SIGNALS:
  // Start-up has settled: the silent connection attempt found no amplifier, or the amplifier it
  // opened reached the connected state (or fell back to disconnected).
  void settled();

 protected:
  void notify(const ui::Notification& notification) override;
  void on_message(PostedMessage& message) override;
  void on_timer(int id) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void wait_for_queue(int steps);
  void on_queue_watch_timer();
  void build_screen();
  void show_refusal();
  void on_menu_item(const ui::MenuItemRecord& item);
  // Says what the driver protection held during the action that just ended.
  void tell_held();
  // Runs the route of a notification (notify() brackets it as one step of the edit history).
  void dispatch(const ui::Notification& notification);
  void on_main_volume_timer();

  // Makes output c the focused one: its channel button, the model's focus and the whole screen.
  void focus_output(int c);
  // Everything, recomputing the curves first.
  void show_live_profile();
  // The source combo and the input buttons that follow it.
  void show_source();
  // The routines an applied record asks for (mute, phase, solo, bridge, roles, USB option).
  void run_record_routines(const ApplyResult& applied);
  // Refresh window from model: switches, groups and bridges through their routines.
  void refresh_through_routines();

  // The connection (main_window_view.cpp).
  void on_connect(const ui::Notification& n);
  void on_factory_default(const ui::MenuItemRecord& item);
  void on_device_status_abnormal(PostedMessage& message);
  // The firmware upgrade (main_window_upgrade.cpp).
  dialogs::UpgradeContext upgrade_context();
  // The backup before a transfer or a factory reset; skipped, with a word to the user, when the
  // amplifier answers from its bootloader. go_on(false): the user stopped after a failed backup.
  void backup_before_overwrite(std::function<void(bool go_on)> go_on);
  void on_controller_message(PostedMessage& message);
  void close_loading();
  void on_device_arrived();
  void on_device_removed();
  // A transfer thread of an upgrade window is still running.
  bool transfer_running() const;
  // Holds a plug event back while a transfer thread ends (see on_device_arrived); true when held.
  bool hold_plug_event(bool arrived);
  // Acts on the plug events held back while a transfer thread ended (main_window_upgrade.cpp).
  void replay_plug_events();
  void settle_startup(bool connected_or_absent);
  QString message_text(const MessageRequest& message) const;

  enum class Startup { Waiting, NoAmplifier, Connected, Failed };

  MainWindowOptions options_;
  std::unique_ptr<EqualizerManager> manager_;
  // Destroyed first (see ~CMainWnd): no page edit reaches the window once it goes.
  std::unique_ptr<RemoteBridge> remote_bridge_;
  std::unique_ptr<remote::RemoteService> remote_;
  // Destroyed in reverse order: the panels, the controller (joins its worker), the link (stops its
  // thread), the poster, then the transport and plug monitor.
  std::unique_ptr<DeviceBackend> backend_;
  std::unique_ptr<ui::QtPoster> poster_;
  // Between the backend's transport and the link: what was sent, for the read-back of bulk changes.
  std::unique_ptr<SentCommandRecorder> recorder_;
  std::unique_ptr<DeviceLink> link_;
  std::unique_ptr<ConnectionController> controller_;
  std::unique_ptr<upgrade::FirmwareUpgrade> upgrade_;
  std::unique_ptr<BackupStep> overwrite_backup_;
  // The open upgrade window, if any (each runs modal on the stack of the call that opened it).
  dialogs::CForceUpdateWnd* force_window_ = nullptr;
  dialogs::CUpdateFwWnd* manual_window_ = nullptr;
  bool force_running_ = false;
  // Plug events (true: arrived) that came after the link's upgrade state had ended but while the
  // transfer thread was still finishing; acted on, in order, once it has.
  std::vector<bool> held_plug_events_;
  std::unique_ptr<MainScreen> screen_;
  // The send queue the loading window waits for (kQueueWatchTimer); none while no wait runs.
  std::optional<QueueIdleWatch> queue_watch_;
  // The window's own routes: the connection and the factory reset the controller runs.
  std::vector<NotifyRoute> notify_routes_;
  std::vector<MenuRoute> menu_routes_;
  // The panels, in the order their rows are built and their routes are tried; owned by panels_.
  std::vector<std::unique_ptr<Panel>> panels_;
  FocusedOutputPanel* focused_ = nullptr;
  OutputStripsPanel* strips_ = nullptr;
  SpeakerMapPanel* speakers_ = nullptr;
  AutoSavePanel* auto_save_ = nullptr;
  BridgePanel* bridges_ = nullptr;
  SystemPanel* system_ = nullptr;
  CurvePanel* curve_ = nullptr;
  HistoryPanel* history_ = nullptr;
  MeasurementPanel* measurements_ = nullptr;
  ConnectButton connect_state_ = ConnectButton::Disconnected;
  Startup startup_ = Startup::Waiting;
  bool startup_opened_ = false;  // the start-up attempt opened an amplifier
  // The lock on what this window holds: the amplifier, or the virtual amplifier's state file; none
  // for a virtual amplifier without one.
  std::unique_ptr<InstanceLock> lock_;
  bool state_loaded_ = false;
  bool refused_ = false;
  MainVolumePoll main_volume_poll_;
  QString last_operation_;
  QPointer<ui::LoadingWindow> loading_;
  bool ask_on_leave_ = true;
};

}  // namespace rm::app
