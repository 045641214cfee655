/*
 * Builds and runs the main window. The constructor picks a device backend, assembles the recorder,
 * link and controller through BuildAmpStack, and creates panels that share one MainScreen of
 * callbacks into the window. set_up loads texts and layout, takes the instance lock and makes the
 * silent first connection. Notifications and menu items are matched first against the window's own
 * tables, then against each panel's in panels_ order, and each user action is wrapped as one
 * edit-history step. Posted messages go through message_routes.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>

#include "app/backup_step.h"
#include "app/panels/auto_save_panel.h"
#include "app/panels/bridge_panel.h"
#include "app/panels/calibration_panel.h"
#include "app/panels/scene_file_panel.h"
#include "app/panels/scene_panel.h"
#include "app/panels/curve_panel.h"
#include "app/panels/dialogs_panel.h"
#include "app/panels/focus_panel.h"
#include "app/panels/focused_output_panel.h"
#include "app/panels/history_panel.h"
#include "app/panels/measurement_panel.h"
#include "app/language.h"
#include "app/panels/output_strips_panel.h"
#include "app/panels/speaker_map_panel.h"
#include "app/panels/system_panel.h"
#include "app/remote_bridge.h"
#include "model/edit/role_ops.h"
#include "base/log.h"
#include "dialogs/common/protection_notice.h"
#include "link/command_table.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"
#include "model/sync/amp_stack.h"
#include "model/sync/connection_controller.h"
#include "remote/remote_service.h"
#include "sim/amp_state_file.h"
#include "sim/virtual_amplifier.h"
#include "ui/display_scale.h"
#include "ui/loading_window.h"
#include "ui/message_box.h"
#include "ui/qt_poster.h"
#include "ui/text_manager.h"
#include "upgrade/firmware_upgrade.h"

namespace rm::app {

CMainWnd::CMainWnd(MainWindowOptions options, std::unique_ptr<DeviceBackend> backend)
    : open_url([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      firmware_source(embedded_firmware),
      options_(std::move(options)),
      manager_(std::make_unique<EqualizerManager>()),
      backend_(std::move(backend)) {
  setObjectName(QStringLiteral("MainWnd"));
  // Without a given backend, the virtual_amp option chooses the virtual amplifier on the steady
  // clock, and hidapi hardware otherwise.
  if (!backend_) backend_ = options_.virtual_amp ? DeviceBackend::virtual_amplifier() : DeviceBackend::hardware();
  poster_ = std::make_unique<ui::QtPoster>();
  // Hardware runs always create a model-wide lock. A virtual run creates one only when it has a
  // state file, keyed to that file, so virtual runs without a state file create no lock at all.
  if (!options_.virtual_amp) {
    lock_ = std::make_unique<InstanceLock>(instance_lock_path(instance_lock_name(kModelName)), kWindowProgramName);
  } else if (!options_.state_file.empty()) {
    lock_ = std::make_unique<InstanceLock>(state_lock_path(options_.state_file), kWindowProgramName);
  }
  // The stack is built on the backend's transport and clock and on the poster, and its parts are
  // moved out. link_ must exist before the upgrade, the backup step and the screen, which take
  // references to it.
  AmpStack stack = BuildAmpStack(backend_->transport(), *poster_, backend_->clock(), *manager_, *this, true);
  recorder_ = std::move(stack.recorder);
  link_ = std::move(stack.link);
  controller_ = std::move(stack.controller);
  upgrade_ = std::make_unique<upgrade::FirmwareUpgrade>(*link_);
  overwrite_backup_ = std::make_unique<BackupStep>(*this, *link_, *manager_, *this);
  screen_ = std::make_unique<MainScreen>(MainScreen{*this,
                                                    *manager_,
                                                    *link_,
                                                    0,
                                                    0,
                                                    [this](int c) { focus_output(c); },
                                                    [this] {
                                                      // This refresh callback adds the system panel's
                                                      // device switches, effect switch and noise filter to
                                                      // the window's show_live_profile, which draws none
                                                      // of them.
                                                      show_live_profile();
                                                      system_->show_device_switches();
                                                      system_->show_effect_switch(controller_->Reports());
                                                      system_->show_noise_filter();
                                                    },
                                                    [this] { start_main_volume_poll(); },
                                                    [this]() -> DeviceReports& { return controller_->Reports(); },
                                                    [this](int steps) { wait_for_queue(steps); },
                                                    {},
                                                    {},
                                                    [this] { tell_held(); }});

  notify_routes_ = {
      {"btnConnect", ui::event::kClick, [this](const ui::Notification& n) { on_connect(n); }, "Connect"},
  };
  menu_routes_ = {
      {"option_item_reset_default", [this](const ui::MenuItemRecord& item) { on_factory_default(item); },
       "ResetMcuFactoryDefault"},
      {"option_item_firmware_upgrade", [this](const ui::MenuItemRecord&) { open_manual_upgrade(); },
       "firmware upgrade window"},
  };
  // add keeps ownership in panels_ and returns the typed raw pointer for panel-specific calls.
  // panels_ order is also the order of build() and of route lookup.
  auto add = [this](auto panel) {
    auto* raw = panel.get();
    panels_.push_back(std::move(panel));
    return raw;
  };
  focused_ = add(std::make_unique<FocusedOutputPanel>(*screen_));
  // Edits are timed on options_.edit_clock when given, else on the backend clock; the strips,
  // curve and history panels share it.
  const Clock& edit_clock = options_.edit_clock ? *options_.edit_clock : backend_->clock();
  strips_ = add(std::make_unique<OutputStripsPanel>(*screen_, *focused_, edit_clock));
  speakers_ = add(std::make_unique<SpeakerMapPanel>(*screen_));
  auto_save_ = add(std::make_unique<AutoSavePanel>(*screen_, *controller_, *this));
  bridges_ = add(std::make_unique<BridgePanel>(*screen_));
  system_ = add(std::make_unique<SystemPanel>(*screen_, open_url));
  add(std::make_unique<ScenePanel>(*screen_, *controller_, *this));
  add(std::make_unique<SceneFilePanel>(*screen_, *controller_, *this));
  add(std::make_unique<CalibrationPanel>(*screen_, *controller_, *this));
  curve_ = add(std::make_unique<CurvePanel>(*screen_, *focused_, edit_clock));
  // Assigned only here, once the curve panel it forwards to exists.
  screen_->update_equalizer = [this](int selected) { curve_->update_equalizer(selected); };
  // The bridge is created before the remote service that takes it, and both come before
  // DialogsPanel, which receives the service pointer.
  remote_bridge_ = std::make_unique<RemoteBridge>(*this);
  remote_ = std::make_unique<remote::RemoteService>(*remote_bridge_, backend_->clock());
  add(std::make_unique<DialogsPanel>(
      *screen_, [this] { show_live_profile(); }, remote_.get()));
  add(std::make_unique<FocusPanel>(*screen_));
  measurements_ = add(std::make_unique<MeasurementPanel>(*screen_));
  // measurements_ is set on the line before, so it exists whenever the curve panel asks for
  // overlays.
  curve_->overlays = [this](int c) { return measurements_->overlays(c); };
  history_ = add(std::make_unique<HistoryPanel>(*screen_, edit_clock));
  screen_->mark_saved = [this] { history_->mark_saved(); };
  // Saving from the history panel goes through on_menu_item as the "save as scene" item, so it
  // becomes a history step of its own.
  history_->save_to_scene = [this] {
    ui::MenuItemRecord item;
    item.name = QStringLiteral("scene_item_saveas_scene");
    on_menu_item(item);
  };

  // Plug events reach the window as Qt signals; the monitor itself is started later, in set_up.
  connect(&backend_->plug_monitor(), &PlugMonitor::arrived, this, &CMainWnd::on_device_arrived);
  connect(&backend_->plug_monitor(), &PlugMonitor::removed, this, &CMainWnd::on_device_removed);
}

// The controller goes first: it stops and joins its worker while the link and the window still exist.
CMainWnd::~CMainWnd() {
  // The remote service goes before the bridge it was built on.
  remote_.reset();
  remote_bridge_.reset();
  controller_->Shutdown();
  // Panels are dropped after Shutdown and before the controller, since several were built with
  // references to it.
  panels_.clear();
  controller_.reset();
  overwrite_backup_.reset();
  upgrade_.reset();
  // The link goes last of these, after the upgrade and backup step that were built on it.
  link_.reset();
}

bool CMainWnd::set_up() {
  register_languages();
  if (!options_.language.isEmpty()) {
    ui::TextManager::instance().select(options_.language);
  } else {
    select_configured_language();
  }
  build_screen();
  show_live_profile();
  apply_display_scale();

  // On refusal, the close is queued rather than called, so set_up returns false first. From then
  // on, refused_ makes on_message drop every posted message.
  if (lock_ && !lock_->acquire()) {
    refused_ = true;
    if (!options_.silent_refusal) show_refusal();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
  }
  if (options_.on_lock_taken) options_.on_lock_taken();
  // Only a virtual backend with a state file loads state; with_device gives the loader the
  // amplifier's device.
  if (!options_.state_file.empty() && backend_->amplifier()) {
    const sim::AmpStateIo loaded = backend_->amplifier()->with_device(
        [this](sim::AmpDevice& d) { return sim::LoadAmpStateFile(options_.state_file, d); });
    // A state file that cannot be read is left as it is: the run goes on from the factory state and
    // does not save over the file at its end.
    state_loaded_ = loaded.ok;
    if (!loaded.ok) {
      rm::logf("virtual amplifier state not loaded: %s\n", loaded.error.c_str());
      ui::MessageBox::notice(this, ui::tr_key(QStringLiteral("${state_load_failed}")) + QLatin1Char('\n') +
                                       QString::fromStdString(loaded.error));
    }
  }
  set_slot(WindowSlot::Main);
  if (backend_->is_virtual()) set_title(QStringLiteral("${virtual_amp_title}"));
  // The monitor starts only after the lock is held, so plug events begin only for a window that
  // holds it.
  backend_->plug_monitor().start();
  // The silent attempt: no message when no amplifier is there.
  controller_->Connect(false);
  // Records whether the silent connect opened the link at once; when it did not, the startup
  // outcome is settled right here.
  startup_opened_ = link_->is_open();
  if (!startup_opened_) {
    // An amplifier that is listed but could not be opened will not connect by itself.
    const bool listed = !backend_->transport().enumerate(AMP_VENDOR_ID, AMP_PRODUCT_ID).empty();
    // No listed amplifier settles as NoAmplifier, or as Connected if the link is open by then. A
    // listed amplifier that did not open settles as Failed.
    settle_startup(!listed);
  }
  return true;
}

void CMainWnd::settle_startup(bool connected_or_absent) {
  // Runs once: after leaving Waiting, later calls return at once. For example, true with the link
  // open gives Connected.
  if (startup_ != Startup::Waiting) return;
  if (connected_or_absent) {
    startup_ = link_->is_open() ? Startup::Connected : Startup::NoAmplifier;
  } else {
    startup_ = Startup::Failed;
  }
  // Queued, so receivers of settled run after the current call has returned.
  QMetaObject::invokeMethod(this, &CMainWnd::settled, Qt::QueuedConnection);
}

void CMainWnd::build_screen() {
  load_layout(QStringLiteral("xml/Main_dlg.ui"));
  // The channel settings layout is loaded into its container before any panel's build runs.
  load_into(QStringLiteral("channel_settings"), QStringLiteral("xml/channel_settings_6in_mixer.ui"));
  for (const auto& panel : panels_) panel->build();
}

void CMainWnd::apply_display_scale() {
  // A positive dpi option wins; otherwise the scale is chosen from the screens for the window's
  // base size.
  ui::set_dpi(options_.dpi > 0 ? options_.dpi : ui::choose_dpi_from_screens(base_size()));
}

void CMainWnd::show_refusal() {
  if (lock_->outcome() == LockOutcome::CannotOpen) {
    // Not another instance: the lock file itself cannot be used, and the message says why.
    ui::MessageBox::show(
        this, QStringLiteral("${tips}"),
        ui::tr_key(QStringLiteral("${lock_cannot_open}")) + QLatin1Char('\n') + QString::fromStdString(lock_->error()),
        {QStringLiteral("${confirm}")});
    return;
  }
  // The lock file names its holder: when it is the command-line client, say so, since the user may
  // not know a script is running.
  const bool cli = read_lock_holder(lock_->file()).program == kCliProgramName;
  ui::MessageBox::show(this, QStringLiteral("${tips}"),
                       cli ? QStringLiteral("${mutex_tips_cli}") : QStringLiteral("${mutex_tips}"),
                       {QStringLiteral("${confirm}")});
}

bool CMainWnd::save_virtual_state() {
  // Returns true without writing when the state was never loaded or there is no virtual amplifier,
  // so a failed load never leads to writing over the file.
  if (!state_loaded_ || !backend_->amplifier()) return true;
  const sim::AmpStateIo saved = backend_->amplifier()->with_device(
      [this](sim::AmpDevice& d) { return sim::SaveAmpStateFile(d, options_.state_file); });
  if (!saved.ok) rm::logf("virtual amplifier state not saved: %s\n", saved.error.c_str());
  return saved.ok;
}

int CMainWnd::output_menu_channel() const { return strips_->output_menu_channel(); }

bool CMainWnd::auto_save_enabled() const { return auto_save_->enabled(); }

// ---------------------------------------------------------------------------------- dispatch

std::vector<NotifyRoute> CMainWnd::notify_routes() const {
  // Own routes come first, then each panel's in panels_ order, the same order dispatch searches.
  std::vector<NotifyRoute> routes = notify_routes_;
  for (const auto& panel : panels_) {
    routes.insert(routes.end(), panel->notify_routes().begin(), panel->notify_routes().end());
  }
  return routes;
}

std::vector<MenuRoute> CMainWnd::menu_routes() const {
  std::vector<MenuRoute> routes = menu_routes_;
  for (const auto& panel : panels_) {
    routes.insert(routes.end(), panel->menu_routes().begin(), panel->menu_routes().end());
  }
  return routes;
}

// One line for each notify, menu or message route without a handler; an empty list means every
// route has one.
QStringList CMainWnd::unhandled_routes() const {
  QStringList lines;
  for (const NotifyRoute& route : notify_routes()) {
    if (!route.handler) {
      lines << QStringLiteral("%1 %2: %3")
                   .arg(QLatin1String(route.pattern), QLatin1String(route.event), QLatin1String(route.operation));
    }
  }
  for (const MenuRoute& route : menu_routes()) {
    if (!route.handler)
      lines << QStringLiteral("menu %1: %2").arg(QLatin1String(route.item), QLatin1String(route.operation));
  }
  for (const MessageRoute& route : message_routes()) {
    if (!route.handler) lines << QStringLiteral("message %1: %2").arg(route.id).arg(QLatin1String(route.operation));
  }
  return lines;
}

namespace {

// A drag's moves merge into one step of the edit history until its release.
bool ReleasesControl(const QString& event) {
  for (const char* moving :
       {ui::event::kMoveValueChanged, ui::event::kEqualizerEq, ui::event::kEqualizerHp, ui::event::kEqualizerLp}) {
    if (event == QLatin1String(moving)) return false;
  }
  return true;
}

}  // namespace

void CMainWnd::notify(const ui::Notification& n) {
  // Every user action is one step of the edit history (undo and redo are not steps of their own).
  const bool is_history_control =
      n.name == QLatin1String("btn_undo") || n.name == QLatin1String("btn_redo") || n.name == QLatin1String("btn_ab");
  if (history_ && !is_history_control) history_->begin_action();
  dispatch(n);
  // The step is named after the control. Drag events keep the step open; any other event closes
  // it.
  if (history_ && !is_history_control) history_->end_action(n.name.toStdString(), ReleasesControl(n.event));
  // Runs after every notification, undo and redo included.
  tell_held();
  publish_remote();
}

void CMainWnd::tell_held() { dialogs::TellHeld(this, *manager_); }

void CMainWnd::publish_remote() {
  if (remote_) remote_->Publish();
}

void CMainWnd::dispatch(const ui::Notification& n) {
  auto take = [&](const std::vector<NotifyRoute>& routes) {
    for (const NotifyRoute& route : routes) {
      // The first route whose event and pattern match takes the notification even without a
      // handler: last_operation_ is still set and the search stops.
      if (n.event != QLatin1String(route.event) || !route_matches(route.pattern, n.pattern, n.name)) continue;
      last_operation_ = QLatin1String(route.operation);
      if (route.handler) route.handler(n);
      return true;
    }
    return false;
  };
  if (take(notify_routes_)) return;
  for (const auto& panel : panels_) {
    if (take(panel->notify_routes())) return;
  }
}

void CMainWnd::on_message(PostedMessage& message) {
  if (refused_) return;
  // Replies, menu items and workers' results may change what the phone pages show (sent a moment
  // later, after this message has been handled).
  publish_remote();
  // Menu items arrive as posted messages and go to on_menu_item instead of the message table.
  if (message.id == ui::WM_MENU_ITEM) {
    if (const auto* item = message.record<ui::MenuItemRecord>()) on_menu_item(*item);
    return;
  }
  for (const MessageRoute& route : message_routes()) {
    // The first route with the id wins; an id with no route is dropped without any effect.
    if (route.id != message.id) continue;
    last_operation_ = QLatin1String(route.operation);
    if (route.handler) (this->*route.handler)(message);
    return;
  }
}

void CMainWnd::on_menu_item(const ui::MenuItemRecord& item) {
  // Exact names first, so that "option_item_language_en" is not taken by a shorter prefix.
  const std::vector<MenuRoute> routes = menu_routes();
  const MenuRoute* found = nullptr;
  for (const MenuRoute& route : routes) {
    const QLatin1String name(route.item);
    if (!name.endsWith(QLatin1Char('*')) && item.name == name) {
      found = &route;
      break;
    }
  }
  if (!found) {
    for (const MenuRoute& route : routes) {
      // The second pass tries every route through route_matches with an empty pattern, in the same
      // order.
      if (route_matches(route.item, QString(), item.name)) {
        found = &route;
        break;
      }
    }
  }
  if (!found) return;
  last_operation_ = QLatin1String(found->operation);
  // Undo and redo items (by prefix), the history item and A/B are not wrapped, so moving through
  // history is not itself recorded. Every other item closes its step at once.
  const bool is_history_item = item.name.startsWith(QLatin1String("advance_item_undo")) ||
                               item.name.startsWith(QLatin1String("advance_item_redo")) ||
                               item.name == QLatin1String("advance_item_history") ||
                               item.name == QLatin1String("advance_item_ab");
  if (history_ && !is_history_item) history_->begin_action();
  if (found->handler) found->handler(item);
  if (history_ && !is_history_item) history_->end_action(item.name.toStdString(), true);
  tell_held();
}

void CMainWnd::on_timer(int id) {
  // Every timer expiry publishes to the remote pages, including the queue watch and unknown ids.
  publish_remote();
  switch (id) {
    case kMainVolumeTimer:
      on_main_volume_timer();
      last_operation_ = QStringLiteral("GET_MAIN_VOLUME_TIMER");
      break;
    case kCacheTimer:
      last_operation_ = QStringLiteral("CACHE_TIMER");
      strips_->on_cache_timer();
      break;
    case kAutoSaveTimer:
      last_operation_ = QStringLiteral("STATUS_ATUO_SAVE_TIMER");
      auto_save_->on_timer();
      break;
    // The queue watch leaves last_operation_ unchanged.
    case kQueueWatchTimer: on_queue_watch_timer(); break;
    default: break;
  }
}

// Each call replaces any earlier watch with a new one of `steps` and checks the link's idle state
// every kQueueWaitStepMs.
void CMainWnd::wait_for_queue(int steps) {
  ShowLoading();
  queue_watch_.emplace(steps);
  start_timer(kQueueWatchTimer, kQueueWaitStepMs);
}

void CMainWnd::on_queue_watch_timer() {
  // Waiting continues only while Tick reports kWaiting. Any other state, or no watch at all, stops
  // the timer, closes the loading window and reads back the bulk change.
  if (queue_watch_ && queue_watch_->Tick(link_->idle()) == QueueIdleWatch::State::kWaiting) return;
  kill_timer(kQueueWatchTimer);
  queue_watch_.reset();
  CloseLoading();
  // A long operation's commands are out: what the amplifier took is read back.
  controller_->VerifyBulkChange();
}

void CMainWnd::on_main_volume_timer() {
  // The poll stops its own timer once Tick returns false; start_main_volume_poll arms it again.
  if (!main_volume_poll_.Tick(*link_)) kill_timer(kMainVolumeTimer);
}

void CMainWnd::start_main_volume_poll() {
  main_volume_poll_.Arm();
  start_timer(kMainVolumeTimer, MainVolumePoll::kPeriodMs);
}

void CMainWnd::closeEvent(QCloseEvent* event) {
  // Unsaved changes are asked about only while the amplifier that holds them is connected and idle.
  const bool settled = connect_state_ == ConnectButton::Connected && !controller_->WorkerRunning();
  // Ignoring the event keeps the window open; this happens only when asking is on and may_leave
  // returns false.
  if (history_ && settled && ask_on_leave_ && !history_->may_leave()) {
    event->ignore();
    return;
  }
  // Reached on every close that is not held back, whether connected or not.
  if (history_) history_->save_if_changed();
  // The device is closed and any worker stopped before the window goes.
  controller_->Shutdown();
  SetConnectButton(ConnectButton::Disconnected);
  close_loading();
  ui::Window::closeEvent(event);
}

// ---------------------------------------------------------------------------------- drawing

void CMainWnd::focus_output(int c) {
  // Out-of-range outputs are ignored; otherwise exactly one ch_enable button ends up selected.
  if (c < 0 || c >= kOutputCount) return;
  screen_->current_channel = c;
  for (int ch = 0; ch < kOutputCount; ++ch) control(QStringLiteral("ch_enable_%d"), ch).set_selected(ch == c);
  // Every focus change tells the device the focused output's mute.
  SetCurChannelChange(*manager_, *link_, c);
  show_live_profile();
}

void CMainWnd::show_source() {
  system_->show_source();
  strips_->refresh();
}

void CMainWnd::show_live_profile() {
  show_source();
  system_->show_main_volume();
  system_->show_acc();
  focused_->refresh();
  speakers_->refresh();
  strips_->show_link_and_lock();
  bridges_->refresh();
  curve_->refresh();
  measurements_->refresh();
}

}  // namespace rm::app
