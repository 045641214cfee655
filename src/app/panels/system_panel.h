#pragma once
// The system area of the main screen: the title bar buttons, the option, scene and advanced menus,
// the amplifier's switches (power, remote outputs, impedance, noise gate, DSP effect), the input
// source, the main volume and ACC.
#include <functional>

#include "app/panels/panel.h"

class QUrl;

#include "model/edit/system_ops.h"

namespace rm {
struct DeviceReports;
}

namespace rm::app {

class SystemPanel final : public Panel {
 public:
  // `open_url` opens the web page (replaced in tests); it must outlive the panel.
  SystemPanel(MainScreen& screen, const std::function<void(const QUrl&)>& open_url);

  void build() override;
  // Source, main volume and ACC.
  void refresh() override;

  void show_source();
  void show_main_volume();
  void show_acc();
  // Amplifier on/off, remote outputs, impedance and noise gate.
  void show_device_switches();
  // The "DSP ON"/"DSP OFF" option, shown once the device has reported it.
  void show_effect_switch(const DeviceReports& reports);
  // The input noise filter option from the reported threshold.
  void show_noise_filter();

 private:
  void on_minimize(const ui::Notification& n);
  void on_website(const ui::Notification& n);
  void on_dpi_button(const ui::Notification& n);
  void on_option_menu(const ui::Notification& n);
  void on_scene_menu(const ui::Notification& n);
  void on_advance_menu(const ui::Notification& n);
  void on_about(const ui::MenuItemRecord& item);
  void on_language(const ui::MenuItemRecord& item);
  // The amplifier's switches, main volume and mute, ACC, the input source and its noise filter.
  void on_device_switch(const ui::Notification& n);
  void on_effect_switch(const ui::Notification& n);
  void on_noise_filter(const ui::Notification& n);
  void on_main_mute(const ui::Notification& n);
  void on_main_volume(const ui::Notification& n);
  void on_acc(const ui::Notification& n);
  void on_input_source(const ui::Notification& n);
  // The ACC slider's range from the layout.
  AccRange acc_range() const;

  const std::function<void(const QUrl&)>& open_url_;
};

}  // namespace rm::app
