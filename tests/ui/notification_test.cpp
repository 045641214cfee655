// User input on the controls of a layout reaches the window's one handler with the right names.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "test_support.h"
#include "ui/notifications.h"

namespace rm::ui {
namespace {

using test::layout_path;
using test::RecordingWindow;

// One input case: act performs a real user action on the shown window, and sender and event name
// the notification that must appear.
struct InputCase {
  const char* what;
  std::function<void(RecordingWindow&)> act;
  const char* sender;
  const char* event;
};

class Notifications : public ::testing::TestWithParam<InputCase> {};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

// Activating the window first lets setFocus take effect. Processing events then delivers the
// focus-in and focus-out before the next key or check.
void focus(QWidget* w) {
  w->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
}

// Each row pairs a user action with the notification it must produce. The up and down buttons
// beside the edit report under the edit's own name, not their own.
const InputCase kCases[] = {
    {"button click", [](RecordingWindow& w) { QTest::mouseClick(w.find("btnConnect"), Qt::LeftButton); }, "btnConnect",
     "click"},
    // The click lands on the indicator, wherever the style draws it.
    {"check box toggle", [](RecordingWindow& w) { static_cast<QAbstractButton*>(w.find("main_mute"))->click(); },
     "main_mute", "selectchanged"},
    {"slider key step",
     [](RecordingWindow& w) {
       focus(w.find("slider_main_volume"));
       QTest::keyClick(w.find("slider_main_volume"), Qt::Key_Right);
     },
     "slider_main_volume", "valuechanged"},
    {"slider drag",
     [](RecordingWindow& w) {
       auto* s = static_cast<QSlider*>(w.find("slider_main_volume"));
       // While the slider is held down, a position change is reported as movevaluechanged.
       s->setSliderDown(true);
       s->setSliderPosition(40);
     },
     "slider_main_volume", "movevaluechanged"},
    {"slider release",
     [](RecordingWindow& w) {
       auto* s = static_cast<QSlider*>(w.find("slider_main_volume"));
       s->setSliderDown(true);
       s->setSliderPosition(40);
       // Letting go of the slider ends the drag with a plain valuechanged.
       s->setSliderDown(false);
     },
     "slider_main_volume", "valuechanged"},
    {"return in edit",
     [](RecordingWindow& w) {
       focus(w.find("edit_main_volume"));
       QTest::keyClick(w.find("edit_main_volume"), Qt::Key_Return);
     },
     "edit_main_volume", "return"},
    {"focus into edit", [](RecordingWindow& w) { focus(w.find("edit_main_volume")); }, "edit_main_volume", "setfocus"},
    {"focus leaves edit",
     [](RecordingWindow& w) {
       focus(w.find("edit_main_volume"));
       // Moving focus on to the slider makes the edit report killfocus.
       focus(w.find("slider_main_volume"));
     },
     "edit_main_volume", "killfocus"},
    {"up key in edit",
     [](RecordingWindow& w) {
       focus(w.find("edit_main_volume"));
       QTest::keyClick(w.find("edit_main_volume"), Qt::Key_Up);
     },
     "edit_main_volume", "valuechangedup"},
    {"down key in edit",
     [](RecordingWindow& w) {
       focus(w.find("edit_main_volume"));
       QTest::keyClick(w.find("edit_main_volume"), Qt::Key_Down);
     },
     "edit_main_volume", "valuechangeddown"},
    {"left key at start of edit",
     [](RecordingWindow& w) {
       auto* e = static_cast<QLineEdit*>(w.find("edit_main_volume"));
       e->setText("12");
       focus(e);
       // Left only reports when the cursor is already at position 0. The test further down shows
       // that a cursor in the middle moves without reporting.
       e->setCursorPosition(0);
       QTest::keyClick(e, Qt::Key_Left);
     },
     "edit_main_volume", "valuechangedleft"},
    {"right key at end of edit",
     [](RecordingWindow& w) {
       auto* e = static_cast<QLineEdit*>(w.find("edit_main_volume"));
       e->setText("12");
       focus(e);
       // Position 2 is the end of "12", so Right has nowhere to go and reports valuechangedright.
       e->setCursorPosition(2);
       QTest::keyClick(e, Qt::Key_Right);
     },
     "edit_main_volume", "valuechangedright"},
    {"up button beside edit",
     [](RecordingWindow& w) { QTest::mouseClick(w.find("edit_main_volume_up"), Qt::LeftButton); }, "edit_main_volume",
     "valuechangedup"},
    {"down button beside edit",
     [](RecordingWindow& w) { QTest::mouseClick(w.find("edit_main_volume_down"), Qt::LeftButton); }, "edit_main_volume",
     "valuechangeddown"},
    {"combo choice",
     [](RecordingWindow& w) {
       auto* c = static_cast<QComboBox*>(w.find("comb_ch_unit"));
       focus(c);
       // Down on a focused combo selects the next entry, which reports itemselect.
       QTest::keyClick(c, Qt::Key_Down);
     },
     "comb_ch_unit", "itemselect"},
    {"custom control's own name", [](RecordingWindow& w) { notify_owner(w.find("equalizer"), "equalizer_eq"); },
     "equalizer", "equalizer_eq"},
    {"watched control resized",
     [](RecordingWindow& w) {
       // A resize only produces windowsize for a control registered with watch_size.
       w.watch_size("equalizer");
       w.find("equalizer")->resize(120, 40);
     },
     "equalizer", "windowsize"},
};

// The layout is loaded and shown, and the test waits for exposure so that focus and clicks work.
// Notifications from loading and showing are cleared, so only what the action sends is checked.
TEST_P(Notifications, ReachTheHandler) {
  const InputCase& c = GetParam();
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.notifications.clear();
  c.act(window);
  EXPECT_TRUE(window.saw(c.sender, c.event)) << c.what;
  // Everything sent on the way (focus changes included) is named in the list route tables are
  // checked against.
  for (const auto& seen : window.notifications) {
    // Failure messages name both the case and the event, so an unknown event is traced to the
    // input that sent it.
    EXPECT_TRUE(is_notification_name(seen.event.toStdString())) << c.what << ": " << seen.event.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Notifications, ::testing::ValuesIn(kCases), [](const auto& info) {
  // gtest test names may hold only letters, digits and underscores, so spaces and apostrophes
  // become underscores. For example, "custom control's own name" becomes
  // custom_control_s_own_name.
  std::string name = info.param.what;
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), '\'', '_');
  return name;
});

// Values set by the program, whether through the control wrappers or straight on the QSlider, must
// produce no notification at all.
TEST(NotificationDetails, ProgramChangesSendNothing) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  window.control("slider_main_volume").set_value(30);
  window.control("main_mute").set_selected(true);
  window.control("comb_ch_unit").set_current(1);
  static_cast<QSlider*>(window.find("slider_main_volume"))->setValue(10);
  EXPECT_TRUE(window.notifications.empty());
}

TEST(NotificationDetails, CursorInsideEditMovesWithoutLeaving) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  window.show();
  auto* edit = static_cast<QLineEdit*>(window.find("edit_main_volume"));
  edit->setText("123");
  focus(edit);
  edit->setCursorPosition(1);
  window.notifications.clear();
  // From position 1, Left moves to 0 and Right moves back to 1. Neither keypress starts at an end,
  // so no edge event is sent.
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Right);
  EXPECT_EQ(edit->cursorPosition(), 1);
  EXPECT_FALSE(window.saw("edit_main_volume", "valuechangedleft"));
  EXPECT_FALSE(window.saw("edit_main_volume", "valuechangedright"));
}

TEST(NotificationDetails, RowControlsCarryPatternAndIndex) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  // Four copies of the row layout are loaded into the "rows" container. A row control reports its
  // full name, the %d pattern from the layout, and its row number.
  ASSERT_TRUE(window.load_rows("rows", layout_path("test_row.ui"), 4));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  static_cast<QAbstractButton*>(window.find("option_ch_in3_2"))->click();
  ASSERT_FALSE(window.notifications.empty());
  const auto& seen = window.notifications.back();
  EXPECT_EQ(seen.name, "option_ch_in3_2");
  EXPECT_EQ(seen.pattern, "option_ch_in3_%d");
  EXPECT_EQ(seen.index, 2);
  EXPECT_EQ(seen.event, "selectchanged");
}

// A widget that no Window contains has no handler to reach, so notify_owner returns false.
TEST(NotificationDetails, NotifyOwnerOutsideAnyWindowFails) {
  QWidget loose;
  EXPECT_FALSE(notify_owner(&loose, "click"));
}

}  // namespace
}  // namespace rm::ui
