// CMainWnd as the connection controller's view: the connect button, message boxes, the loading
// window, plug events, and redrawing the controls an applied update record names.
#include <QTimer>

#include "app/format_text.h"
#include "app/main_window.h"
#include "app/panels/bridge_panel.h"
#include "app/panels/curve_panel.h"
#include "app/panels/focused_output_panel.h"
#include "app/panels/history_panel.h"
#include "app/panels/output_strips_panel.h"
#include "app/panels/speaker_map_panel.h"
#include "app/panels/system_panel.h"
#include "base/log.h"
#include "link/device_link.h"
#include "preset/backup.h"
#include "preset/history_file.h"
#include "model/edit/link_ops.h"
#include "model/edit/output_ops.h"
#include "model/edit/source_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"
#include "model/sync/connection_controller.h"
#include "ui/loading_window.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

constexpr uint32_t kConnectedColour = 0xFFFFFFFF;
constexpr uint32_t kDisconnectedColour = 0xFFFF0000;

// Where the edit history of the amplifier now connected is kept: by its serial number, or for the
// virtual amplifier by its state file. A virtual amplifier without one starts from its factory
// state on every run, so no history of it could ever be taken up again: none is kept.
std::optional<std::filesystem::path> HistoryFileOf(const MainWindowOptions& options, DeviceBackend& backend,
                                                   DeviceLink& link) {
  const std::optional<std::filesystem::path> folder = UserDataFolder();
  if (!folder) return std::nullopt;
  std::optional<std::string> key;
  if (backend.amplifier() != nullptr) {
    if (options.state_file.empty()) return std::nullopt;
    key = HistoryKeyForStateFile(options.state_file);
  } else if (std::wstring serial; link.transport().serial_number_string(serial)) {
    key = HistoryKeyForSerial(wide_to_utf8(serial.data(), serial.size()));
  }
  if (!key) {
    logf("history: the amplifier gives no serial number; its edit history is not kept\n");
    return std::nullopt;
  }
  return HistoryFilePath(*folder, *key);
}

}  // namespace

// ---------------------------------------------------------------------------------- connection

void CMainWnd::on_connect(const ui::Notification&) { controller_->Connect(true); }

void CMainWnd::on_controller_message(PostedMessage& message) { controller_->HandleMessage(message); }

// A plug event of the amplifier first ends leftover notices, then reconnects or disconnects. One
// that comes while a transfer thread finishes (its upgrade state already ended, so the controller
// would act on it) waits for the thread: acted on at once, it would close the link under the
// thread and find the upgrade window still busy, which then would never close.
bool CMainWnd::hold_plug_event(bool arrived) {
  if (!transfer_running() || controller_->UpgradeUnderWay()) return false;
  logf("device %s while a transfer thread ends: acted on when it has\n", arrived ? "arrived" : "removed");
  held_plug_events_.push_back(arrived);
  return true;
}

void CMainWnd::on_device_arrived() {
  if (hold_plug_event(true)) return;
  ui::MessageBox::end_open_boxes();
  controller_->DevicePlugin();
}

void CMainWnd::on_device_removed() {
  if (hold_plug_event(false)) return;
  ui::MessageBox::end_open_boxes();
  controller_->DevicePlugOut();
}

void CMainWnd::SetConnectButton(ConnectButton state) {
  connect_state_ = state;
  ui::Control button = control(QStringLiteral("btnConnect"));
  switch (state) {
    case ConnectButton::Disconnected:
      // The off look, yet clickable: the user must be able to connect again.
      button.set_text(QStringLiteral("${btn_disconnected}"));
      button.set_selected(false);
      button.set_text_color(kDisconnectedColour);
      button.set_enabled(true);
      break;
    case ConnectButton::Connecting:
      button.set_text(QStringLiteral("${btn_connecting}"));
      button.set_selected(false);
      break;
    case ConnectButton::Connected:
      button.set_text(QStringLiteral("${btn_connected}"));
      button.set_selected(true);
      button.set_text_color(kConnectedColour);
      button.set_enabled(true);
      break;
  }
  // The start-up attempt ends when the amplifier it opened is connected or dropped again.
  if (state == ConnectButton::Connected) {
    settle_startup(true);
    // The kept history is taken up if it left the amplifier as it is now, with the tune last
    // saved for it. Handed to the upgrade window, nothing was read.
    if (history_ && !UpgradeWindowOpen()) history_->resume(HistoryFileOf(options_, *backend_, *link_));
  }
  if (state == ConnectButton::Disconnected && startup_opened_) settle_startup(false);
}

QString CMainWnd::message_text(const MessageRequest& message) const {
  QString text = ui::tr_key(QStringLiteral("${%1}").arg(QString::fromStdString(message.key)));
  for (const std::string& item : message.items) {
    const QString line = QString::fromStdString(item);
    text += QStringLiteral("\n- ") + (message.literalItems ? line : ui::tr_key(QStringLiteral("${%1}").arg(line)));
  }
  if (message.args.empty()) return text;
  // Texts with placeholders take the numbers in order; a text without any is followed by them
  // ("%s %d": the wrong-model notice and the reported model number).
  if (text.contains(QLatin1String("%d"))) return fill_numbers(text, message.args);
  QString joined = text;
  for (int value : message.args) joined += QLatin1Char(' ') + QString::number(value);
  return joined;
}

void CMainWnd::ShowMessage(const MessageRequest& message) {
  const QString text = message_text(message);
  if (!message.deferred) {
    ui::MessageBox::notice(this, text);
    return;
  }
  // Shown once the current handler (a plug event) has returned.
  QTimer::singleShot(0, this, [this, text] { ui::MessageBox::notice(this, text); });
}

bool CMainWnd::AskQuestion(const MessageRequest& question) {
  return ui::MessageBox::question(this, message_text(question)) == 1;
}

void CMainWnd::ShowLoading() {
  close_loading();
  loading_ = new ui::LoadingWindow(this);
  // A read or push of the controller's can be cancelled; the window then ends disconnected.
  loading_->offer_cancel([this] {
    if (controller_) controller_->CancelLongOperation();
  });
  loading_->open();
}

void CMainWnd::CloseLoading() { close_loading(); }

bool CMainWnd::loading_shown() const { return !loading_.isNull(); }

void CMainWnd::close_loading() {
  if (loading_) {
    loading_->hide();
    loading_->deleteLater();
  }
  loading_ = nullptr;
}

// ---------------------------------------------------------------------------------- drawing

void CMainWnd::ApplyToControls(const ApplyResult& a) {
  // Only the live profile is on screen.
  if (a.scene != 0 && a.has(kSceneSlotChanged)) return;
  run_record_routines(a);
  const EqualizerManager& m = *manager_;
  const bool focused = a.output == m.Device().focusedOutput;
  if (a.has(kMainVolumeChanged)) {
    // The device answered: no more polling for the main volume.
    main_volume_poll_.Stop();
    kill_timer(kMainVolumeTimer);
  }
  if (a.has(kMainVolumeChanged) || a.has(kMainMuteChanged)) system_->show_main_volume();
  if (a.has(kSourceChanged)) show_source();
  if (a.has(kAccChanged)) system_->show_acc();
  const uint32_t per_output =
      kDelayChanged | kTrimChanged | kOutputMuteChanged | kOutputPhaseChanged | kOutputSoloChanged | kMixChanged;
  if (a.effects & per_output) {
    if (a.output >= 0) {
      strips_->show_output(a.output);
    } else {
      strips_->refresh();
    }
  }
  if (a.has(kDelayChanged)) speakers_->refresh();
  if (a.has(kRolesChanged)) {
    strips_->refresh();
    speakers_->refresh();
  }
  const uint32_t focused_parts = kFilterChanged | kEqBandChanged | kEqBypassChanged | kTrimChanged | kOutputMuteChanged;
  if ((a.effects & focused_parts) && (focused || a.output < 0)) focused_->refresh();
  if (a.has(kLinkChanged) || a.has(kLockChanged) || a.has(kLinkDroppedByUnlock)) strips_->show_link_and_lock();
  if (a.has(kBridgeChanged)) bridges_->refresh();
  const uint32_t switches = kAmpOnChanged | kRemoteOutChanged | kImpedanceChanged | kNoiseGateChanged;
  if (a.effects & switches) system_->show_device_switches();
  if (a.has(kEffectSwitchChanged)) system_->show_effect_switch(controller_->Reports());
}

// A report carries one output's own value: it goes back to the device through the click routine,
// but does not spread to the output's mates, whose own reports follow.
void CMainWnd::run_record_routines(const ApplyResult& a) {
  EqualizerManager& m = *manager_;
  if (a.output >= 0 && a.output < kOutputCount) {
    const ChannelSettings& ch = *m.LiveProfile().outputs.at(a.output);
    if (a.has(kOutputMuteChanged)) SetOutputMute(m, *link_, a.output, ch.mute != 0, Spread::kSelfOnly);
    if (a.has(kOutputPhaseChanged)) SetOutputPhase(m, *link_, a.output, ch.phase != 0, Spread::kSelfOnly);
    if (a.has(kOutputSoloChanged)) SetOutputSolo(m, *link_, a.output, ch.solo != 0, Spread::kSelfOnly);
  }
  if (a.has(kRolesChanged)) speakers_->show_icons();
  if (a.has(kUsbOptionChanged)) {
    // The other USB source goes to the device as well, and its main volume is polled.
    MainVolumePoll poll;
    const bool connected = connect_state_ == ConnectButton::Connected;
    if (SelectUsbOption(m, *link_, poll, m.Device().usbUdpOrScp, connected)) {
      if (poll.left() > 0) start_main_volume_poll();
      show_source();
    }
  }
  if (a.has(kLinkChanged) || a.has(kLockChanged)) RefreshLinkState(m);
}

void CMainWnd::RefreshFromModel() {
  // A loaded file brings its own focused output: the channel list highlights the one the panel edits.
  const int focused = manager_->Device().focusedOutput;
  if (focused >= 0 && focused < kOutputCount) {
    screen_->current_channel = focused;
    for (int ch = 0; ch < kOutputCount; ++ch) control(QStringLiteral("ch_enable_%d"), ch).set_selected(ch == focused);
  }
  show_live_profile();
  system_->show_device_switches();
  system_->show_noise_filter();
  refresh_through_routines();
  // A pushed file was held before it went out: said once the loading window has closed.
  QTimer::singleShot(0, this, [this] { tell_held(); });
}

void CMainWnd::refresh_through_routines() {
  EqualizerManager& m = *manager_;
  SceneProfile& p = m.LiveProfile();
  speakers_->show_icons();
  for (int c = 0; c < kOutputCount; ++c) {
    const ChannelSettings& ch = *p.outputs.at(c);
    SetOutputMute(m, *link_, c, ch.mute != 0, Spread::kSelfOnly);
    SetOutputSolo(m, *link_, c, ch.solo != 0, Spread::kSelfOnly);
    SetOutputPhase(m, *link_, c, ch.phase != 0, Spread::kSelfOnly);
  }
  strips_->refresh();
  for (int c = 0; c < kOutputCount; ++c) {
    SetSynchronizeGroup(m, *link_, c, *p.synchronizeGroup.at(c));
    strips_->show_synchronize_group(c);
  }
  control(QStringLiteral("btn_link_output")).set_enabled(LinkButtonEnabled(m));
  // The partner table and the lock follow the link switch the profile carries.
  RefreshLinkState(m);
  strips_->show_link_and_lock();
  bridges_->send_flags();
  bridges_->refresh();
}

void CMainWnd::UpdateEqualizer() { curve_->show(); }

}  // namespace rm::app
