/*
 * Runs the forced upgrade as a state machine over step_. BeginUpdate picks the next step or
 * repeats a failed one and takes the backup through before_transfer once; run_step then starts the
 * MCU or DSP transfer thread, or the factory-reset thread. Progress and results come back as
 * posted messages to on_message. A finished transfer sets awaiting_reconnect_, and
 * ContinueAfterReconnect, called when the amplifier returns, moves on to DSP, to the factory reset
 * or to finish_sequence. Every failure goes through step_failed, which keeps step_, so the retry
 * repeats the same step.
 */
#include "dialogs/upgrade/force_update_window.h"

#include <QDir>
#include <QPointer>

#include "base/log.h"
#include "link/device_link.h"
#include "link/messages.h"
#include "ui/notifications.h"

namespace rm::dialogs {
namespace {

// The buttons locked together while a step runs and freed when it fails or the sequence ends.
const char* const kButtons[] = {"update_btn", "cancel_btn", "closebtn"};

}  // namespace

CForceUpdateWnd::CForceUpdateWnd(QWidget* owner, UpgradeContext context, QString mcu_path, QString dsp_path)
    : Window(owner), context_(std::move(context)), mcu_path_(std::move(mcu_path)), dsp_path_(std::move(dsp_path)) {
  setObjectName(QStringLiteral("ForceUpdateWnd"));
}

CForceUpdateWnd::~CForceUpdateWnd() = default;

bool CForceUpdateWnd::open() {
  if (!load_layout(QStringLiteral("xml/force_update.ui"))) return false;
  set_title(QStringLiteral("${title_force_update}"));
  control(QStringLiteral("mcu_file")).set_text(QDir::toNativeSeparators(mcu_path_));
  control(QStringLiteral("flash_file")).set_text(QDir::toNativeSeparators(dsp_path_));
  for (const char* bar : {"mcu_progress", "flash_progress"}) {
    control(QLatin1String(bar)).set_range(0, 100);
    control(QLatin1String(bar)).set_value(0);
  }
  set_slot(WindowSlot::Upgrade);
  return true;
}

void CForceUpdateWnd::set_tips(const QString& text) { control(QStringLiteral("update_tips")).set_text(text); }

void CForceUpdateWnd::set_buttons_enabled(bool on) {
  for (const char* name : kButtons) control(QLatin1String(name)).set_enabled(on);
}

std::vector<ui::NotifyRoute> CForceUpdateWnd::make_routes() {
  using namespace ui::event;
  return {
      {"update_btn", kClick, ui::handler_of(this, &CForceUpdateWnd::BeginUpdate), "BeginUpdate"},
      {"cancel_btn", kClick, ui::handler_of(this, &CForceUpdateWnd::dismiss), "close"},
      {"closebtn", kClick, ui::handler_of(this, &CForceUpdateWnd::dismiss), "close"},
  };
}

void CForceUpdateWnd::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

// The result is 1 once the sequence has finished and 0 otherwise.
void CForceUpdateWnd::dismiss() {
  // Inside its modal loop the loop's owner hides the window; closing it would answer 0.
  end_modal(done_ ? 1 : 0);
  if (!in_modal()) close();
}

// Refused while a backup, a transfer or a reset is under way, or while the link is closed. A
// failed step repeats. From idle the MCU step starts if its file is named; after the MCU step the
// DSP step starts if its file is named; any other case asks for a file. For example, an empty MCU
// file at step 0 takes the last branch, so DSP alone is never started from idle.
void CForceUpdateWnd::BeginUpdate() {
  logf("CForceUpdateWnd::BeginUpdate\n");
  if (busy() || !context_.link->is_open()) return;
  context_.link->DisableCmdCtrl();
  if (failed_) {
    // The failed step again; nothing moves on before it has finished.
    failed_ = false;
  } else if (step_ == 0 && !control(QStringLiteral("mcu_file")).text().isEmpty()) {
    step_ = 1;
    control(QStringLiteral("mcu_progress")).set_value(0);
    control(QStringLiteral("flash_progress")).set_value(0);
  } else if (step_ == 1 && !control(QStringLiteral("flash_file")).text().isEmpty()) {
    step_ = 2;
  } else {
    set_tips(QStringLiteral("${update_no_file}"));
    control(QStringLiteral("mcu_progress")).set_value(0);
    control(QStringLiteral("flash_progress")).set_value(0);
    return;
  }
  // The buttons stay locked until step_failed or finish_sequence runs, or until the backup is
  // declined.
  set_buttons_enabled(false);
  control(QStringLiteral("update_btn")).set_text(QStringLiteral("${lbl_update_btn}"));
  // With no backup hook, or once the backup was taken, the step runs at once; a retry therefore
  // skips the backup.
  if (backup_taken_ || !context_.before_transfer) {
    run_step();
    return;
  }
  // One backup for the whole sequence, taken before its first write.
  waiting_ = true;
  // If the window is destroyed before the backup answers, the QPointer is null and the answer is
  // dropped.
  QPointer<CForceUpdateWnd> self(this);
  context_.before_transfer([self](bool go_on) {
    if (!self) return;
    self->waiting_ = false;
    if (go_on) {
      self->backup_taken_ = true;
      self->run_step();
      return;
    }
    // A declined backup goes back to idle, so the next click starts again from the MCU step.
    self->step_ = 0;
    self->set_buttons_enabled(true);
  });
}

// Each start marks the amplifier as touched. Step 1 sends mcu_path_ announced as MCU and step 2
// sends dsp_path_ as DSP; a thread that cannot start fails the step at once.
void CForceUpdateWnd::run_step() {
  awaiting_reconnect_ = false;
  touched_ = true;
  if (step_ == 3) {
    set_tips(QStringLiteral("${update_factory}"));
    start_factory_reset();
    return;
  }
  const bool mcu = step_ == 1;
  set_tips(mcu ? QStringLiteral("${update_check_mcu}") : QStringLiteral("${update_check_flash}"));
  if (!start_transfer_thread(transfer_, this, context_, mcu ? mcu_path_ : dsp_path_,
                             mcu ? upgrade::TransferAnnounce::Mcu : upgrade::TransferAnnounce::Dsp)) {
    step_failed(QStringLiteral("${load_fw_fail}"));
  }
}

// step_ is left as it is, so BeginUpdate's failed_ branch repeats it. Clearing awaiting_reconnect_
// stops a later reconnect from moving on.
void CForceUpdateWnd::step_failed(const QString& tips) {
  failed_ = true;
  awaiting_reconnect_ = false;
  set_tips(tips);
  control(QStringLiteral("update_btn")).set_text(QStringLiteral("${lbl_retry}"));
  set_buttons_enabled(true);
}

// After the MCU step with a DSP file, BeginUpdate moves on to step 2. After MCU or DSP with the
// factory box ticked, step 3 runs. Otherwise the sequence ends. For example, an MCU-only upgrade
// with the box unticked finishes at the first reconnect.
void CForceUpdateWnd::ContinueAfterReconnect() {
  logf("CForceUpdateWnd::ContinueAfterReconnect step %d\n", step_);
  touched_ = true;
  // Only a step that finished moves on; a failed one waits for the user's retry.
  if (!awaiting_reconnect_ || busy()) return;
  awaiting_reconnect_ = false;
  if (step_ == 1 && !dsp_path_.isEmpty()) {
    BeginUpdate();
    return;
  }
  if ((step_ == 1 || step_ == 2) && control(QStringLiteral("check_box_facotry")).selected()) {
    step_ = 3;
    set_buttons_enabled(false);
    run_step();
    return;
  }
  finish_sequence();
}

// Only closing is left: update_btn is disabled, cancel_btn is relabelled, and done_ makes dismiss
// answer 1.
void CForceUpdateWnd::finish_sequence() {
  done_ = true;
  step_ = 0;
  set_tips(QStringLiteral("${update_finish}"));
  set_buttons_enabled(true);
  control(QStringLiteral("update_btn")).set_enabled(false);
  control(QStringLiteral("cancel_btn")).set_text(QStringLiteral("${close}"));
}

// The thread captures only the link, so it reaches the window through the posted message alone. It
// waits kFactoryResetPauseMs before the request.
void CForceUpdateWnd::start_factory_reset() {
  DeviceLink* link = context_.link;
  reset_.start<bool>(
      this,
      [link](const std::atomic<bool>&) {
        logf("Factory default thread start!\n");
        link->clock().sleep_ms(kFactoryResetPauseMs);
        const bool answered = link->Factory_Default();
        // The answer goes to the Upgrade slot as wParam 1 or 0 and is read in on_message.
        link->poster().post_value(WindowSlot::Upgrade, WM_UPGRADE_FACTORY_DONE, answered ? 1 : 0, 0);
        logf("Factory default thread end!\n");
        return answered;
      },
      [](bool) {});
}

void CForceUpdateWnd::on_message(PostedMessage& message) {
  // Decided by the current step: progress and tips go to the MCU bar only during step 1, and to
  // the flash bar otherwise.
  const bool mcu = step_ == 1;
  switch (message.id) {
    case WM_UPGRADE_PROGRESS: {
      // wparam is taken as the percentage shown in the tips and on the bar.
      const int percent = static_cast<int>(message.wparam);
      set_tips(fill_numbers(mcu ? QStringLiteral("${update_progress_mcu}") : QStringLiteral("${update_progress_flash}"),
                            {percent}));
      control(mcu ? QStringLiteral("mcu_progress") : QStringLiteral("flash_progress")).set_value(percent);
      break;
    }
    case WM_UPGRADE_FINISHED:
      set_tips(mcu ? QStringLiteral("${update_reboot_mcu}") : QStringLiteral("${update_reboot_flash}"));
      // Only this arms ContinueAfterReconnect; step_ stays until the amplifier returns.
      awaiting_reconnect_ = true;
      break;
    case WM_UPGRADE_FAILED: step_failed(QStringLiteral("${update_fail}")); break;
    case WM_UPGRADE_START_FAILED: step_failed(QStringLiteral("${load_fw_fail}")); break;
    case WM_UPGRADE_MCU_STARTED: set_tips(QStringLiteral("${update_start_mcu}")); break;
    case WM_UPGRADE_DSP_STARTED: set_tips(QStringLiteral("${update_start_flash}")); break;
    case WM_UPGRADE_FACTORY_DONE:
      // The amplifier answered the reset and stays on the bus: nothing is left to wait for.
      if (message.wparam == 0) {
        step_failed(QStringLiteral("${update_fail}"));
      } else {
        finish_sequence();
      }
      break;
    default: Window::on_message(message);
  }
}

}  // namespace rm::dialogs
