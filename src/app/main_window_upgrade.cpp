// CMainWnd and the firmware upgrade: the manual upgrade window (menu item, or an amplifier that
// answers from its bootloader), the force update with the images this build carries, the
// connection handed to the force-update window when the amplifier comes back, and the backup
// taken before anything overwrites the amplifier (a transfer, a factory reset).
#include <QDir>
#include <utility>

#include "app/backup_step.h"
#include "app/main_window.h"
#include "base/log.h"
#include "dialogs/upgrade/force_update_window.h"
#include "dialogs/upgrade/update_fw_window.h"
#include "link/device_link.h"
#include "model/sync/connection_controller.h"
#include "ui/message_box.h"
#include "upgrade/firmware_upgrade.h"
#include "upgrade/private_temp_dir.h"

namespace rm::app {
namespace {

std::span<const uint8_t> bytes_of(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

QString path_text(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// The backup before an overwrite; skipped, with a word to the user, when the amplifier answers from
// its bootloader (it has no settings to read).
void backup_then(QWidget& window, DeviceLink& link, BackupStep& backup, std::function<void(bool go_on)> go_on,
                 BackupStep::Need need) {
  if (link.is_open() && link.mcu_normal_mode.load() == 0) {
    logf("backup skipped: the amplifier answers from its bootloader\n");
    ui::MessageBox::notice(&window, QStringLiteral("${backup_skipped_bootloader}"));
    go_on(true);
    return;
  }
  if (!backup.run(BackupStep::OnFailure::Ask, go_on, need)) go_on(false);
}

}  // namespace

void CMainWnd::on_factory_default(const ui::MenuItemRecord&) {
  if (!controller_->ConfirmFactoryDefault()) return;
  backup_before_overwrite([this](bool go_on) {
    if (go_on) controller_->StartFactoryDefault();
  });
}

void CMainWnd::backup_before_overwrite(std::function<void(bool go_on)> go_on) {
  backup_then(*this, *link_, *overwrite_backup_, std::move(go_on), BackupStep::Need::Always);
}

dialogs::UpgradeContext CMainWnd::upgrade_context() {
  // A transfer may go without a backup when the preferences say so; a factory reset never does.
  return dialogs::UpgradeContext{link_.get(), upgrade_.get(),
                                 [this](std::function<void(bool)> go_on) {
                                   backup_then(*this, *link_, *overwrite_backup_, std::move(go_on),
                                               BackupStep::Need::UnlessSwitchedOff);
                                 },
                                 [this] { replay_plug_events(); }};
}

bool CMainWnd::transfer_running() const {
  return (manual_window_ && manual_window_->transferring()) || (force_window_ && force_window_->transferring());
}

void CMainWnd::replay_plug_events() {
  for (const bool arrived : std::exchange(held_plug_events_, {})) {
    if (arrived) {
      on_device_arrived();
    } else {
      on_device_removed();
    }
  }
}

void CMainWnd::open_manual_upgrade() {
  logf("firmware upgrade window\n");
  if (manual_window_ || force_window_) return;
  dialogs::CUpdateFwWnd window(this, upgrade_context());
  if (!window.open()) return;
  manual_window_ = &window;
  const int result = window.run_modal();
  manual_window_ = nullptr;
  replay_plug_events();
  if (window.upgraded()) controller_->ReportVersionAfterUpgrade();
  // Closed by a new connection or a disconnection (1), the amplifier is being read or is gone.
  // Closed by the user after a transfer, it is read again, which also turns sending back on.
  if (result != 1 && window.touched_device()) controller_->ReadDeviceAgain();
}

void CMainWnd::on_device_status_abnormal(PostedMessage&) {
  // The upgrade windows ask the amplifier themselves before each transfer; they know already.
  if (manual_window_ || force_window_) {
    logf("device status abnormal: an upgrade window is open\n");
    return;
  }
  ui::MessageBox::show(this, QStringLiteral("${tips}"), QStringLiteral("${device_status_unnormal}"),
                       {QStringLiteral("${confirm}")});
  open_manual_upgrade();
}

void CMainWnd::StartForcedUpgrade() {
  const std::optional<FirmwareImages> images = firmware_source ? firmware_source() : std::nullopt;
  if (!images) {
    logf("forced firmware upgrade: this build carries no firmware\n");
    ui::MessageBox::notice(this, QStringLiteral("${update_no_embedded}"));
    open_manual_upgrade();
    return;
  }
  // The images go into a folder only this user can enter, removed with them when the window closes.
  std::optional<upgrade::PrivateTempDir> folder = upgrade::PrivateTempDir::create();
  std::filesystem::path mcu_path;
  std::filesystem::path dsp_path;
  int code = 0;
  if (!folder) {
    code = upgrade::IMAGE_WRITE_CREATE_FAIL;
  } else if (const int r = folder->write_file("MCU_UPG.bin", bytes_of(images->mcu), mcu_path); r != 0) {
    code = r;
  } else if (const int d = folder->write_file("FLASH_UPG.bin", bytes_of(images->dsp), dsp_path); d != 0) {
    code = d + 6;
  }
  if (code != 0) {
    folder.reset();
    logf("forced firmware upgrade: File prepare error. error code %d\n", code);
    ui::MessageBox::show(this, QStringLiteral("${tips}"), QStringLiteral("File prepare error. error code %1").arg(code),
                         {QStringLiteral("${confirm}")});
    return;
  }
  dialogs::CForceUpdateWnd window(this, upgrade_context(), path_text(mcu_path), path_text(dsp_path));
  if (!window.open()) return;
  force_running_ = true;
  force_window_ = &window;
  window.run_modal();
  force_window_ = nullptr;
  force_running_ = false;
  replay_plug_events();
  // Whatever was written, the amplifier is read anew (an interrupted sequence may have left it in
  // its bootloader, which the read then reports).
  if (window.done() || window.touched_device()) controller_->ReadDeviceAgain();
}

bool CMainWnd::ForcedUpgradePending() { return force_running_; }
bool CMainWnd::UpgradeWindowOpen() { return manual_window_ != nullptr || force_window_ != nullptr; }

void CMainWnd::HandConnectionToUpgradeWindow() {
  if (force_window_) force_window_->ContinueAfterReconnect();
}

void CMainWnd::ClosePopups() {
  ui::MessageBox::end_open_boxes();
  CloseUpgradeWindow();
}

// The manual window closes on a new connection or a disconnection; the force-update window stays,
// since it waits for the amplifier to come back.
void CMainWnd::CloseUpgradeWindow() {
  if (!manual_window_ || manual_window_->busy()) return;
  // Inside its modal loop the loop's owner hides the window; closing it would answer 0.
  manual_window_->end_modal(1);
  if (!manual_window_->in_modal()) manual_window_->close();
}

}  // namespace rm::app
