#pragma once
// CForceUpdateWnd: the upgrade the program asks for when the amplifier's firmware is older than
// the one it carries. It sends the MCU image, waits for the amplifier to restart and come back,
// sends the DSP image, waits again, and optionally restores the factory settings.
//
// Steps: 0 idle, 1 MCU, 2 DSP, 3 factory reset. A step moves on only after it finished and the
// amplifier came back (ContinueAfterReconnect). A step that failed never moves on: the window
// offers to retry that same step ("update_btn" reads "${lbl_retry}") and can be closed, since an
// amplifier that does not come back would otherwise hold the user in the window.
#include "dialogs/upgrade/upgrade_context.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm::dialogs {

// Posted by the factory-reset thread to this window when the reset request was answered
// (wParam 1) or not (0).
inline constexpr uint32_t WM_UPGRADE_FACTORY_DONE = 1240;
// The pause before the factory reset request, in ms.
inline constexpr int64_t kFactoryResetPauseMs = 1000;

class CForceUpdateWnd final : public ui::Window {
  Q_OBJECT

 public:
  CForceUpdateWnd(QWidget* owner, UpgradeContext context, QString mcu_path, QString dsp_path);
  ~CForceUpdateWnd() override;

  bool open();

  // "update_btn": the next step, or the failed one again.
  void BeginUpdate();
  // The amplifier came back after a step (the controller hands the new connection here).
  void ContinueAfterReconnect();

  int step() const { return step_; }
  bool done() const { return done_; }
  bool failed() const { return failed_; }
  // Something was sent to the amplifier, or it came back and was handed here, during this window's
  // life: nobody has read it since, so the program must.
  bool touched_device() const { return touched_; }
  bool busy() const { return waiting_ || transfer_.running() || reset_.running(); }
  bool transferring() const { return transfer_.running(); }

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_message(PostedMessage& message) override;

 private:
  void set_buttons_enabled(bool on);
  void run_step();
  void step_failed(const QString& tips);
  void finish_sequence();
  void start_factory_reset();
  void set_tips(const QString& text);

  UpgradeContext context_;
  QString mcu_path_;
  QString dsp_path_;
  int step_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool awaiting_reconnect_ = false;
  bool touched_ = false;
  bool backup_taken_ = false;
  bool waiting_ = false;  // for the step before the first transfer
  ui::WorkerThread transfer_;
  ui::WorkerThread reset_;
  void dismiss();
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
