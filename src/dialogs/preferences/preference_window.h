#pragma once
// The preferences dialog (layout "xml/preference.ui"): whether phase ("ch_link_phase") and mute
// ("ch_link_mute") edits follow linked outputs, remembered in the settings file, and the
// amplifier's USB audio mode ("ch_usb_udp" / "ch_usb_scp").
#include <optional>

#include "model/edit/source_ops.h"
#include "ui/window.h"

namespace rm {
class ConfigStore;
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

class PreferenceWindow final : public ui::Window {
  Q_OBJECT

 public:
  PreferenceWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, ConfigStore& store);

  // The input source the USB mode switched to (7 or 8), if it did: the main window selects it.
  std::optional<int> switched_source() const { return switched_source_; }
  // Whether the switch went to the amplifier: its main volume is then polled.
  bool source_sent() const { return poll_.left() > 0; }

 protected:
  void notify(const ui::Notification& n) override;

 private:
  void show_state();
  void choose_usb_mode(bool scp);

  EqualizerManager& manager_;
  DeviceLink& link_;
  ConfigStore& store_;
  std::optional<int> switched_source_;
  MainVolumePoll poll_;
};

}  // namespace rm::dialogs
