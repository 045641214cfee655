// CMainWnd as the connection controller's view: the connect button, message boxes, the loading
// window, plug events, and redrawing the controls an applied update record names.
#include <QTimer>

#include "app/format_text.h"
#include "app/live_profile_view.h"
#include "app/main_window.h"
#include "base/log.h"
#include "link/device_link.h"
#include "model/connection_controller.h"
#include "model/equalizer_manager.h"
#include "ui/loading_window.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

constexpr uint32_t kConnectedColour = 0xFFFFFFFF;
constexpr uint32_t kDisconnectedColour = 0xFFFF0000;

}  // namespace

// ---------------------------------------------------------------------------------- connection

void CMainWnd::on_connect(const ui::Notification&) { controller_->Connect(true); }

void CMainWnd::on_factory_default(const ui::MenuItemRecord&) { controller_->ResetMcuFactoryDefault(); }

// A plug event of the amplifier first ends leftover notices, then reconnects or disconnects.
void CMainWnd::on_device_arrived() {
  ui::MessageBox::end_open_boxes();
  controller_->DevicePlugin();
}

void CMainWnd::on_device_removed() {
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
  if (state == ConnectButton::Connected) settle_startup(true);
  if (state == ConnectButton::Disconnected && startup_opened_) settle_startup(false);
}

QString CMainWnd::message_text(const MessageRequest& message) const {
  QString text = ui::tr_key(QStringLiteral("${%1}").arg(QString::fromStdString(message.key)));
  for (const std::string& item : message.items) {
    text += QStringLiteral("\n- ") + ui::tr_key(QStringLiteral("${%1}").arg(QString::fromStdString(item)));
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
  loading_->open();
}

void CMainWnd::CloseLoading() { close_loading(); }

// The firmware upgrade window does not exist yet; only the message window can be open.
void CMainWnd::ClosePopups() { ui::MessageBox::end_open_boxes(); }
void CMainWnd::CloseUpgradeWindow() {}
bool CMainWnd::ForcedUpgradePending() { return false; }
bool CMainWnd::UpgradeWindowOpen() { return false; }
void CMainWnd::HandConnectionToUpgradeWindow() {}
void CMainWnd::StartForcedUpgrade() { rm::logf("forced firmware upgrade: no upgrade window in this build\n"); }

// ---------------------------------------------------------------------------------- drawing

void CMainWnd::ApplyToControls(const ApplyResult& a) {
  // Only the live profile is on screen.
  if (a.scene != 0 && a.has(kSceneSlotChanged)) return;
  run_record_routines(a);
  const EqualizerManager& m = *manager_;
  const bool focused = a.output == m.Device().focusedOutput;
  if (a.has(kMainVolumeChanged)) {
    // The device answered: no more polling for the main volume.
    main_volume_polls_ = 0;
    kill_timer(kMainVolumeTimer);
  }
  if (a.has(kMainVolumeChanged) || a.has(kMainMuteChanged)) show_main_volume(*this, m);
  if (a.has(kSourceChanged)) show_source(*this, m);
  if (a.has(kAccChanged)) show_acc(*this, m);
  const uint32_t per_output = kDelayChanged | kTrimChanged | kOutputMuteChanged | kOutputPhaseChanged |
                              kOutputSoloChanged | kMixChanged;
  if (a.effects & per_output) {
    if (a.output >= 0) {
      show_output(*this, m, a.output);
    } else {
      show_outputs(*this, m);
    }
  }
  if (a.has(kDelayChanged)) show_speakers(*this, m);
  if (a.has(kRolesChanged)) {
    show_outputs(*this, m);
    show_speakers(*this, m);
  }
  const uint32_t focused_parts = kFilterChanged | kEqBandChanged | kEqBypassChanged | kTrimChanged | kOutputMuteChanged;
  if ((a.effects & focused_parts) && (focused || a.output < 0)) show_focused_output(*this, m);
  if (a.has(kLinkChanged) || a.has(kLockChanged) || a.has(kLinkDroppedByUnlock)) show_link_and_lock(*this, m);
  if (a.has(kBridgeChanged)) show_bridges(*this, m);
  const uint32_t switches = kAmpOnChanged | kRemoteOutChanged | kImpedanceChanged | kNoiseGateChanged;
  if (a.effects & switches) show_device_switches(*this, m);
  if (a.has(kEffectSwitchChanged)) show_effect_switch(*this, controller_->Reports());
}

void CMainWnd::RefreshFromModel() {
  show_live_profile(*this, *manager_);
  show_device_switches(*this, *manager_);
  refresh_through_routines();
}

void CMainWnd::UpdateEqualizer() { show_equalizer(*this, *manager_); }

}  // namespace rm::app
