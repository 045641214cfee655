#pragma once
// The ten output strips of the main screen: each output's role button, channel button, mute, phase
// and solo, gain and delay, link groups and input buttons. The focused output's copies of the mute,
// phase and gain controls are routed here too: one handler serves the strip and its copy.
#include <memory>
#include <vector>

#include "app/panels/panel.h"

namespace rm {
class Clock;
class VolumeLimiter;
}  // namespace rm

namespace rm::app {

class FocusedOutputPanel;

class OutputStripsPanel final : public Panel {
 public:
  // The focused output's panel is redrawn when an edit changes the focused output.
  OutputStripsPanel(MainScreen& screen, FocusedOutputPanel& focused, const Clock& clock);
  ~OutputStripsPanel() override;

  void build() override;
  // Every strip.
  void refresh() override;

  void show_output(int c);
  // Link on: both buttons checked and the per-output group and role buttons disabled. Link off:
  // the role buttons follow the lock.
  void show_link_and_lock();
  void show_synchronize_group(int c);
  void show_delay_link_group(int c);
  // CACHE_TIMER: the deferred volume send.
  void on_cache_timer();
  int output_menu_channel() const { return output_menu_channel_; }

 private:
  void on_output_role_button(const ui::Notification& n);
  void on_channel_select(const ui::Notification& n);
  void on_show_curve(const ui::Notification& n);
  void on_output_mute(const ui::Notification& n);
  void on_output_phase(const ui::Notification& n);
  void on_output_solo(const ui::Notification& n);
  void on_output_volume(const ui::Notification& n);
  void on_synchronize_menu(const ui::Notification& n);
  void on_delay_link_menu(const ui::Notification& n);
  // A pick in the synchronize group menu of the output whose button opened it.
  void on_synchronize_pick(const ui::MenuItemRecord& item);
  void on_delay_link_pick(const ui::MenuItemRecord& item);
  void on_role_pick(const ui::MenuItemRecord& item);
  void on_input_button(const ui::Notification& n);
  void on_volume_edit(const ui::Notification& n);
  void on_delay(const ui::Notification& n);
  void on_speaker_delay_step(const ui::Notification& n);
  void on_delay_unit(const ui::Notification& n);

  // The output a notification names: its row index, or the focused output for the shared controls.
  int output_of(const ui::Notification& n) const;
  void redraw_outputs(const std::vector<int>& outputs);

  FocusedOutputPanel& focused_;
  std::unique_ptr<VolumeLimiter> volume_limiter_;
  int output_menu_channel_ = -1;
  int synchronize_menu_channel_ = -1;
  int delay_link_menu_channel_ = -1;
};

}  // namespace rm::app
