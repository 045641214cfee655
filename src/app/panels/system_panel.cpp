/*
 * Connects the system area's controls to the model's edit operations. The constructor fills two
 * route tables (control notifications and menu items) that send each event to a handler of this
 * class. build() prepares the layout once, refresh() and the show_* methods redraw the controls
 * from the live profile, the device state or the device reports, and each handler calls an edit
 * operation with manager() and link() and then redraws from the model. Handlers that need
 * screen_.reports return early while the screen does not provide it.
 */
#include "app/panels/system_panel.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QListView>
#include <QUrl>
#include <optional>
#include <utility>

#include "app/about_window.h"
#include "app/language.h"
#include "app/startup.h"
#include "base/log.h"
#include "model/edit/source_ops.h"
#include "model/edit/system_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/source_table.h"
#include "model/sync/record_apply.h"
#include "model/units/acc_value.h"
#include "model/units/main_volume.h"
#include "ui/display_scale.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

using namespace ui::event;

constexpr uint32_t kOnColour = 0xFFFFFFFF;
constexpr uint32_t kOffColour = 0xFFFF0000;
// Source items 7 and 8 (the two USB modes) are chosen by the USB option, never in the combo.
constexpr int kHiddenSources[] = {kSourceUsbUdp, kSourceUsbScp};

// A two-state button: checked with white text when on, unchecked with red text when off.
void show_switch(ui::Window& w, const char* name, bool on, const char* on_key, const char* off_key) {
  // The text is set to the key itself; the selected state and the colour follow the same flag.
  ui::Control button = w.control(QLatin1String(name));
  button.set_text(QLatin1String(on ? on_key : off_key));
  button.set_selected(on);
  button.set_text_color(on ? kOnColour : kOffColour);
}

}  // namespace

SystemPanel::SystemPanel(MainScreen& screen, const std::function<void(const QUrl&)>& open_url)
    : Panel(screen), open_url_(open_url) {
  using P = SystemPanel;
  // Each entry pairs a control name and an event with a handler and a label. One handler serves
  // several controls or events and tells them apart by n.name and n.event, so adding a control
  // here also needs a matching branch in its handler.
  notify_routes_ = {
      {"minbtn", kClick, on(&P::on_minimize), "minimise"},
      {"web_btn_1", kClick, on(&P::on_website), "open web page"},
      {"btnDpi", kClick, on(&P::on_dpi_button), "set display scale"},
      {"btn_amp_onoff", kClick, on(&P::on_device_switch), "amplifier on/off"},
      {"btn_rem_out1_onoff", kClick, on(&P::on_device_switch), "remote output 1"},
      {"btn_rem_out2_onoff", kClick, on(&P::on_device_switch), "remote output 2"},
      {"btn_2ohm_spk", kClick, on(&P::on_device_switch), "speaker impedance"},
      {"btn_noise_gate", kClick, on(&P::on_device_switch), "noise gate"},
      {"option_dsp_onoff", kClick, on(&P::on_effect_switch), "DSP effect on/off"},
      {"option_input_noise", kClick, on(&P::on_noise_filter), "input noise threshold"},
      {"btn_option", kClick, on(&P::on_option_menu), "option menu"},
      {"btn_scene", kClick, on(&P::on_scene_menu), "scene menu"},
      {"btn_advance", kClick, on(&P::on_advance_menu), "advanced menu"},
      {"main_mute", kSelectChanged, on(&P::on_main_mute), "main mute"},
      {"slider_main_volume", kValueChanged, on(&P::on_main_volume), "main volume"},
      {"slider_main_volume", kMoveValueChanged, on(&P::on_main_volume), "main volume"},
      {"slider_acc", kValueChanged, on(&P::on_acc), "ACC"},
      {"slider_acc", kMoveValueChanged, on(&P::on_acc), "ACC"},
      {"edit_main_volume", kValueChangedUp, on(&P::on_main_volume), "SetMainVolumeUp"},
      {"edit_main_volume", kValueChangedDown, on(&P::on_main_volume), "SetMainVolumeUp"},
      {"edit_acc", kValueChangedUp, on(&P::on_acc), "SetAccUp"},
      {"edit_acc", kValueChangedDown, on(&P::on_acc), "SetAccUp"},
      // Return and leaving the edit commit its text.
      {"edit_main_volume", kReturn, on(&P::on_main_volume), "SetMainVolumeEdit"},
      {"edit_acc", kReturn, on(&P::on_acc), "SetAccEdit"},
      {"edit_main_volume", kKillFocus, on(&P::on_main_volume), "SetMainVolumeEdit"},
      {"edit_acc", kKillFocus, on(&P::on_acc), "SetAccEdit"},
      {"btn_input_source", kItemSelect, on(&P::on_input_source), "SetInputSource"},
  };
  // All four language entries go to on_language, which works out the language from the item's
  // name.
  menu_routes_ = {
      {"option_item_about", on(&P::on_about), "about dialog"},
      {"option_item_language", on(&P::on_language), "language change"},
      {"option_item_language_en", on(&P::on_language), "language change"},
      {"option_item_language_cn", on(&P::on_language), "language change"},
      {"option_item_language_ru", on(&P::on_language), "language change"},
  };
}

void SystemPanel::build() {
  // Nothing is hidden when the control is not a combo box or its view is not a list view. The rows
  // are only hidden, not removed, so a row index still equals a source number for set_current()
  // and current().
  if (auto* sources = control(QStringLiteral("btn_input_source")).as<QComboBox>()) {
    if (auto* view = qobject_cast<QListView*>(sources->view())) {
      for (int hidden : kHiddenSources) view->setRowHidden(hidden, true);
    }
  }
  // The debug button shows only while the marker file is present.
  control(QStringLiteral("btn_debug")).set_visible(rm::marker_file_exists(kDebugMarker));
  // The option shows the known state from the start, not the layout's text (the read sets it).
  if (screen_.reports) show_effect_switch(screen_.reports());
}

// Device switches and the DSP effect option are not redrawn here; their handlers and build() draw
// them.
void SystemPanel::refresh() {
  show_source();
  show_main_volume();
  show_acc();
  show_noise_filter();
}

void SystemPanel::show_source() {
  control(QStringLiteral("btn_input_source")).set_current(manager().LiveProfile().currentSource);
}

void SystemPanel::show_main_volume() {
  const SceneProfile& p = manager().LiveProfile();
  control(QStringLiteral("slider_main_volume")).set_value(p.mainVolume);
  // The slider takes the raw stored value and the edit its formatted text.
  control(QStringLiteral("edit_main_volume")).set_text(QString::fromStdString(FormatMainVolume(p.mainVolume)));
  control(QStringLiteral("main_mute")).set_selected(p.mainMute != 0);
}

void SystemPanel::show_acc() {
  ui::Control slider = control(QStringLiteral("slider_acc"));
  // The slider's minimum is passed to FormatAcc; it is 0 when the control is not a slider.
  const int minimum = slider.as<QAbstractSlider>() ? slider.as<QAbstractSlider>()->minimum() : 0;
  slider.set_value(manager().LiveProfile().acc);
  control(QStringLiteral("edit_acc")).set_text(QString::fromStdString(FormatAcc(manager().LiveProfile().acc, minimum)));
}

void SystemPanel::show_device_switches() {
  const DeviceState& d = manager().Device();
  ui::Window& w = window();
  show_switch(w, "btn_amp_onoff", d.ampOn, "${amp_on}", "${amp_off}");
  show_switch(w, "btn_rem_out1_onoff", d.remoteOut1, "${rem_out1_on}", "${rem_out1_off}");
  show_switch(w, "btn_rem_out2_onoff", d.remoteOut2, "${rem_out2_on}", "${rem_out2_off}");
  show_switch(w, "btn_noise_gate", d.noiseGate, "${btn_noise_gate_on}", "${btn_noise_gate_off}");
  // Impedance does not go through show_switch: its text and selected state change, but its text
  // colour does not.
  const bool two_ohm = d.speakerImpedance == kImpedance2Ohm;
  ui::Control impedance = control(QStringLiteral("btn_2ohm_spk"));
  impedance.set_text(two_ohm ? QStringLiteral("${btn_2ohm_spk}") : QStringLiteral("${btn_4ohm_spk}"));
  impedance.set_selected(two_ohm);
}

void SystemPanel::show_effect_switch(const DeviceReports& reports) {
  ui::Control effect = control(QStringLiteral("option_dsp_onoff"));
  effect.set_selected(reports.dspEffectOn != 0);
  effect.set_text(reports.dspEffectOn != 0 ? QStringLiteral("DSP ON") : QStringLiteral("DSP OFF"));
}

void SystemPanel::show_noise_filter() {
  // Without a reports source the option keeps whatever the layout shows.
  if (!screen_.reports) return;
  const bool open = NoiseFilterOpen(manager().Device());
  ui::Control option = control(QStringLiteral("option_input_noise"));
  option.set_selected(open);
  option.set_text(open ? QStringLiteral("${noise_open}") : QStringLiteral("${noise_close}"));
}

// A default AccRange is returned when the control is not a slider.
AccRange SystemPanel::acc_range() const {
  const auto* slider = control(QStringLiteral("slider_acc")).as<QAbstractSlider>();
  return slider ? AccRange{slider->minimum(), slider->maximum()} : AccRange{};
}

// Every name is compared in turn and only the matching branch acts; the switches are then redrawn
// from the device state, whatever the operation did.
void SystemPanel::on_device_switch(const ui::Notification& n) {
  EqualizerManager& m = manager();
  const DeviceState& d = m.Device();
  // Each button shows the state before the click; the new state is its inverse.
  if (n.name == QLatin1String("btn_amp_onoff")) SetAmpOnOff(m, link(), d.ampOn);
  if (n.name == QLatin1String("btn_rem_out1_onoff")) SetRemoteOutput(m, link(), 1, !d.remoteOut1);
  if (n.name == QLatin1String("btn_rem_out2_onoff")) SetRemoteOutput(m, link(), 2, !d.remoteOut2);
  // Toggles the impedance: 0 is sent while the device is at 2 ohm, 1 otherwise.
  if (n.name == QLatin1String("btn_2ohm_spk"))
    SetSpeakerImpedance(m, link(), d.speakerImpedance == kImpedance2Ohm ? 0 : 1);
  if (n.name == QLatin1String("btn_noise_gate")) SetNoiseGate(m, link(), !d.noiseGate);
  show_device_switches();
}

void SystemPanel::on_effect_switch(const ui::Notification& n) {
  if (!screen_.reports) return;
  // The button's selected state, as it is when the click is reported, is the requested state; the
  // option is then redrawn from the reports, so a refused change shows the reported state again.
  SetDspEffect(manager(), link(), screen_.reports(), control(n.name).selected());
  show_effect_switch(screen_.reports());
}

void SystemPanel::on_noise_filter(const ui::Notification& n) {
  if (!screen_.reports) return;
  // The option is redrawn from the device state afterwards, not from the click.
  SetInputNoiseFilter(link(), manager().Device(), control(n.name).selected());
  show_noise_filter();
}

void SystemPanel::on_main_mute(const ui::Notification& n) {
  // The volume area is redrawn, so the mute box shows the stored mute and not just the click.
  SetMainMute(manager(), link(), control(n.name).selected());
  show_main_volume();
}

void SystemPanel::on_main_volume(const ui::Notification& n) {
  // Three cases: the edit's up/down arrows step the volume, Return or leaving the edit commits its
  // text, and otherwise the slider's value is sent.
  if (n.event == QLatin1String(kValueChangedUp) || n.event == QLatin1String(kValueChangedDown)) {
    SetMainVolumeUp(manager(), link(), n.event == QLatin1String(kValueChangedUp));
  } else if (n.name == QLatin1String("edit_main_volume")) {
    // Anything but a number or the shown "off" text brings the stored value back.
    SetMainVolumeEdit(manager(), link(), control(n.name).text().toStdString(), MainScreen::shown_off().toStdString());
  } else if (control(n.name).value() != manager().LiveProfile().mainVolume) {
    // Only a value that differs from the stored one is sent, so the value-changed and drag
    // notifications of one slider position do not send it twice.
    SetMainVolume(manager(), link(), control(n.name).value());
  }
  // Always redrawn from the profile, so a refused text edit is replaced by the stored value.
  show_main_volume();
}

void SystemPanel::on_acc(const ui::Notification& n) {
  // The range is read from the slider on each call and passed to every ACC operation.
  const AccRange range = acc_range();
  if (n.event == QLatin1String(kValueChangedUp) || n.event == QLatin1String(kValueChangedDown)) {
    SetAccUp(manager(), link(), n.event == QLatin1String(kValueChangedUp), range);
  } else if (n.name == QLatin1String("edit_acc")) {
    SetAccEdit(manager(), link(), control(n.name).text().toStdString(), range, MainScreen::shown_off().toStdString());
  } else if (control(n.name).value() != manager().LiveProfile().acc) {
    SetAcc(manager(), link(), control(n.name).value(), range);
  }
  show_acc();
}

void SystemPanel::on_input_source(const ui::Notification& n) {
  // current() is negative when nothing is selected; that and re-selecting the current source do
  // nothing.
  const int s = control(n.name).current();
  if (s < 0 || s == manager().LiveProfile().currentSource) return;
  MainVolumePoll poll;
  const bool connected = manager().LiveProfile().model != kModelDisconnected;
  const SourceSwitch sw = SetInputSource(manager(), link(), poll, s, connected);
  // The main volume poll is started only when the switch was actually sent and the screen provides
  // the callback.
  if (sw.sent && screen_.start_main_volume_poll) screen_.start_main_volume_poll();
  // The whole screen is redrawn because a source switch can change more than this panel shows.
  if (screen_.redraw) screen_.redraw();
}

void SystemPanel::on_minimize(const ui::Notification&) { window().showMinimized(); }

void SystemPanel::on_website(const ui::Notification&) {
  // Does nothing when no opener was given.
  if (open_url_) open_url_(QUrl());
}

void SystemPanel::on_dpi_button(const ui::Notification& n) {
  bool ok = false;
  // The scale comes from the sender's user data; a value that is not a number or is not positive
  // is ignored.
  const int dpi = ui::Control(n.sender).user_data().toInt(&ok);
  if (ok && dpi > 0) ui::set_dpi(dpi);
}

void SystemPanel::on_option_menu(const ui::Notification& n) {
  ui::Menu menu(&window(), QStringLiteral("xml/option_menu.xml"));
  // Only the item whose code matches the current language is checked; for any other code none is.
  const QString current = ui::TextManager::instance().current();
  menu.set_checked(QStringLiteral("option_item_language_en"), current == QLatin1String("en"));
  menu.set_checked(QStringLiteral("option_item_language_cn"), current == QLatin1String("cn_zh"));
  menu.set_checked(QStringLiteral("option_item_language_ru"), current == QLatin1String("ru"));
  menu.popup_below(n.sender);
}

void SystemPanel::on_scene_menu(const ui::Notification& n) {
  // The device's scene slots can be used only while an amplifier is connected.
  ui::Menu menu(&window(), QStringLiteral("xml/scene_menu.xml"));
  // Load, save-as and delete are disabled while no amplifier is connected; the menu's other items
  // keep the state the layout gives them.
  const bool connected = manager().LiveProfile().model != kModelDisconnected;
  for (const char* item : {"scene_item_load_scene", "scene_item_saveas_scene", "scene_item_delete_scene"}) {
    menu.set_enabled(QLatin1String(item), connected);
  }
  menu.popup_below(n.sender);
}

void SystemPanel::on_advance_menu(const ui::Notification& n) {
  // The menu is placed at the control found by the notification's name, not at n.sender as the
  // other menus are.
  ui::popup_menu(&window(), QStringLiteral("xml/advance_menu.xml"), window().find(n.name));
}

void SystemPanel::on_about(const ui::MenuItemRecord&) {
  // The device's firmware version is known while an amplifier is connected.
  const SceneProfile& live = manager().LiveProfile();
  std::optional<std::pair<int, int>> device_fw;
  // The master and slave versions as a pair; left empty while disconnected, so the About window
  // gets no device firmware.
  if (live.model != kModelDisconnected) device_fw = std::pair{live.masterVersion, live.slaveVersion};
  AboutWindow about(&window(), device_fw);
  // Blocks until the dialog is closed.
  about.run_modal();
}

void SystemPanel::on_language(const ui::MenuItemRecord& item) {
  // The target language is worked out from the item's name and the current language, which lets
  // the plain language item route here too.
  const QString name = language_for_menu_item(item.name, ui::TextManager::instance().current());
  // When the change fails, the texts on screen are left as they are.
  if (!change_language(name)) return;
  window().apply_texts();
  window().update();
}

}  // namespace rm::app
