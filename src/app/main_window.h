#pragma once
// CMainWnd: the program's only top-level window. It builds the main screen from its layouts and
// forwards everything that happens to the operation that serves it: control notifications, pop-up
// menu items (message 1027), messages posted by the device link and worker threads, and its timers.
// Three routing tables (main_routes.cpp) name, for every control pattern, menu item and message, the
// handler and the controller operation it serves; a route without a handler belongs to an operation
// that does not exist yet and does nothing.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/device_backend.h"
#include "app/build_identity.h"
#include "base/instance_lock.h"
#include "model/main_view.h"
#include "ui/menu.h"
#include "ui/window.h"

class QUrl;

namespace rm {
class ConnectionController;
class DeviceLink;
class EqualizerManager;
class VolumeLimiter;
}  // namespace rm

namespace rm::ui {
class LoadingWindow;
class QtPoster;
}  // namespace rm::ui

namespace rm::app {

class CMainWnd;

struct NotifyRoute {
  const char* pattern;  // control name, row pattern ("ch_mute_%d") or name prefix ending in '*'
  const char* event;    // toolkit notification
  void (CMainWnd::*handler)(const ui::Notification&);  // nullptr: operation not built yet
  const char* operation;                               // what serves it
};

struct MenuRoute {
  const char* item;  // item name or prefix ending in '*'
  void (CMainWnd::*handler)(const ui::MenuItemRecord&);
  const char* operation;
};

struct MessageRoute {
  uint32_t id;
  void (CMainWnd::*handler)(PostedMessage&);
  const char* operation;
};

// Timer ids and periods of the main window.
inline constexpr int kMainVolumeTimer = 4114;   // "GET_MAIN_VOLUME_TIMER"
inline constexpr int kCacheTimer = 7699;        // "CACHE_TIMER"
inline constexpr int kAutoSaveTimer = 12289;    // "STATUS_ATUO_SAVE_TIMER"
inline constexpr int kMainVolumePollMs = 1000;
inline constexpr int kMainVolumePolls = 10;
inline constexpr int kCacheTimerMs = 100;
inline constexpr int kAutoSavePeriodMs = 60000;

struct MainWindowOptions {
  QString language;         // overrides the configured language for this run (not written)
  int dpi = 0;              // fixed display scale for this run; 0 = chosen from the screens
  bool virtual_amp = false;
  // A refused second instance says nothing on screen (the screenshot run, which has no user to answer).
  bool silent_refusal = false;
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

  // Start-up has settled (see settled()); whether it ended as expected: connected when an amplifier
  // was present, or no amplifier there at all.
  bool startup_settled() const { return startup_ != Startup::Waiting; }
  bool startup_succeeded() const { return startup_ == Startup::Connected || startup_ == Startup::NoAmplifier; }
  ConnectButton connect_button_state() const { return connect_state_; }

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

  int current_channel() const { return current_channel_; }
  int current_speaker() const { return current_speaker_; }
  int output_menu_channel() const { return output_menu_channel_; }
  bool auto_save_enabled() const { return auto_save_enabled_; }

  // The operation the last routed notification, menu item or message was handed to.
  QString last_operation() const { return last_operation_; }

  EqualizerManager& manager() { return *manager_; }

  // Re-chooses the display scale from the screens (unless fixed for this run) and applies it.
  void apply_display_scale();

  // After an input-source switch the device may change the main volume on its own: timer 4114 then
  // asks for it once a second, at most ten times (called by the source switch).
  void start_main_volume_poll();
  int main_volume_polls_left() const { return main_volume_polls_; }

  // Opening a web page; replaced in tests.
  std::function<void(const QUrl&)> open_url;

  static const std::vector<NotifyRoute>& notify_routes();
  static const std::vector<MenuRoute>& menu_routes();
  static const std::vector<MessageRoute>& message_routes();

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
  void build_screen();
  void label_rows();
  void show_refusal();
  void popup(const char* file, const QString& anchor, const QString& user_data = {});

  // Controls.
  void on_minimize(const ui::Notification& n);
  void on_website(const ui::Notification& n);
  void on_dpi_button(const ui::Notification& n);
  void on_output_role_button(const ui::Notification& n);
  void on_auto_save_toggle(const ui::Notification& n);
  void on_option_menu(const ui::Notification& n);
  void on_scene_menu(const ui::Notification& n);
  void on_advance_menu(const ui::Notification& n);
  void on_channel_select(const ui::Notification& n);
  void on_speaker(const ui::Notification& n);
  void on_synchronize_menu(const ui::Notification& n);
  void on_delay_link_menu(const ui::Notification& n);
  void on_edit_cycle(const ui::Notification& n);
  void on_eq_return(const ui::Notification& n);
  void on_focus(const ui::Notification& n);
  void on_curve_resize(const ui::Notification& n);

  // Menu items.
  void on_about(const ui::MenuItemRecord& item);
  void on_language(const ui::MenuItemRecord& item);

  // Messages.
  void on_device_status_abnormal(PostedMessage& message);

  // Messages the connection controller serves.
  void on_controller_message(PostedMessage& message);
  // Controls.
  void on_connect(const ui::Notification& n);
  // Menu items.
  void on_factory_default(const ui::MenuItemRecord& item);

  // Output switches and volume (main_window_outputs.cpp).
  void on_output_mute(const ui::Notification& n);
  void on_output_phase(const ui::Notification& n);
  void on_output_solo(const ui::Notification& n);
  void on_output_volume(const ui::Notification& n);
  // A pick in the synchronize group menu of the output whose button opened it.
  void on_synchronize_pick(const ui::MenuItemRecord& item);
  // CACHE_TIMER: the deferred volume send.
  void on_cache_timer();
  // The output a notification names: its row index, or the focused output for the shared controls.
  int output_of(const ui::Notification& n) const;
  void focus_output(int c);
  void redraw_outputs(const std::vector<int>& outputs);
  // The routines an applied record asks for (mute, phase, solo, bridge, roles, USB option).
  void run_record_routines(const ApplyResult& applied);
  // Refresh window from model: switches, groups and bridges through their routines.
  void refresh_through_routines();
  void show_synchronize_group(int c);

  void on_menu_item(const ui::MenuItemRecord& item);
  void show_delay_slider(int channel);
  void close_loading();
  void on_device_arrived();
  void on_device_removed();
  void settle_startup(bool connected_or_absent);
  QString message_text(const MessageRequest& message) const;

  enum class Startup { Waiting, NoAmplifier, Connected, Failed };

  MainWindowOptions options_;
  std::unique_ptr<EqualizerManager> manager_;
  // Destroyed in reverse order: the controller (joins its worker), the link (stops its thread),
  // the poster, then the transport and plug monitor.
  std::unique_ptr<DeviceBackend> backend_;
  std::unique_ptr<ui::QtPoster> poster_;
  std::unique_ptr<DeviceLink> link_;
  std::unique_ptr<ConnectionController> controller_;
  ConnectButton connect_state_ = ConnectButton::Disconnected;
  Startup startup_ = Startup::Waiting;
  bool startup_opened_ = false;  // the start-up attempt opened an amplifier
  InstanceLock lock_{instance_lock_path(instance_lock_name(kModelName))};
  bool refused_ = false;
  int current_channel_ = 0;
  int current_speaker_ = 0;
  int output_menu_channel_ = -1;
  int synchronize_menu_channel_ = -1;
  bool auto_save_enabled_ = false;
  int main_volume_polls_ = 0;
  std::unique_ptr<VolumeLimiter> volume_limiter_;
  QString last_operation_;
  QPointer<ui::LoadingWindow> loading_;
};

}  // namespace rm::app
