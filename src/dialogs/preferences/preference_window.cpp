#include "dialogs/preferences/preference_window.h"

#include "base/config_store.h"
#include "model/edit/preferences.h"
#include "model/equalizer_manager.h"
#include "link/device_link.h"
#include "model/edit/source_ops.h"

namespace rm::dialogs {

PreferenceWindow::PreferenceWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, ConfigStore& store)
    : ui::Window(owner), manager_(manager), link_(link), store_(store) {
  setObjectName(QStringLiteral("PreferenceWnd"));
  load_layout(QStringLiteral("xml/preference.ui"));
  show_state();
}

void PreferenceWindow::show_state() {
  const DeviceState& d = manager_.Device();
  control(QStringLiteral("ch_link_phase")).set_selected(d.mLinkPhase != 0);
  control(QStringLiteral("ch_link_mute")).set_selected(d.mLinkMute != 0);
  control(QStringLiteral("ch_usb_udp")).set_selected(!d.usbUdpOrScp);
  control(QStringLiteral("ch_usb_scp")).set_selected(d.usbUdpOrScp);
}

void PreferenceWindow::notify(const ui::Notification& n) {
  if (n.event == QLatin1String("click")) {
    if (n.name == QLatin1String("confirm_btn") || n.name == QLatin1String("closebtn")) end_modal(1);
    return;
  }
  if (n.event != QLatin1String("selectchanged")) return;
  const bool on = control(n.name).selected();
  if (n.name == QLatin1String("ch_link_phase")) SetLinkPhase(manager_, store_, on);
  if (n.name == QLatin1String("ch_link_mute")) SetLinkMute(manager_, store_, on);
  if (n.name == QLatin1String("ch_usb_udp") && on) choose_usb_mode(false);
  if (n.name == QLatin1String("ch_usb_scp") && on) choose_usb_mode(true);
}

void PreferenceWindow::choose_usb_mode(bool scp) {
  // A click on the option already chosen changes nothing.
  if (manager_.Device().usbUdpOrScp == scp) return;
  // The amplifier plays the USB source of the new mode, as a source picked on the main screen does.
  if (const std::optional<int> source = SelectUsbOption(manager_, link_, poll_, scp, link_.is_open())) {
    switched_source_ = source;
  }
  show_state();
}

}  // namespace rm::dialogs
