#pragma once
// The input noise-threshold dialog (layout "xml/noise_threshold.ui", one level group
// "xml/row_noise_input.ui" per input): the threshold edit "value_edt" (-61 shown as "${off}") and,
// while the amplifier is connected, the live level of each input of the current source, asked
// every 500 ms. Polling stops when the dialog closes; level replies that arrive later are dropped.
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

inline constexpr int kNoisePollTimer = 4112;

class NoiseThresholdWindow final : public ui::Window {
  Q_OBJECT

 public:
  NoiseThresholdWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link);
  ~NoiseThresholdWindow() override;

  int inputs() const { return inputs_; }
  bool polling() const { return timer_running(kNoisePollTimer); }

  void on_message(PostedMessage& message) override;

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_timer(int id) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void stop();
  void finish(int result);
  void show_threshold(int value);
  int shown_threshold() const;
  void commit_typed(bool only_when_typed);
  void step(int delta);

  EqualizerManager& manager_;
  DeviceLink& link_;
  int inputs_ = 0;
  bool stopped_ = false;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
