#pragma once
// The automatic calibration window ("AutoCalWnd", layout "xml/auto_cal.ui"). The user picks the
// outputs to measure (1-8; the odd output of a bridged pair and outputs without a role cannot be
// measured), what to correct and an effect preset, and starts the amplifier's measurement. While it
// runs, the window polls the status about once a second (timer kAutoCalPollTimer), shows the
// phase and the progress, fetches each measured output's spectrum and correction EQ when the
// amplifier reports them ready and draws both on "equalizer_ac". A finished result is applied or
// discarded on the amplifier; run_modal() returns 1 when it was applied, so the opener reads the
// amplifier again.
//
// All device traffic runs on the window's worker thread; replies reach the window as posted
// messages, and the window changes its state only on the UI thread. Whatever goes wrong with the
// amplifier (no answer, an unknown status, an output that was not chosen, incomplete data, an
// unplug) ends the run with a message; a run the user stops or closes the window on is stopped on
// the amplifier first.
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "model/calibration/auto_cal_choice.h"
#include "model/calibration/auto_cal_results.h"
#include "model/calibration/auto_cal_run.h"
#include "ui/notify_route.h"
#include "ui/window.h"
#include "ui/worker_thread.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

class AutoCalWindow final : public ui::Window {
  Q_OBJECT

 public:
  // Runs before a measurement starts (the backup of what applying a result overwrites): it calls
  // go_on(true) on the UI thread to start, go_on(false) to leave the window idle.
  using BeforeStart = std::function<void(std::function<void(bool go_on)> go_on)>;

  AutoCalWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, BeforeStart before_start = {});
  ~AutoCalWindow() override;

  void on_message(PostedMessage& message) override;

  // State, for the opener and tests.
  bool running() const { return running_; }
  bool completed() const { return completed_; }
  bool applied() const { return applied_; }
  bool decided() const { return decided_; }
  // A device job runs, or its result has not been handled yet.
  bool busy() const { return worker_.running() || pending_results_ > 0; }
  uint32_t module() const { return module_; }
  uint16_t channel_mask() const { return channels_; }
  uint8_t eq_mode() const { return eq_mode_; }
  int status() const { return status_; }
  const AutoCalResults& results() const { return results_; }

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_timer(int id) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The end of a run that was not the amplifier's own: what the user is told.
  struct Fault {
    QString key;       // "" when the user stopped the run
    QString argument;  // fills "%s"
  };

  // Runs body on the worker thread and done with its result on the UI thread, after every reply the
  // body's requests posted.
  template <class R>
  void run_job(std::function<R(const std::atomic<bool>&)> body, std::function<void(R)> done) {
    ++pending_results_;
    const bool started = worker_.start<R>(this, std::move(body), [this, done = std::move(done)](R result) {
      --pending_results_;
      done(std::move(result));
    });
    if (!started) --pending_results_;
  }

  void set_up_channels();
  void on_option(const ui::Notification& n);
  void on_start();
  void begin_run();
  void poll();
  void on_polled(const AutoCalPoll& poll);
  void on_status(int status, int64_t value);
  void on_eq_band(const PostedMessage& message);
  void on_spectrum_point(const PostedMessage& message);
  void finish_run();
  void request_stop(Fault fault);
  void send_stop();
  void end_run(const Fault& fault);
  void decide(uint8_t on);
  void on_close();
  void close_with(uint8_t on, int result);
  void redraw_eq();
  void redraw_spectra();
  void show_idle_buttons();
  QString channel_name(int channel) const;

  EqualizerManager& manager_;
  DeviceLink& link_;
  BeforeStart before_start_;

  uint32_t module_ = 0;             // mIrcModel
  uint16_t channels_ = 0;           // mIrcCh
  uint8_t eq_mode_ = 0;             // irc_eqmode
  int status_ = IRC_RET_TEST_EXIT;  // mIrcStatus
  int progress_ = 0;
  int current_channel_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  bool completed_ = false;
  bool decided_ = false;
  bool applied_ = false;
  bool close_after_stop_ = false;
  bool closing_ = false;
  bool show_eq_ = true;
  bool show_spectrum_ = true;
  std::array<bool, kAutoCalOutputs> visible_{};
  std::array<AutoCalBlock, kAutoCalOutputs> blocks_{};
  AutoCalResults results_;
  std::vector<double> curve_freq_;
  // Data the amplifier reported ready, fetched by the next poll.
  std::vector<IrcWanted> wanted_;
  bool heard_in_poll_ = false;
  int unheard_polls_ = 0;
  Fault fault_;
  int pending_results_ = 0;
  ui::WorkerThread worker_;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
