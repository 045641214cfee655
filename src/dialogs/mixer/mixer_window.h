#pragma once
// The input mixer of the current source (layout "xml/mixer.ui"): one row per input
// ("xml/row_mixer_input.ui", cells "xml/cell_mixer.ui") against the ten outputs, each cell with
// its on/off box, level slider and level edit; a phase switch per input; the two cross-source rows
// with their source choice and gain ("xml/row_mixer_cross.ui"); the bridges of the output pairs;
// and clip lamps refreshed once a second from the device's readings.
#include <functional>
#include <vector>

#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

inline constexpr int kClipTimer = 8193;  // "STATUS_READ_TIMER"
inline constexpr int kClipPollMs = 1000;

class MixerWindow final : public ui::Window {
  Q_OBJECT

 public:
  // Switches the bridge of output pair p (0-4) through the output operations of the main window;
  // by default only the pair's flag is set and sent.
  using BridgeSwitch = std::function<void(int pair, bool on)>;

  MixerWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, BridgeSwitch bridge = {});
  ~MixerWindow() override;

  int source() const { return source_; }
  int inputs() const { return inputs_; }
  // Controls of the cell of window row r and output o.
  ui::Control cell(const char* part, int output, int row) const;
  bool lamps_running() const { return timer_running(kClipTimer); }

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_timer(int id) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void fill_cross_row(int k);
  void show_cell(int row, int output);
  void show_phase(int row);
  void show_lamps();
  void size_window();

  // The level change of one cell (OnVolChanged).
  void change_level(int row, int output, int level, bool from_enable_box);
  int typed_level(int row, int output, int delta);
  void move_focus(int row, int output, bool forward);
  void choose_cross_source(int k);
  void commit_cross_gain(int k, bool refocus);
  void select_cross_item(int k, int tag);

  EqualizerManager& manager_;
  DeviceLink& link_;
  BridgeSwitch bridge_;
  int source_ = 0;
  int inputs_ = 0;
  std::vector<int> rows_;  // the rows that exist, top to bottom
  // "btn_reset_input": the source's default mix, shown cell by cell.
  void reset_input();
  void switch_cell(const ui::Notification& n);
  // Leaving a level edit stores a level typed into it.
  void leave_level_edit(const ui::Notification& n);
  void switch_phase(const ui::Notification& n);
  void switch_bridge(const ui::Notification& n);
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
