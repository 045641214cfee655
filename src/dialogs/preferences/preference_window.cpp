/*
 * Runs the preferences dialog on top of the loaded layout. WithLayout runs inside the initialiser
 * list, so RemoteSection's constructor can already find its controls. The constructor shows the
 * device flags and the backup settings. When a remote service is given, it also redraws the remote
 * part on a timer and on every pairing change. Notifications go through routes_, which holds the
 * remote section's routes followed by the window's own. The checkbox handlers read the box's new
 * state and apply it to the manager and the store. Turning protection off and skipping backups
 * both ask first, and a refusal redraws the box from the stored state.
 */
#include "dialogs/preferences/preference_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QUrl>
#include <filesystem>

#include "base/config_store.h"
#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "model/edit/backup_preferences.h"
#include "preset/backup.h"
#include "remote/remote_service.h"
#include "ui/message_box.h"
#include "ui/notifications.h"
#include "model/edit/preferences.h"
#include "model/equalizer_manager.h"
#include "model/edit/output_ops.h"
#include "ui/message_box.h"
#include "link/device_link.h"
#include "model/edit/source_ops.h"

namespace rm::dialogs {
namespace {

// The hook is a function-local static, so one hook serves every window. While it is empty,
// open_backup_folder uses the desktop services instead.
PreferenceWindow::OpenFolder& open_folder_hook() {
  static PreferenceWindow::OpenFolder hook;
  return hook;
}

}  // namespace

void PreferenceWindow::set_open_folder_hook(OpenFolder hook) { open_folder_hook() = std::move(hook); }

namespace {

// The layout is loaded before the members that find its controls are built.
ui::Window& WithLayout(ui::Window& w) {
  w.setObjectName(QStringLiteral("PreferenceWnd"));
  w.load_layout(QStringLiteral("xml/preference.ui"));
  return w;
}

}  // namespace

PreferenceWindow::PreferenceWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, ConfigStore& store,
                                   remote::RemoteService* remote)
    : ui::Window(owner), manager_(manager), link_(link), store_(store), remote_(WithLayout(*this), remote) {
  // Without a user data folder, backup_folder_ stays empty, which disables the open button and
  // makes opening do nothing.
  if (const auto data = UserDataFolder()) {
    backup_folder_ = QString::fromStdU16String((*data / std::string(kBackupFolderName)).u16string());
  }
  show_state();
  show_backups();
  if (remote) {
    start_timer(kRemoteTimer, kRemoteTimerMs);
    // With this window as the connection's context, the lambda is dropped when the window is
    // destroyed.
    connect(remote, &remote::RemoteService::pairing_changed, this, [this] { remote_.show(); });
  }
}

void PreferenceWindow::on_timer(int id) {
  // Timers other than the remote one go to the base window.
  if (id == kRemoteTimer) remote_.show();
  else ui::Window::on_timer(id);
}

void PreferenceWindow::show_backups() {
  // Every redraw reads the store again, so a refused or invalid edit puts the stored values back
  // on screen.
  const BackupPreferences p = LoadBackupPreferences(store_);
  control(QStringLiteral("edit_backups_kept")).set_text(QString::number(p.kept));
  // The box shows the opposite of before_calibration_and_upgrade.
  control(QStringLiteral("ch_skip_backup")).set_selected(!p.before_calibration_and_upgrade);
  // A long path is shortened in its middle to the label's width; the whole path is the tip.
  const QString path = QDir::toNativeSeparators(backup_folder_);
  if (QWidget* label = find(QStringLiteral("backup_folder"))) {
    // Polishing first gives the styled font and contents rect that the elision is measured
    // against.
    label->ensurePolished();
    control(QStringLiteral("backup_folder"))
        .set_text(QFontMetrics(label->font()).elidedText(path, Qt::ElideMiddle, label->contentsRect().width()));
    label->setToolTip(path);
  }
  control(QStringLiteral("btn_open_backups")).set_enabled(!backup_folder_.isEmpty());
}

void PreferenceWindow::commit_backups_kept() {
  bool ok = false;
  // Trimming lets " 5 " count as 5, while "abc" leaves ok false.
  const int typed = control(QStringLiteral("edit_backups_kept")).text().trimmed().toInt(&ok);
  // A text that is no number keeps the count as it was.
  if (ok) SetBackupsKept(store_, typed);
  show_backups();
}

void PreferenceWindow::switch_skip_backup(bool skip) {
  // The stored state is compared first, so a notification that changes nothing does nothing.
  const bool skipping = !LoadBackupPreferences(store_).before_calibration_and_upgrade;
  if (skip == skipping) return;
  // Only turning skipping on asks first, and any answer other than 1 restores the box.
  if (skip && ui::MessageBox::question(this, QStringLiteral("${skip_backup_warning}")) != 1) {
    show_backups();
    return;
  }
  SetBackupBeforeChanges(store_, !skip);
  show_backups();
}

void PreferenceWindow::open_backup_folder() {
  if (backup_folder_.isEmpty()) return;
  // The folder exists before the first backup too, so the file manager has something to show.
  std::error_code error;
  // The error_code overload reports a failure instead of throwing, and the folder is opened either
  // way.
  std::filesystem::create_directories(std::filesystem::path(backup_folder_.toStdU16String()), error);
  logf("open backup folder %s\n", backup_folder_.toUtf8().constData());
  if (open_folder_hook()) open_folder_hook()(backup_folder_);
  else QDesktopServices::openUrl(QUrl::fromLocalFile(backup_folder_));
}

void PreferenceWindow::show_state() {
  const DeviceState& d = manager_.Device();
  control(QStringLiteral("ch_link_phase")).set_selected(d.mLinkPhase != 0);
  control(QStringLiteral("ch_link_mute")).set_selected(d.mLinkMute != 0);
  // Both boxes come from the same flag, so exactly one of them is shown selected.
  control(QStringLiteral("ch_usb_udp")).set_selected(!d.usbUdpOrScp);
  control(QStringLiteral("ch_usb_scp")).set_selected(d.usbUdpOrScp);
  control(QStringLiteral("ch_protection")).set_selected(manager_.Protection().enabled());
}

std::vector<ui::NotifyRoute> PreferenceWindow::make_routes() {
  using namespace ui::event;
  // Wraps a bool action into a handler that reads the selected state of whichever control sent the
  // notification.
  const auto on_select = [this](std::function<void(bool)> act) {
    return [this, act = std::move(act)](const ui::Notification& n) { act(control(n.name).selected()); };
  };
  // Confirm and close both commit the typed backup count first, so a count that was never
  // confirmed with Return or a focus change still counts.
  const auto close_kept = [this](const ui::Notification&) {
    commit_backups_kept();
    end_modal(1);
  };
  std::vector<ui::NotifyRoute> routes = remote_.routes();
  const std::vector<ui::NotifyRoute> own = {
      {"edit_backups_kept", kReturn, ui::handler_of(this, &PreferenceWindow::commit_backups_kept), "backups kept"},
      {"edit_backups_kept", kKillFocus, ui::handler_of(this, &PreferenceWindow::commit_backups_kept), "backups kept"},
      {"btn_open_backups", kClick, ui::handler_of(this, &PreferenceWindow::open_backup_folder), "open backups"},
      {"confirm_btn", kClick, close_kept, "close"},
      {"closebtn", kClick, close_kept, "close"},
      {"ch_link_phase", kSelectChanged, on_select([this](bool on) { SetLinkPhase(manager_, store_, on); }),
       "SetLinkPhase"},
      {"ch_link_mute", kSelectChanged, on_select([this](bool on) { SetLinkMute(manager_, store_, on); }),
       "SetLinkMute"},
      {"ch_usb_udp", kSelectChanged, on_select([this](bool on) {
         // Unchecking a box here calls nothing; only the box that becomes checked picks a mode.
         if (on) choose_usb_mode(false);
       }),
       "USB mode"},
      {"ch_usb_scp", kSelectChanged, on_select([this](bool on) {
         if (on) choose_usb_mode(true);
       }),
       "USB mode"},
      {"ch_skip_backup", kSelectChanged, on_select([this](bool on) { switch_skip_backup(on); }), "skip backup"},
      {"ch_protection", kSelectChanged, on_select([this](bool on) { switch_protection(on); }), "protection"},
  };
  routes.insert(routes.end(), own.begin(), own.end());
  return routes;
}

void PreferenceWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void PreferenceWindow::switch_protection(bool on) {
  if (on == manager_.Protection().enabled()) return;
  // Switching off lets every path send what it is given: asked first.
  if (!on && ui::MessageBox::question(this, QStringLiteral("${protection_off_tips}")) != 1) {
    // On refusal the protection box is redrawn from the manager's unchanged state.
    show_state();
    return;
  }
  manager_.Protection().SetEnabled(on);
  // The change is saved at once, not when the dialog closes.
  manager_.Protection().Save(store_);
}

void PreferenceWindow::choose_usb_mode(bool scp) {
  // A click on the option already chosen changes nothing.
  if (manager_.Device().usbUdpOrScp == scp) return;
  // The amplifier plays the USB source of the new mode, as a source picked on the main screen does.
  if (const std::optional<int> source = SelectUsbOption(manager_, link_, poll_, scp, link_.is_open())) {
    switched_source_ = source;
  }
  // Redrawing from the device state makes the USB pair show whatever the model now holds.
  show_state();
}

}  // namespace rm::dialogs
