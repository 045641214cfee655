// Every named control of the main screen exists with the right kind and, for row controls, the
// right index.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <vector>

#include "app/main_window.h"
#include "app_fixture.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::app::test {
namespace {

// Checks the main screen's widget tree after set_up against a table of control names. Row controls
// are given as "%d" patterns with an inclusive index range and must carry their index both as
// index and as user data, with no row past the range. Single controls are looked up by name. Each
// found widget must also match its expected kind. Further tests check the fixed 1230x650 size at
// 96 DPI, that btn_debug shows only once a debug.ini file exists, and that the source combo has
// nine items with its last two rows hidden.
enum class Kind { Button, Toggle, CheckBox, Slider, Edit, Combo, Label, Curve, Container };

// first and last are both inclusive; a single control has -1 in both, and only first is tested to
// tell the two sorts apart.
struct ControlCase {
  QString pattern;  // name, or pattern with "%d" for row controls
  int first;        // index range of row controls; -1 for single controls
  int last;
  Kind kind;
};

// Button and Toggle both require a QPushButton and differ only in checkability, so a checkable
// push button never passes as Button. The cast to QAbstractButton may give null, but only those
// two cases read it, after their QPushButton cast has succeeded.
bool has_kind(QWidget* w, Kind kind) {
  auto* button = qobject_cast<QAbstractButton*>(w);
  switch (kind) {
    case Kind::Button: return qobject_cast<QPushButton*>(w) && !button->isCheckable();
    case Kind::Toggle: return qobject_cast<QPushButton*>(w) && button->isCheckable();
    case Kind::CheckBox: return qobject_cast<QCheckBox*>(w) != nullptr;
    case Kind::Slider: return qobject_cast<QSlider*>(w) != nullptr;
    case Kind::Edit: return qobject_cast<QLineEdit*>(w) != nullptr;
    case Kind::Combo: return qobject_cast<QComboBox*>(w) != nullptr;
    case Kind::Label: return qobject_cast<QLabel*>(w) != nullptr;
    case Kind::Curve: return qobject_cast<ui::UIEqualizer*>(w) != nullptr;
    // Container matches only a plain QWidget: any subclass has its own meta-object and fails, so
    // this is an exact type test rather than a cast.
    case Kind::Container: return w->metaObject() == &QWidget::staticMetaObject;
  }
  // Reached only for a Kind value outside the enumerators, which the switch does not list.
  return false;
}

std::vector<ControlCase> main_screen_controls() {
  // Single controls come first, then row patterns; ranges are 1 to 24 for the speaker rows, 0 to
  // 20 for the band rows, 0 to 9 for the output rows and 0 to 4 for the bridge boxes.
  std::vector<ControlCase> cases = {
      {"web_btn_1", -1, -1, Kind::Button},
      {"btn_scene", -1, -1, Kind::Button},
      {"btn_option", -1, -1, Kind::Button},
      {"btn_advance", -1, -1, Kind::Button},
      {"btn_irc", -1, -1, Kind::Button},
      {"btn_debug", -1, -1, Kind::Button},
      {"btnDpi", -1, -1, Kind::Button},
      {"btnConnect", -1, -1, Kind::Toggle},
      {"minbtn", -1, -1, Kind::Button},
      {"btn_input_source", -1, -1, Kind::Combo},
      {"slider_main_volume", -1, -1, Kind::Slider},
      {"edit_main_volume", -1, -1, Kind::Edit},
      {"main_mute", -1, -1, Kind::Toggle},
      {"slider_acc", -1, -1, Kind::Slider},
      {"edit_acc", -1, -1, Kind::Edit},
      {"btn_amp_onoff", -1, -1, Kind::Toggle},
      {"btn_noise_gate", -1, -1, Kind::Toggle},
      {"btn_rem_out1_onoff", -1, -1, Kind::Toggle},
      {"btn_rem_out2_onoff", -1, -1, Kind::Toggle},
      {"btn_2ohm_spk", -1, -1, Kind::Toggle},
      {"option_dsp_onoff", -1, -1, Kind::Toggle},
      {"speaker_%d", 1, 24, Kind::Toggle},
      {"spk_delay_%d", 1, 24, Kind::Edit},
      {"btn_delay_down", -1, -1, Kind::Button},
      {"btn_delay_up", -1, -1, Kind::Button},
      {"enableAutoSave", -1, -1, Kind::CheckBox},
      {"autoSave%d", 0, 9, Kind::Button},
      {"equalizer", -1, -1, Kind::Curve},
      {"label_channel_name", -1, -1, Kind::Label},
      {"ch_mute", -1, -1, Kind::Toggle},
      {"ch_phase", -1, -1, Kind::Toggle},
      {"edit_ch_volume", -1, -1, Kind::Edit},
      {"slider_ch_volume", -1, -1, Kind::Slider},
      {"hp_type", -1, -1, Kind::Combo},
      {"hp_slop", -1, -1, Kind::Combo},
      {"hp_freq", -1, -1, Kind::Edit},
      {"lp_type", -1, -1, Kind::Combo},
      {"lp_slop", -1, -1, Kind::Combo},
      {"lp_freq", -1, -1, Kind::Edit},
      {"comb_eq_type", -1, -1, Kind::Combo},
      {"btn_arg_eq", -1, -1, Kind::Toggle},
      {"btn_reset_eq", -1, -1, Kind::Button},
      {"btn_bypass", -1, -1, Kind::Button},
      {"channel_settings", -1, -1, Kind::Container},
      {"eq_container_%d", 0, 20, Kind::Container},
      {"eq_freq_%d", 0, 20, Kind::Edit},
      {"eq_q_%d", 0, 20, Kind::Edit},
      {"eq_gain_%d", 0, 20, Kind::Edit},
      {"eq_slider_%d", 0, 20, Kind::Slider},
      {"pt_enable_%d", 0, 20, Kind::CheckBox},
      {"ch_enable_%d", 0, 9, Kind::Toggle},
      {"ch_show_%d", 0, 9, Kind::CheckBox},
      {"ch_output_btn_%d", 0, 9, Kind::Button},
      {"slider_ch_volume_%d", 0, 9, Kind::Slider},
      {"edit_ch_volume_%d", 0, 9, Kind::Edit},
      {"ch_mute_%d", 0, 9, Kind::Toggle},
      {"ch_phase_%d", 0, 9, Kind::Toggle},
      {"ch_solo_%d", 0, 9, Kind::Toggle},
      {"ch_synchronize_%d", 0, 9, Kind::Toggle},
      {"delay_link_%d", 0, 9, Kind::Toggle},
      {"edit_ch_delay_%d", 0, 9, Kind::Edit},
      {"slider_ch_delay_%d", 0, 9, Kind::Slider},
      {"btn_reset_output", -1, -1, Kind::Button},
      {"btn_reset_link", -1, -1, Kind::Button},
      {"btn_lock_output", -1, -1, Kind::Toggle},
      {"btn_link_output", -1, -1, Kind::Toggle},
      {"comb_ch_unit", -1, -1, Kind::Combo},
      {"bridge_checkbox_%d", 0, 4, Kind::CheckBox},
  };
  // Eight input buttons per output: "option_ch_in<input>_<output>", the row index being the output.
  for (int input = 1; input <= 8; ++input) {
    // arg(input) fills only the %1 marker and leaves "%d" for the row index: input 3 gives
    // option_ch_in3_%d, checked for rows 0 to 9.
    cases.push_back({QStringLiteral("option_ch_in%1_%d").arg(input), 0, 9, Kind::Toggle});
  }
  // The list is rebuilt on each call; the test calls it once.
  return cases;
}

class MainWindowLayoutTest : public AppTest {};

TEST_F(MainWindowLayoutTest, EveryNamedControlExistsWithItsKindAndIndex) {
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  for (const ControlCase& c : main_screen_controls()) {
    // A negative first marks a single control, looked up by name with no index and with no check
    // past a range.
    if (c.first < 0) {
      ui::Control control = window.control(c.pattern);
      // ASSERT ends the test at the first missing control, before has_kind could dereference an
      // absent widget in the Container case.
      ASSERT_TRUE(control.exists()) << c.pattern.toStdString();
      EXPECT_TRUE(has_kind(control.widget(), c.kind)) << c.pattern.toStdString();
      continue;
    }
    for (int i = c.first; i <= c.last; ++i) {
      ui::Control control = window.control(c.pattern, i);
      ASSERT_TRUE(control.exists()) << c.pattern.toStdString() << " " << i;
      EXPECT_TRUE(has_kind(control.widget(), c.kind)) << c.pattern.toStdString() << " " << i;
      // Row 7, for instance, must report index 7 and the user data text "7".
      EXPECT_EQ(control.index(), i) << c.pattern.toStdString();
      EXPECT_EQ(control.user_data(), QString::number(i)) << c.pattern.toStdString();
    }
    // No row beyond the range: the rows are generated exactly as often as the screen has them.
    EXPECT_FALSE(window.control(c.pattern, c.last + 1).exists()) << c.pattern.toStdString();
  }
}

// At 96 DPI the window is expected at its unscaled size; equal minimum and maximum sizes mean the
// user cannot resize it.
TEST_F(MainWindowLayoutTest, WindowIsFixedAt1230x650AtFullScale) {
  MainWindowOptions options;
  options.dpi = 96;
  CMainWnd window(options, no_amplifier());
  ASSERT_TRUE(window.set_up());
  EXPECT_EQ(window.size(), QSize(1230, 650));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// The first window lives in its own block, so it is destroyed before the marker file is written;
// the second is constructed only once the file exists, so the two differ only in its presence.
TEST_F(MainWindowLayoutTest, DebugButtonShowsOnlyWithItsMarkerFile) {
  {
    CMainWnd window({}, no_amplifier());
    ASSERT_TRUE(window.set_up());
    EXPECT_FALSE(window.control(QStringLiteral("btn_debug")).visible());
  }
  // The relative name puts debug.ini in the working directory of the test program.
  QFile marker(QStringLiteral("debug.ini"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  EXPECT_TRUE(window.control(QStringLiteral("btn_debug")).visible());
}

TEST_F(MainWindowLayoutTest, UsbSourcesAreNotOfferedInTheSourceCombo) {
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  auto* combo = window.control(QStringLiteral("btn_input_source")).as<QComboBox>();
  ASSERT_NE(combo, nullptr);
  // The combo keeps all nine items; rows 7 and 8 are hidden in its list view rather than removed,
  // so only rows 0 to 6 are expected to be offered.
  ASSERT_EQ(combo->count(), 9);
  auto* view = qobject_cast<QListView*>(combo->view());
  ASSERT_NE(view, nullptr);
  for (int item = 0; item < 9; ++item) EXPECT_EQ(view->isRowHidden(item), item >= 7) << item;
}

}  // namespace
}  // namespace rm::app::test
