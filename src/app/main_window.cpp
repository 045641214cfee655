#include "app/main_window.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QListView>
#include <QUrl>

#include "app/about_window.h"
#include "app/build_identity.h"
#include "app/focus_cycle.h"
#include "app/language.h"
#include "app/live_profile_view.h"
#include "app/speaker_map.h"
#include "app/startup.h"
#include "base/log.h"
#include "link/command_table.h"
#include "link/device_link.h"
#include "link/messages.h"
#include "model/connection_controller.h"
#include "model/equalizer_manager.h"
#include "model/output_ops.h"
#include "ui/display_scale.h"
#include "ui/layout_loader.h"
#include "ui/loading_window.h"
#include "ui/message_box.h"
#include "ui/qt_poster.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

constexpr int kOutputs = 10;
constexpr int kBandRows = 21;
constexpr int kAutoSaveEntries = 10;
constexpr int kBridgePairs = 5;
constexpr int kAutoSaveColumns = 5;
constexpr int kBridgeColumns = 3;
// Source items 7 and 8 (the two USB modes) are chosen by the USB option, never in the combo.
constexpr int kHiddenSources[] = {7, 8};
// Outputs 0-3 have 21 EQ bands, outputs 4-9 have 11.
int band_count(int channel) { return channel < 4 ? 21 : 11; }

bool matches(const char* route, const QString& pattern, const QString& name) {
  const QLatin1String text(route);
  if (text.endsWith(QLatin1Char('*'))) return name.startsWith(text.chopped(1));
  return pattern == text;
}

// Moves the rows of a grid container to the cells given by `cell(index)`.
template <class CellOf>
void arrange_grid(QWidget* host, CellOf cell) {
  auto* grid = host ? qobject_cast<QGridLayout*>(host->layout()) : nullptr;
  if (!grid) return;
  QList<QWidget*> rows;
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (item->widget()) rows << item->widget();
    delete item;
  }
  for (QWidget* row : rows) {
    const auto [r, c] = cell(row->property(ui::kIndexProperty).toInt());
    grid->addWidget(row, r, c);
  }
}

// Row layouts are numbered from 0; speaker positions are numbered 1..24 like the roles they show.
void renumber_from_one(QWidget* host) {
  QList<QWidget*> renamed;
  for (QWidget* w : host->findChildren<QWidget*>()) {
    if (w->property(ui::kIndexProperty).isValid()) renamed << w;
  }
  for (QWidget* w : renamed) {
    const int index = w->property(ui::kIndexProperty).toInt() + 1;
    const QString pattern = w->property(ui::kPatternProperty).toString();
    if (pattern.isEmpty()) continue;
    w->setObjectName(QString(pattern).replace(QLatin1String("%d"), QString::number(index)));
    w->setProperty(ui::kIndexProperty, index);
    w->setProperty(ui::kUserDataProperty, QString::number(index));
  }
}

}  // namespace

CMainWnd::CMainWnd(MainWindowOptions options, std::unique_ptr<DeviceBackend> backend)
    : open_url([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      options_(std::move(options)),
      manager_(std::make_unique<EqualizerManager>()),
      backend_(std::move(backend)) {
  setObjectName(QStringLiteral("MainWnd"));
  if (!backend_) backend_ = options_.virtual_amp ? DeviceBackend::virtual_amplifier() : DeviceBackend::hardware();
  poster_ = std::make_unique<ui::QtPoster>();
  link_ = std::make_unique<DeviceLink>(backend_->transport(), *poster_, backend_->clock());
  link_->configure(LinkConfig{});
  volume_limiter_ = std::make_unique<VolumeLimiter>(backend_->clock());
  controller_ = std::make_unique<ConnectionController>(*manager_, *link_, *this);
  connect(&backend_->plug_monitor(), &PlugMonitor::arrived, this, &CMainWnd::on_device_arrived);
  connect(&backend_->plug_monitor(), &PlugMonitor::removed, this, &CMainWnd::on_device_removed);
}

// The controller goes first: it stops and joins its worker while the link and the window still exist.
CMainWnd::~CMainWnd() {
  controller_->Shutdown();
  controller_.reset();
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
  show_live_profile(*this, *manager_);
  apply_display_scale();

  if (!lock_.acquire()) {
    refused_ = true;
    if (!options_.silent_refusal) show_refusal();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
  }
  set_slot(WindowSlot::Main);
  if (backend_->is_virtual()) set_title(QStringLiteral("${virtual_amp_title}"));
  backend_->plug_monitor().start();
  // The silent attempt: no message when no amplifier is there.
  controller_->Connect(false);
  startup_opened_ = link_->is_open();
  if (!startup_opened_) {
    // An amplifier that is listed but could not be opened will not connect by itself.
    const bool listed = !backend_->transport().enumerate(AMP_VENDOR_ID, AMP_PRODUCT_ID).empty();
    settle_startup(!listed);
  }
  return true;
}

void CMainWnd::settle_startup(bool connected_or_absent) {
  if (startup_ != Startup::Waiting) return;
  if (connected_or_absent) {
    startup_ = link_->is_open() ? Startup::Connected : Startup::NoAmplifier;
  } else {
    startup_ = Startup::Failed;
  }
  QMetaObject::invokeMethod(this, &CMainWnd::settled, Qt::QueuedConnection);
}

void CMainWnd::build_screen() {
  load_layout(QStringLiteral("xml/Main_dlg.ui"));
  load_into(QStringLiteral("channel_settings"), QStringLiteral("xml/channel_settings_6in_mixer.ui"));
  load_rows(QStringLiteral("eq_bands"), QStringLiteral("xml/row_eq_band.ui"), kBandRows, Direction::Horizontal);
  load_rows(QStringLiteral("output_strips"), QStringLiteral("xml/row_output_strip.ui"), kOutputs);
  load_rows(QStringLiteral("speaker_positions"), QStringLiteral("xml/row_speaker.ui"), kSpeakerCount);
  renumber_from_one(find(QStringLiteral("speaker_positions")));
  arrange_grid(find(QStringLiteral("speaker_positions")), [](int n) {
    const SpeakerCell& cell = kSpeakerCells[n - 1];
    return std::pair{cell.row, cell.column};
  });
  load_rows(QStringLiteral("auto_save_list"), QStringLiteral("xml/row_auto_save.ui"), kAutoSaveEntries);
  arrange_grid(find(QStringLiteral("auto_save_list")),
               [](int i) { return std::pair{i / kAutoSaveColumns, i % kAutoSaveColumns}; });
  load_rows(QStringLiteral("bridge_list"), QStringLiteral("xml/row_bridge.ui"), kBridgePairs);
  arrange_grid(find(QStringLiteral("bridge_list")),
               [](int k) { return std::pair{k / kBridgeColumns, k % kBridgeColumns}; });
  label_rows();

  if (auto* sources = control(QStringLiteral("btn_input_source")).as<QComboBox>()) {
    if (auto* view = qobject_cast<QListView*>(sources->view())) {
      for (int hidden : kHiddenSources) view->setRowHidden(hidden, true);
    }
  }
  control(QStringLiteral("btn_debug")).set_visible(rm::marker_file_exists(kDebugMarker));
  control(QStringLiteral("ch_enable_%d"), current_channel_).set_selected(true);
  watch_size(QStringLiteral("equalizer"));
}

void CMainWnd::label_rows() {
  for (int band = 0; band < kBandRows; ++band) {
    control(QStringLiteral("eq_no_%d"), band).set_text(QString::number(band + 1));
  }
  for (int ch = 0; ch < kOutputs; ++ch) {
    control(QStringLiteral("ch_enable_%d"), ch).set_text(QStringLiteral("CH%1").arg(ch + 1));
  }
  for (int n = 1; n <= kSpeakerCount; ++n) {
    control(QStringLiteral("speaker_%d"), n).set_text(QLatin1String(kSpeakerCells[n - 1].label));
  }
  for (int k = 0; k < kBridgePairs; ++k) {
    control(QStringLiteral("bridge_checkbox_%d"), k).set_text(QStringLiteral("%1+%2").arg(2 * k + 1).arg(2 * k + 2));
  }
}

void CMainWnd::apply_display_scale() {
  ui::set_dpi(options_.dpi > 0 ? options_.dpi : ui::choose_dpi_from_screens(base_size()));
}

void CMainWnd::show_refusal() {
  ui::MessageBox::show(this, QStringLiteral("${tips}"), QStringLiteral("${mutex_tips}"), {QStringLiteral("${confirm}")});
}


void CMainWnd::popup(const char* file, const QString& anchor, const QString& user_data) {
  ui::popup_menu(this, QLatin1String(file), find(anchor), user_data);
}

// ---------------------------------------------------------------------------------- dispatch

void CMainWnd::notify(const ui::Notification& n) {
  for (const NotifyRoute& route : notify_routes()) {
    if (n.event != QLatin1String(route.event) || !matches(route.pattern, n.pattern, n.name)) continue;
    last_operation_ = QLatin1String(route.operation);
    if (route.handler) (this->*route.handler)(n);
    return;
  }
}

void CMainWnd::on_message(PostedMessage& message) {
  if (refused_) return;
  if (message.id == WM_MENU_ITEM) {
    if (const auto* item = message.record<ui::MenuItemRecord>()) on_menu_item(*item);
    return;
  }
  for (const MessageRoute& route : message_routes()) {
    if (route.id != message.id) continue;
    last_operation_ = QLatin1String(route.operation);
    if (route.handler) (this->*route.handler)(message);
    return;
  }
}

void CMainWnd::on_menu_item(const ui::MenuItemRecord& item) {
  // Exact names first, so that "option_item_language_en" is not taken by a shorter prefix.
  const MenuRoute* found = nullptr;
  for (const MenuRoute& route : menu_routes()) {
    const QLatin1String name(route.item);
    if (!name.endsWith(QLatin1Char('*')) && item.name == name) {
      found = &route;
      break;
    }
  }
  if (!found) {
    for (const MenuRoute& route : menu_routes()) {
      if (matches(route.item, QString(), item.name)) {
        found = &route;
        break;
      }
    }
  }
  if (!found) return;
  last_operation_ = QLatin1String(found->operation);
  if (found->handler) (this->*found->handler)(item);
}

void CMainWnd::on_timer(int id) {
  switch (id) {
    case kMainVolumeTimer:
      // Polls the main volume after a source switch until the device reports it, at most ten times.
      // The request goes through the link's queue so that the UI thread never waits for a reply.
      rm::logf("GET_MAIN_VOLUME_TIMER, getMainVolumeTimer=%d\n", main_volume_polls_);
      if (main_volume_polls_ > 0) {
        if (link_->cmd_enabled()) {
          const CommandRow& row = command_row(CommandId::Get_Main_Volume);
          rm::logf("Get_Main_Volume\n");
          link_->enqueue(row.cls, row.subcmd, row.optype, {});
        }
        --main_volume_polls_;
      } else {
        kill_timer(kMainVolumeTimer);
      }
      last_operation_ = QStringLiteral("GET_MAIN_VOLUME_TIMER");
      break;
    case kCacheTimer:
      last_operation_ = QStringLiteral("CACHE_TIMER");
      on_cache_timer();
      break;
    case kAutoSaveTimer:
      last_operation_ = QStringLiteral("STATUS_ATUO_SAVE_TIMER");
      break;
    default:
      break;
  }
}

void CMainWnd::start_main_volume_poll() {
  main_volume_polls_ = kMainVolumePolls;
  start_timer(kMainVolumeTimer, kMainVolumePollMs);
}

void CMainWnd::closeEvent(QCloseEvent* event) {
  // The device is closed and any worker stopped before the window goes.
  controller_->Shutdown();
  SetConnectButton(ConnectButton::Disconnected);
  close_loading();
  ui::Window::closeEvent(event);
}

// ---------------------------------------------------------------------------------- controls

void CMainWnd::on_minimize(const ui::Notification&) { showMinimized(); }

void CMainWnd::on_website(const ui::Notification&) {
  if (open_url) open_url(QUrl());
}

void CMainWnd::on_dpi_button(const ui::Notification& n) {
  bool ok = false;
  const int dpi = ui::Control(n.sender).user_data().toInt(&ok);
  if (ok && dpi > 0) ui::set_dpi(dpi);
}

void CMainWnd::on_output_role_button(const ui::Notification& n) {
  output_menu_channel_ = n.index;
  popup("xml/output_menu.xml", n.name, QString::number(n.index));
}

void CMainWnd::on_auto_save_toggle(const ui::Notification& n) {
  auto_save_enabled_ = !auto_save_enabled_;
  ui::Control(n.sender).set_selected(auto_save_enabled_);
  rm::logf("enableAutoSave %d\n", auto_save_enabled_ ? 1 : 0);
  if (auto_save_enabled_) {
    start_timer(kAutoSaveTimer, kAutoSavePeriodMs);
  } else {
    kill_timer(kAutoSaveTimer);
  }
}

void CMainWnd::on_option_menu(const ui::Notification& n) {
  ui::Menu menu(this, QStringLiteral("xml/option_menu.xml"));
  const QString current = ui::TextManager::instance().current();
  menu.set_checked(QStringLiteral("option_item_language_en"), current == QLatin1String("en"));
  menu.set_checked(QStringLiteral("option_item_language_cn"), current == QLatin1String("cn_zh"));
  menu.set_checked(QStringLiteral("option_item_language_ru"), current == QLatin1String("ru"));
  menu.popup_below(n.sender);
}

void CMainWnd::on_scene_menu(const ui::Notification& n) {
  // The device's scene slots can be used only while an amplifier is connected.
  ui::Menu menu(this, QStringLiteral("xml/scene_menu.xml"));
  const bool connected = manager_->LiveProfile().model != kModelDisconnected;
  for (const char* item : {"scene_item_load_scene", "scene_item_saveas_scene", "scene_item_delete_scene"}) {
    menu.set_enabled(QLatin1String(item), connected);
  }
  menu.popup_below(n.sender);
}
void CMainWnd::on_advance_menu(const ui::Notification& n) { popup("xml/advance_menu.xml", n.name); }

void CMainWnd::on_channel_select(const ui::Notification& n) {
  focus_output(n.index);
}

void CMainWnd::focus_output(int c) {
  if (c < 0 || c >= kOutputs) return;
  current_channel_ = c;
  for (int ch = 0; ch < kOutputs; ++ch) control(QStringLiteral("ch_enable_%d"), ch).set_selected(ch == c);
  manager_->SetFocusedOutput(c);
  show_live_profile(*this, *manager_);
}

void CMainWnd::on_speaker(const ui::Notification& n) {
  if (n.index >= 1 && n.index <= kSpeakerCount) current_speaker_ = n.index;
}

void CMainWnd::on_synchronize_menu(const ui::Notification& n) {
  synchronize_menu_channel_ = n.index;
  popup("xml/link_group_menu.xml", n.name, QString::number(n.index));
}

void CMainWnd::on_delay_link_menu(const ui::Notification& n) {
  popup("xml/delay_link_group_menu.xml", n.name, QString::number(n.index));
}

void CMainWnd::on_edit_cycle(const ui::Notification& n) {
  FocusCycleState state;
  state.band_count = band_count(current_channel_);
  state.first_freq_enabled = control(QStringLiteral("eq_freq_0")).enabled();
  state.last_q_enabled = control(QStringLiteral("eq_q_%d"), state.band_count - 1).enabled();
  const QString next = next_in_cycle(n.name, n.event == QLatin1String("valuechangedright"), state);
  if (!next.isEmpty()) control(next).set_focus();
}

void CMainWnd::on_eq_return(const ui::Notification& n) {
  const QString next = next_on_return(n.name, band_count(current_channel_));
  if (!next.isEmpty()) control(next).set_focus();
}

void CMainWnd::on_focus(const ui::Notification& n) {
  const bool delay_control = n.pattern == QLatin1String("edit_ch_delay_%d") ||
                             n.pattern == QLatin1String("slider_ch_delay_%d");
  show_delay_slider(delay_control ? n.index : -1);
  const bool channel_control = delay_control || n.pattern == QLatin1String("edit_ch_volume_%d") ||
                               n.pattern == QLatin1String("slider_ch_volume_%d");
  if (channel_control && n.index >= 0 && n.index < kOutputs) current_channel_ = n.index;
  if (n.pattern == QLatin1String("spk_delay_%d") && n.index >= 1) current_speaker_ = n.index;
}

void CMainWnd::show_delay_slider(int channel) {
  for (int ch = 0; ch < kOutputs; ++ch) {
    control(QStringLiteral("slider_ch_delay_%d"), ch).set_visible(ch == channel);
  }
}

void CMainWnd::on_curve_resize(const ui::Notification& n) {
  if (n.sender) n.sender->update();
}

// ---------------------------------------------------------------------------------- menu items

void CMainWnd::on_about(const ui::MenuItemRecord&) {
  // The device's firmware version is known while an amplifier is connected.
  const SceneProfile& live = manager_->LiveProfile();
  std::optional<std::pair<int, int>> device_fw;
  if (live.model != kModelDisconnected) device_fw = std::pair{live.masterVersion, live.slaveVersion};
  AboutWindow about(this, device_fw);
  about.run_modal();
}

void CMainWnd::on_language(const ui::MenuItemRecord& item) {
  const QString name = language_for_menu_item(item.name, ui::TextManager::instance().current());
  if (!change_language(name)) return;
  apply_texts();
  update();
}

// ---------------------------------------------------------------------------------- messages

void CMainWnd::on_device_status_abnormal(PostedMessage&) {
  ui::MessageBox::show(this, QStringLiteral("${tips}"), QStringLiteral("${device_status_unnormal}"),
                       {QStringLiteral("${confirm}")});
}

void CMainWnd::on_controller_message(PostedMessage& message) { controller_->HandleMessage(message); }

void CMainWnd::close_loading() {
  if (loading_) {
    loading_->hide();
    loading_->deleteLater();
  }
  loading_ = nullptr;
}

}  // namespace rm::app
