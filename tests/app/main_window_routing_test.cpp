// User input on each routed control of the main screen reaches the handler of its operation; menu
// items and posted messages likewise.
#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QTest>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app_fixture.h"
#include "link/messages.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "ui/display_scale.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"
#include "ui/notifications.h"

namespace rm::app::test {
namespace {

// Drives the main window with real mouse clicks, key presses, toolkit notifications, menu-item
// messages and posted messages, and checks through last_operation which operation each one
// reached. Tables pairing a control with an expected operation name feed the first three tests.
// The fixture builds a shown window at 96 DPI for each test, with the debug marker written and
// every modal window closed at once. It also counts URL opens. Further tests check the route
// tables themselves, then single behaviours: channel choice, display scale, timers, focus moves,
// notice texts and the about dialog's version lines.
struct RouteCase {
  const char* control;
  const char* operation;
};

// One concrete control for every clicked route of the main screen.
const RouteCase kClicks[] = {
    {"btnConnect", "Connect"},
    {"web_btn_1", "open web page"},
    {"ch_output_btn_2", "output role menu"},
    {"enableAutoSave", "auto-save toggle"},
    {"autoSave3", "auto-save load"},
    {"btn_amp_onoff", "amplifier on/off"},
    {"btn_rem_out1_onoff", "remote output 1"},
    {"btn_rem_out2_onoff", "remote output 2"},
    {"btn_2ohm_spk", "speaker impedance"},
    {"btn_noise_gate", "noise gate"},
    {"option_dsp_onoff", "DSP effect on/off"},
    {"btn_option", "option menu"},
    {"btn_scene", "scene menu"},
    {"btn_advance", "advanced menu"},
    {"btn_reset_eq", "SetOutputEqReset"},
    {"btn_bypass", "SetOutputBypass"},
    {"btn_reset_output", "SetOutputReset"},
    {"btn_lock_output", "SetOutpuLock"},
    {"btn_link_output", "SetOutputLink"},
    {"btn_reset_link", "link reset"},
    {"btn_arg_eq", "GEQ/PEQ mode"},
    {"btn_eq_fit", "EQ fit dialog"},
    {"ch_enable_4", "SetCurChannelChange"},
    {"bridge_checkbox_1", "bridge"},
    {"speaker_5", "speaker click"},
    {"pt_enable_6", "OnEqEnable"},
    {"btn_delay_down", "SetChDelayUp"},
    {"btn_delay_up", "SetChDelayUp"},
    {"btn_debug", "debug memory window"},
    {"btn_irc", "automatic calibration dialog"},
    {"ch_show_3", "show curve"},
    {"ch_mute", "Mute"},
    {"ch_mute_7", "Mute"},
    {"ch_phase", "Phase"},
    {"ch_phase_0", "Phase"},
    {"ch_solo_9", "Solo"},
    {"ch_synchronize_1", "link group menu"},
    {"delay_link_8", "delay link group menu"},
    {"main_mute", "main mute"},
    {"option_ch_in2_2", "SetInputIn"},  // the first source has two inputs
    {"btnDpi", "set display scale"},
    {"minbtn", "minimise"},
};

// A key sent to one control and the operation it is expected to reach; the same control may appear
// with different keys.
struct KeyCase {
  const char* control;
  Qt::Key key;
  const char* operation;
};

// Keys on sliders and edits: steps, Return.
const KeyCase kKeys[] = {
    {"eq_slider_4", Qt::Key_Up, "band slider"},
    {"slider_main_volume", Qt::Key_Right, "main volume"},
    {"slider_acc", Qt::Key_Right, "ACC"},
    {"slider_ch_volume", Qt::Key_Left, "output volume"},
    {"slider_ch_volume_6", Qt::Key_Left, "output volume"},
    {"eq_freq_2", Qt::Key_Up, "SetEqFreqUp"},
    {"eq_q_2", Qt::Key_Down, "SetEqQUp"},
    {"eq_gain_2", Qt::Key_Up, "SetEqGainUp"},
    {"hp_freq", Qt::Key_Up, "SetHpFreqUp"},
    {"lp_freq", Qt::Key_Down, "SetLpFreqUp"},
    {"edit_main_volume", Qt::Key_Up, "SetMainVolumeUp"},
    {"edit_acc", Qt::Key_Down, "SetAccUp"},
    {"edit_ch_volume", Qt::Key_Up, "SetChVolumeUp"},
    {"edit_ch_volume_5", Qt::Key_Down, "SetChVolumeUp"},
    {"edit_ch_delay_5", Qt::Key_Up, "SetChDelayUp"},
    {"spk_delay_12", Qt::Key_Up, "SetChDelayUp"},
    {"edit_main_volume", Qt::Key_Return, "SetMainVolumeEdit"},
    {"edit_acc", Qt::Key_Return, "SetAccEdit"},
    {"hp_freq", Qt::Key_Return, "set HP freq"},
    {"edit_ch_delay_1", Qt::Key_Return, "SetChDelayEdit"},
    {"spk_delay_3", Qt::Key_Return, "speaker delay edit"},
};

// A notification name delivered directly to a control, for the events that a mouse click or key
// press does not produce.
struct EventCase {
  const char* control;
  const char* event;
  const char* operation;
};

// Notifications users bring about by other means: choices in combos, the curve control's own
// events, leaving an edit.
const EventCase kEvents[] = {
    {"comb_ch_unit", "itemselect", "delay unit change"},
    {"comb_eq_type", "itemselect", "band type"},
    {"hp_type", "itemselect", "set HP type"},
    {"lp_type", "itemselect", "set LP type"},
    {"hp_slop", "itemselect", "set HP slope"},
    {"lp_slop", "itemselect", "set LP slope"},
    {"btn_input_source", "itemselect", "SetInputSource"},
    {"equalizer", "equalizer_eq", "EqualizerCallback"},
    {"equalizer", "equalizer_eq_release", "EqualizerCallback"},
    {"equalizer", "equalizer_hp", "EqualizerCallback"},
    {"equalizer", "equalizer_hp_release", "EqualizerCallback"},
    {"equalizer", "equalizer_lp", "EqualizerCallback"},
    {"equalizer", "equalizer_lp_release", "EqualizerCallback"},
    {"equalizer", "windowsize", "redraw curve"},
    {"eq_freq_7", "killfocus", "SetChEqEdit"},
    {"lp_freq", "killfocus", "set LP freq"},
    {"edit_ch_volume_9", "killfocus", "output volume edit"},
    {"edit_ch_delay_9", "killfocus", "SetChDelayEdit"},
    {"edit_main_volume", "killfocus", "SetMainVolumeEdit"},
};

class MainWindowRoutingTest : public AppTest {
 protected:
  // The base fixture is set up first, and the marker file is written before the window is
  // constructed so btn_debug exists for the click pass.
  void SetUp() override {
    AppTest::SetUp();
    // The debug button exists only with its marker file.
    QFile marker(QStringLiteral("debug.ini"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    MainWindowOptions options;
    options.dpi = 96;  // the same as the DPI button's, so its click changes nothing on screen
    // Routing alone is under test: no amplifier is plugged in, and every message box or question an
    // operation raises (the connect button's failure notice, the factory-reset question) is closed at once.
    ui::Window::set_modal_hook([](ui::Window&) { return 0; });
    window_ = std::make_unique<CMainWnd>(options, no_amplifier());
    // Set after construction and before set_up, so every URL the window opens in any test lands in
    // opened_urls_.
    window_->open_url = [this](const QUrl&) { ++opened_urls_; };
    ASSERT_TRUE(window_->set_up());
    // Shown once set up, so QTest mouse and key events go to visible, laid-out widgets.
    window_->show();
    settle();
  }
  void TearDown() override {
    // The window is destroyed before the base fixture tears down, while everything set up in
    // AppTest::SetUp is still in place.
    window_.reset();
    AppTest::TearDown();
  }

  // Looks a widget up by object name; the tests ASSERT it is not null before use.
  QWidget* widget(const char* name) { return window_->find(QLatin1String(name)); }
  // Check boxes take clicks on their box, at their left end.
  void click(QWidget* w) {
    // Other widgets are clicked at their centre; for a check box the point is 6 pixels in from the
    // left, at half its height.
    const QPoint at = qobject_cast<QCheckBox*>(w) ? QPoint(6, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
  }

  // Owned by the fixture and rebuilt for each test, so state from one test never reaches the next.
  std::unique_ptr<CMainWnd> window_;
  int opened_urls_ = 0;
};

TEST_F(MainWindowRoutingTest, AClickOnEachRoutedControlReachesItsOperation) {
  for (const RouteCase& c : kClicks) {
    QWidget* w = widget(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    w->setVisible(true);  // btnDpi is a hidden service button
    click(w);
    // Each click must leave its own operation as the last one; popups the click opened are then
    // closed so they cannot take the next click.
    EXPECT_EQ(window_->last_operation().toStdString(), c.operation) << c.control;
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // minbtn's click is expected to minimise the window; showNormal restores it so the clicks
    // after it reach visible widgets.
    window_->showNormal();
    settle();
  }
  // Over the whole pass exactly one click is expected to have opened a URL.
  EXPECT_EQ(opened_urls_, 1);
}

TEST_F(MainWindowRoutingTest, KeysOnSlidersAndEditsReachTheirOperations) {
  for (const KeyCase& c : kKeys) {
    QWidget* w = widget(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    // The slider is set to the middle of its range first, e.g. 30 for 0 to 60, so a step key in
    // either direction changes the value and is not swallowed at an end.
    if (auto* slider = qobject_cast<QSlider*>(w)) slider->setValue((slider->minimum() + slider->maximum()) / 2);
    QTest::keyClick(w, c.key);
    EXPECT_EQ(window_->last_operation().toStdString(), c.operation) << c.control;
  }
}

TEST_F(MainWindowRoutingTest, OtherNotificationsReachTheirOperations) {
  for (const EventCase& c : kEvents) {
    QWidget* w = widget(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    // send_notification hands the event name straight to the window's routing, without any input
    // event.
    window_->send_notification(w, QLatin1String(c.event));
    EXPECT_EQ(window_->last_operation().toStdString(), c.operation) << c.control << " " << c.event;
  }
}

TEST_F(MainWindowRoutingTest, EveryRoutedPatternNamesAControlOfTheScreen) {
  for (const NotifyRoute& route : window_->notify_routes()) {
    QString pattern = QLatin1String(route.pattern);
    // A "*" pattern stands for every control, so no single widget has to match it.
    if (pattern == QLatin1String("*")) continue;
    bool found = false;
    for (QWidget* w : window_->findChildren<QWidget*>()) {
      const QString name = w->objectName();
      // Row controls carry their "%d" pattern in the rm_pattern property, so a route such as
      // eq_freq_%d is matched by any of its rows.
      const QString row_pattern = w->property("rm_pattern").toString();
      // A trailing "*" makes the pattern a prefix: with the star chopped off, "abc*" matches any
      // name starting with "abc"; other patterns need an exact name or row pattern.
      if (pattern.endsWith(QLatin1Char('*')) ? name.startsWith(pattern.chopped(1))
                                             : (name == pattern || row_pattern == pattern)) {
        found = true;
        break;
      }
    }
    EXPECT_TRUE(found) << route.pattern;
  }
}

TEST_F(MainWindowRoutingTest, EveryRoutedNotificationIsOneTheToolkitSends) {
  for (const NotifyRoute& route : window_->notify_routes()) {
    // Every route's event must be one the toolkit knows, so no route can wait on a name that is
    // never sent.
    EXPECT_TRUE(ui::is_notification_name(route.event)) << route.pattern << " " << route.event;
  }
  // A name outside the toolkit's set must be rejected, so the check above cannot pass by accepting
  // everything.
  EXPECT_FALSE(ui::is_notification_name("selectchange"));
}

TEST_F(MainWindowRoutingTest, NoTwoRoutesTakeTheSameNotificationOrItem) {
  std::set<std::pair<std::string, std::string>> notifications;
  for (const NotifyRoute& route : window_->notify_routes()) {
    // insert reports false for a pair already present; the same event on different patterns, or
    // different events on one pattern, are allowed.
    EXPECT_TRUE(notifications.insert({route.pattern, route.event}).second) << route.pattern << " " << route.event;
  }
  std::set<std::string> items;
  // Menu routes are keyed by item name alone, so one item can reach only one operation.
  for (const MenuRoute& route : window_->menu_routes()) EXPECT_TRUE(items.insert(route.item).second) << route.item;
}

// Routes whose operation is not built yet are listed (and printed) until they get their handler.
TEST_F(MainWindowRoutingTest, RoutesWithoutAHandlerAreListed) {
  // The list is printed for reading in the test log; the checks below tie it to the route tables.
  const QStringList unhandled = window_->unhandled_routes();
  std::cout << unhandled.size() << " routes without a handler:\n";
  for (const QString& line : unhandled) std::cout << "  " << line.toStdString() << "\n";
  // The line must match unhandled_routes' format exactly: a route with pattern btn_scene, event
  // click and operation scene menu would read "btn_scene click: scene menu". A route is listed
  // exactly when its handler is empty.
  for (const NotifyRoute& route : window_->notify_routes()) {
    const QString line =
        QStringLiteral("%1 %2: %3")
            .arg(QLatin1String(route.pattern), QLatin1String(route.event), QLatin1String(route.operation));
    EXPECT_EQ(unhandled.contains(line), !route.handler) << line.toStdString();
  }
  for (const MenuRoute& route : window_->menu_routes()) {
    // Menu routes are listed as "menu <item>: <operation>".
    const QString line = QStringLiteral("menu %1: %2").arg(QLatin1String(route.item), QLatin1String(route.operation));
    EXPECT_EQ(unhandled.contains(line), !route.handler) << line.toStdString();
  }
}

TEST_F(MainWindowRoutingTest, ChannelSelectionMakesTheChannelCurrent) {
  QWidget* w = widget("ch_enable_6");
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  EXPECT_EQ(window_->current_channel(), 6);
  // Labels count from 1, so index 6 reads CH7.
  EXPECT_EQ(window_->control(QStringLiteral("label_channel_name")).text(), QStringLiteral("CH7"));
  for (int ch = 0; ch < 10; ++ch) {
    // Only the current channel's enable toggle stays selected; the other nine are cleared.
    EXPECT_EQ(window_->control(QStringLiteral("ch_enable_%d"), ch).selected(), ch == 6) << ch;
  }
}

TEST_F(MainWindowRoutingTest, DpiButtonSetsTheScaleOfItsUserData) {
  QWidget* w = widget("btnDpi");
  w->setVisible(true);
  // The button takes its scale from its user data, here 144.
  window_->control(QStringLiteral("btnDpi")).set_user_data(QStringLiteral("144"));
  click(w);
  EXPECT_EQ(ui::dpi(), 144);
  // 144 is 1.5 times 96, so 1230x650 scales to 1845x975.
  EXPECT_EQ(window_->size(), QSize(1845, 975));
  // ui::set_dpi sets the scale ui::dpi() reports, which outlives this fixture's window, so it goes
  // back to 96 for the tests after it.
  ui::set_dpi(96);
}

TEST_F(MainWindowRoutingTest, OutputRoleButtonRemembersItsChannel) {
  QWidget* w = widget("ch_output_btn_7");
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  // The clicked row's channel is kept so a later output menu choice applies to channel 7, not to
  // the current channel.
  EXPECT_EQ(window_->output_menu_channel(), 7);
}

TEST_F(MainWindowRoutingTest, AutoSaveToggleStartsAndStopsItsTimer) {
  QWidget* w = widget("enableAutoSave");
  click(w);
  EXPECT_TRUE(window_->auto_save_enabled());
  EXPECT_TRUE(window_->timer_running(kAutoSaveTimer));
  EXPECT_TRUE(window_->control(QStringLiteral("enableAutoSave")).selected());
  // fire_timer must succeed while the timer runs, and the tick it runs reports
  // STATUS_ATUO_SAVE_TIMER as its operation.
  EXPECT_TRUE(window_->fire_timer(kAutoSaveTimer));
  EXPECT_EQ(window_->last_operation(), QStringLiteral("STATUS_ATUO_SAVE_TIMER"));
  // A second click on the same box turns auto-save off and stops its timer.
  click(w);
  EXPECT_FALSE(window_->auto_save_enabled());
  EXPECT_FALSE(window_->timer_running(kAutoSaveTimer));
}

TEST_F(MainWindowRoutingTest, FocusOnADelayEditShowsOnlyThatChannelsDelaySlider) {
  window_->send_notification(widget("edit_ch_delay_3"), QStringLiteral("setfocus"));
  for (int ch = 0; ch < 10; ++ch) {
    // Focus on a delay edit shows only that row's slider and makes its channel current; focus on
    // an edit outside the delay rows, here hp_freq, hides all ten.
    EXPECT_EQ(window_->control(QStringLiteral("slider_ch_delay_%d"), ch).visible(), ch == 3) << ch;
  }
  EXPECT_EQ(window_->current_channel(), 3);
  window_->send_notification(widget("hp_freq"), QStringLiteral("setfocus"));
  for (int ch = 0; ch < 10; ++ch) EXPECT_FALSE(window_->control(QStringLiteral("slider_ch_delay_%d"), ch).visible());
}

TEST_F(MainWindowRoutingTest, LeftRightAndReturnMoveTheFocusAlongTheEdits) {
  struct Step {
    const char* from;
    const char* event;
    const char* to;
  };
  // Channel 0 is current: 21 bands.
  const Step steps[] = {
      {"edit_ch_delay_9", "valuechangedright", "hp_freq"},
      {"edit_ch_volume_0", "valuechangedleft", "eq_gain_20"},
      {"edit_main_volume", "valuechangedright", "eq_freq_0"},
      {"eq_freq_0", "valuechangedleft", "edit_main_volume"},
      {"eq_freq_4", "return", "eq_q_4"},
      {"eq_q_4", "return", "eq_gain_4"},
      {"eq_gain_4", "return", "eq_freq_5"},
      {"eq_gain_20", "return", "eq_freq_0"},
  };
  // Each step sends its event to its own source edit, so the steps do not depend on each other.
  // Return walks freq, q, gain and on to the next band's freq; from eq_gain_20, the last of 21
  // bands, it wraps to eq_freq_0.
  for (const Step& s : steps) {
    window_->send_notification(widget(s.from), QLatin1String(s.event));
    EXPECT_EQ(window_->focusWidget(), widget(s.to)) << s.from << " " << s.event;
  }
}

TEST_F(MainWindowRoutingTest, MenuItemsReachTheirOperations) {
  const RouteCase items[] = {
      {"output_menu_front_left_high_freq", "SetOutputValue"},
      {"output_item_empty", "SetOutputValue"},
      {"link_group_3", "synchronize group"},
      {"delay_link_group_2", "delay link group"},
      {"option_item_firmware_upgrade", "firmware upgrade window"},
      {"option_item_reset_default", "ResetMcuFactoryDefault"},
      {"option_item_preference", "preferences dialog"},
      {"scene_item_load_scene", "LoadSenceConfigFromDSP"},
      {"scene_item_saveas_scene", "SaveSenceConfigToDSP"},
      {"scene_item_delete_scene", "DeleteDSPSenceConfig"},
      {"scene_item_load_file", "scene file load"},
      {"scene_item_save_file", "scene file save"},
      {"scene_item_load_whole", "whole-configuration file load"},
      {"scene_item_save_whole", "whole-configuration file save"},
      {"advance_item_autocal", "automatic calibration dialog"},
      {"advance_item_mixer", "input mixer dialog"},
      {"advance_item_noise_threshold", "noise threshold dialog"},
      {"advance_item_compressors_on", "compressor dialog"},
      {"advance_item_eq_fit", "EQ fit dialog"},
      {"option_item_language_ru", "language change"},
  };
  // The four file items open a file dialog: each is cancelled.
  for (int i = 0; i < 4; ++i) ui::FileDialog::set_next_file(QString());
  // Each item name goes into a MenuItemRecord posted as WM_MENU_ITEM; the record is moved into the
  // message. Because the message is posted rather than sent, settle() runs before last_operation
  // is read.
  for (const RouteCase& c : items) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(c.control);
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    settle();
    EXPECT_EQ(window_->last_operation().toStdString(), c.operation) << c.control;
  }
}

TEST_F(MainWindowRoutingTest, ItemsOfTheRealMenusReachTheWindow) {
  const struct {
    const char* file;
    const char* item;
    const char* operation;
  } cases[] = {
      {"xml/scene_menu.xml", "scene_item_load_file", "scene file load"},
      {"xml/advance_menu.xml", "advance_item_mixer", "input mixer dialog"},
      {"xml/output_menu.xml", "output_menu_subwoof_left", "SetOutputValue"},
      {"xml/link_group_menu.xml", "link_group_2", "synchronize group"},
      {"xml/delay_link_group_menu.xml", "delay_link_group_1", "delay link group"},
  };
  ui::FileDialog::set_next_file(QString());  // the scene file item's dialog, cancelled
  for (const auto& c : cases) {
    // The menus are built from their real files, so this checks that the items exist there and
    // reach the window, not just hand-built records.
    ui::Menu menu(window_.get(), QLatin1String(c.file));
    ASSERT_TRUE(menu.loaded()) << c.file;
    // trigger returns false when the file has no such item, and the ASSERT stops the test there.
    ASSERT_TRUE(menu.trigger(QLatin1String(c.item))) << c.item;
    settle();
    EXPECT_EQ(window_->last_operation().toStdString(), c.operation) << c.item;
  }
}

TEST_F(MainWindowRoutingTest, PostedMessagesReachTheirOperations) {
  const struct {
    uint32_t id;
    const char* operation;
  } cases[] = {
      {WM_READ_DSP_VALUE, "ReadDspValueCallback"},
      {WM_READ_MCU_VALUE, "ReadMcuValueCallback"},
      {WM_READ_SCENE_VALUE, "ReadSenceValueCallback"},
      {WM_READ_KTV_VALUE, "ReadKtvValueCallback"},
      {WM_DEVICE_STATUS_ABNORMAL, "device status abnormal"},
      {WM_DEVICE_REBOOT, "device reboot"},
      {WM_CONNECT_FAIL, "connect fail"},
      {WM_CONNECT_DONE, "FinishConnect"},
      {WM_DISCONNECT, "Disconnect"},
      {WM_FORCE_UPDATE, "forced firmware upgrade"},
      {WM_DSP_FW_NEWER, "firmware newer notice"},
      {WM_SHOW_LOADING, "show loading window"},
      {WM_CLOSE_LOADING, "close loading window"},
      {WM_PUSH_INCOMPLETE, "push not taken: re-read"},
      {WM_QUEUED_NOT_TAKEN, "edits not taken: named, re-read"},
  };
  for (const auto& c : cases) {
    // Each message gets a fresh answer of 1, so any message box its handler raises is answered.
    ui::MessageBox::set_next_answer(1);
    // Only the message id matters here; wparam and lparam are zero.
    window_->post_to_self(PostedMessage{WindowSlot::Main, c.id, 0, int64_t{0}});
    settle();
    EXPECT_EQ(window_->last_operation().toStdString(), c.operation) << c.id;
  }
}

TEST_F(MainWindowRoutingTest, NewerFirmwareNoticeNamesTheHandshakeVersions) {
  // The two handshake versions that the notice text is expected to contain.
  window_->manager().LiveProfile().masterVersion = 1;
  window_->manager().LiveProfile().slaveVersion = 29;
  ui::MessageBox::set_next_answer(1);
  window_->post_to_self(PostedMessage{WindowSlot::Main, WM_DSP_FW_NEWER, 0, int64_t{0}});
  settle();
  const auto shown = ui::MessageBox::last_shown();
  ASSERT_TRUE(shown.has_value());
  const QString text = ui::TextManager::instance().translate(QStringLiteral("${dsp_fw_new_tips}"));
  ASSERT_TRUE(text.contains(QLatin1String("%d")));
  // The first "%d" of the tip text becomes 1 and every later one 29, so a text with two markers
  // expects 1 in the first and 29 in the second.
  EXPECT_EQ(shown->text, QString(text)
                             .replace(text.indexOf(QLatin1String("%d")), 2, QStringLiteral("1"))
                             .replace(QLatin1String("%d"), QStringLiteral("29")));
}

TEST_F(MainWindowRoutingTest, FailureMessagesShowTheirNotices) {
  const struct {
    uint32_t id;
    uint64_t wparam;
    int64_t lparam;
    const char* key;
  } cases[] = {
      {WM_CONNECT_FAIL, 0, 0, "device_connect_fail"},
      {WM_DEVICE_REBOOT, 0, 0, "device_reboot"},
      {WM_DEVICE_STATUS_ABNORMAL, 0, 0, "device_status_unnormal"},
  };
  for (const auto& c : cases) {
    ui::MessageBox::set_next_answer(1);
    // The notice must show the translated text of its key under the translated tips title.
    window_->post_to_self(PostedMessage{WindowSlot::Main, c.id, c.wparam, c.lparam});
    settle();
    const auto shown = ui::MessageBox::last_shown();
    ASSERT_TRUE(shown.has_value()) << c.key;
    EXPECT_EQ(shown->text, ui::TextManager::instance().translate(QStringLiteral("${%1}").arg(QLatin1String(c.key))));
    EXPECT_EQ(shown->title, ui::TextManager::instance().translate(QStringLiteral("${tips}")));
  }
}

}  // namespace
}  // namespace rm::app::test

namespace rm::app::test {
namespace {

class MainWindowTimerTest : public AppTest {};

TEST_F(MainWindowTimerTest, MainVolumePollStopsAfterTenPolls) {
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  // Starts the main-volume poll with ten polls to go.
  window.start_main_volume_poll();
  for (int poll = 1; poll <= 10; ++poll) {
    ASSERT_TRUE(window.fire_timer(kMainVolumeTimer)) << poll;
    // Each fire takes one poll: after the fourth, 6 are left.
    EXPECT_EQ(window.main_volume_polls_left(), 10 - poll);
  }
  // The eleventh fire still succeeds but leaves the timer stopped.
  EXPECT_TRUE(window.fire_timer(kMainVolumeTimer));
  EXPECT_FALSE(window.timer_running(kMainVolumeTimer));
}

class AboutDialogTest : public AppTest {};

TEST_F(AboutDialogTest, ShowsTheVersionsAndHidesTheCompany) {
  write_lan("0");
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  QStringList seen;
  // The hook reads the three version lines in this order while the about window is up, checks that
  // the company title is hidden and a close button exists, and closes it with 1; it stays set for
  // the second opening below.
  ui::Window::set_modal_hook([&seen](ui::Window& about) {
    for (const char* name : {"fw_version", "soft_version", "inner_fw_version"}) {
      seen << about.control(QLatin1String(name)).text();
    }
    EXPECT_FALSE(about.control(QStringLiteral("company_title")).visible());
    EXPECT_TRUE(about.control(QStringLiteral("closebtn")).exists());
    return 1;
  });
  auto record = std::make_unique<ui::MenuItemRecord>();
  record->name = QStringLiteral("option_item_about");
  window.post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
  settle();
  auto& texts = ui::TextManager::instance();
  ASSERT_EQ(seen.size(), 3);
  // With no amplifier, the model line is just the model name and a trailing space, with no
  // version.
  EXPECT_EQ(seen[0], QStringLiteral("RM-2260QPRO "));
  EXPECT_EQ(seen[1], texts.text(QStringLiteral("soft_version")) + QStringLiteral(" v6.8.12"));
  EXPECT_EQ(seen[2], texts.text(QStringLiteral("inner_fw_version")) + QStringLiteral(" v1.28"));

  // With an amplifier connected its firmware version follows the model name.
  window.manager().LiveProfile().model = 94;
  // masterVersion 1 and slaveVersion 28 are expected to appear as v1.28.
  window.manager().LiveProfile().masterVersion = 1;
  window.manager().LiveProfile().slaveVersion = 28;
  // Cleared so the second opening's three lines are checked on their own.
  seen.clear();
  auto again = std::make_unique<ui::MenuItemRecord>();
  again->name = QStringLiteral("option_item_about");
  window.post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(again)});
  settle();
  ASSERT_EQ(seen.size(), 3);
  // With a model set, the model line adds the version label and the master and slave versions
  // joined by a dot.
  EXPECT_EQ(seen[0], QStringLiteral("RM-2260QPRO ") + texts.text(QStringLiteral("version")) + QStringLiteral(" v1.28"));
}

}  // namespace
}  // namespace rm::app::test
