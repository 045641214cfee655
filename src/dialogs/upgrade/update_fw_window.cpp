/*
 * Runs a single manual upgrade. The user picks a file; BeginUpdate checks it, locks the controls
 * and waits for the optional before_transfer backup; start_transfer then hands the file to the
 * transfer thread. Results come back as posted messages to on_message, which moves the bar and the
 * tips and unlocks the controls after a finish, a failure or a failed start. waiting_ and the
 * worker's running state make up busy(), which keeps a second BeginUpdate out.
 */
#include "dialogs/upgrade/update_fw_window.h"

#include <QDir>
#include <QPointer>
#include <filesystem>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "link/device_link.h"
#include "link/messages.h"
#include "ui/file_dialog.h"
#include "ui/notifications.h"
#include "upgrade/image_check.h"
#include "upgrade/image_name.h"

namespace rm::dialogs {
namespace {

// The tips label that shows check refusals, progress and results.
const QString kTips = QStringLiteral("update_tips");
// The controls a running upgrade locks.
const char* const kLocked[] = {"closebtn", "cancel_btn", "file_btn", "update_btn", "file_path_edt"};

}  // namespace

CUpdateFwWnd::CUpdateFwWnd(QWidget* owner, UpgradeContext context) : Window(owner), context_(std::move(context)) {
  setObjectName(QStringLiteral("UpdateFwWnd"));
}

CUpdateFwWnd::~CUpdateFwWnd() = default;

bool CUpdateFwWnd::open() {
  if (!load_layout(QStringLiteral("xml/update_fw.ui"))) return false;
  set_title(QStringLiteral("${title_update_fw}"));
  control(QStringLiteral("progress")).set_range(0, 100);
  control(QStringLiteral("progress")).set_value(0);
  set_slot(WindowSlot::Upgrade);
  return true;
}

void CUpdateFwWnd::set_path(const QString& path) {
  path_ = path;
  // The edit shows native separators, while path_ keeps the path as it was given.
  control(QStringLiteral("file_path_edt")).set_text(QDir::toNativeSeparators(path));
}

// A cancelled chooser returns an empty string and leaves the previous path.
void CUpdateFwWnd::choose_file() {
  const QString chosen =
      ui::FileDialog::open_file(this, QStringLiteral("${title_update_fw}"), QLatin1String(kUpgradeFileFilter));
  if (chosen.isEmpty()) return;
  set_path(chosen);
  logf("Upg_GetOpenFileName %s ok\n", chosen.toUtf8().constData());
}

std::vector<ui::NotifyRoute> CUpdateFwWnd::make_routes() {
  using namespace ui::event;
  return {
      {"file_path_edt", kSetFocus, ui::handler_of(this, &CUpdateFwWnd::choose_first_file), "choose file"},
      {"file_btn", kClick, ui::handler_of(this, &CUpdateFwWnd::choose_file), "choose file"},
      {"update_btn", kClick, ui::handler_of(this, &CUpdateFwWnd::BeginUpdate), "BeginUpdate"},
      {"cancel_btn", kClick, ui::handler_of(this, &CUpdateFwWnd::dismiss), "close"},
      {"closebtn", kClick, ui::handler_of(this, &CUpdateFwWnd::dismiss), "close"},
  };
}

void CUpdateFwWnd::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void CUpdateFwWnd::choose_first_file() {
  if (path_.isEmpty()) choose_file();
}

// Both close buttons are in kLocked, so the window closes this way only while no backup or
// transfer holds the controls.
void CUpdateFwWnd::dismiss() {
  end_modal(0);
  close();
}

void CUpdateFwWnd::set_controls_enabled(bool on) {
  for (const char* name : kLocked) control(QLatin1String(name)).set_enabled(on);
}

void CUpdateFwWnd::BeginUpdate() {
  logf("CUpdateFwWnd::BeginUpdate\n");
  if (busy() || !context_.link->is_open()) return;
  // The file is checked before anything is locked or sent. The path goes through UTF-16 so that
  // non-ASCII names reach the file system intact.
  const upgrade::FileVerdict verdict = upgrade::check_image_file(std::filesystem::path(path_.toStdU16String()));
  if (!verdict.accepted()) {
    logf("firmware file refused before the transfer: %s\n", verdict.problem.c_str());
    // The refusal's key is wrapped for translation, e.g. a key "x" becomes "${x}".
    control(kTips).set_text(QStringLiteral("${%1}").arg(QLatin1String(upgrade::refusal_text_key(verdict.refusal))));
    return;
  }
  set_controls_enabled(false);
  control(QStringLiteral("progress")).set_value(0);
  if (!context_.before_transfer) {
    start_transfer();
    return;
  }
  waiting_ = true;
  // If the window is gone when the backup answers, the QPointer is null and the callback does
  // nothing.
  QPointer<CUpdateFwWnd> self(this);
  context_.before_transfer([self](bool go_on) {
    if (!self) return;
    self->waiting_ = false;
    if (go_on) {
      self->start_transfer();
    } else {
      // A declined backup unlocks the controls; nothing has been sent, and sending has not been
      // disabled yet.
      self->set_controls_enabled(true);
    }
  });
}

void CUpdateFwWnd::start_transfer() {
  // upgraded_ is cleared for each transfer, so it reports only the last one. Sending is disabled
  // before the thread starts.
  touched_ = true;
  upgraded_ = false;
  context_.link->DisableCmdCtrl();
  control(kTips).set_text(QStringLiteral("${loading_fw}"));
  if (!start_transfer_thread(worker_, this, context_, path_, upgrade::TransferAnnounce::None))
    set_controls_enabled(true);
}

void CUpdateFwWnd::on_message(PostedMessage& message) {
  switch (message.id) {
    case WM_UPGRADE_PROGRESS: {
      const int percent = static_cast<int>(message.wparam);
      // The tips show the bare number with a percent sign, e.g. 42 reads "42%".
      control(kTips).set_text(QStringLiteral("%1%").arg(percent));
      control(QStringLiteral("progress")).set_value(percent);
      break;
    }
    case WM_UPGRADE_FINISHED:
      // The controls come back after success too, so another file can be sent without reopening
      // the window.
      upgraded_ = true;
      set_controls_enabled(true);
      control(kTips).set_text(QStringLiteral("${update_ok}"));
      break;
    case WM_UPGRADE_FAILED:
      set_controls_enabled(true);
      control(kTips).set_text(QStringLiteral("${update_fail}"));
      break;
    case WM_UPGRADE_START_FAILED:
      set_controls_enabled(true);
      // A download tool's script is not an image: say so rather than blame the file or the link.
      control(kTips).set_text(upgrade::recognise_image_name(utf8(path_)) == upgrade::ImageFileKind::DownloadTool
                                  ? QStringLiteral("${update_download_tool}")
                                  : QStringLiteral("${load_fw_fail}"));
      break;
    default: Window::on_message(message);
  }
}

}  // namespace rm::dialogs
