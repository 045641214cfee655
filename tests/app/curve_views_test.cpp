// The view switch beside the curve and the summed response chosen in the time alignment dialog,
// driven through the main window's named controls.
#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "app_fixture.h"
#include "model/equalizer_manager.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/menu.h"

namespace rm::app::test {
namespace {

// Each test gets a fresh main window with no amplifier behind it. SetUp builds the window and
// TearDown destroys it, so no view or selection carries over from one test to the next.
class CurveViewsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window_ = std::make_unique<CMainWnd>(MainWindowOptions{}, no_amplifier());
    // If set_up fails, this assertion stops the test before any control is looked up.
    ASSERT_TRUE(window_->set_up());
  }
  void TearDown() override {
    // The window is destroyed before AppTest::TearDown runs, so it is already gone when the base
    // fixture clears its own state.
    window_.reset();
    AppTest::TearDown();
  }
  // qobject_cast gives null when "equalizer" is missing or is not a UIEqualizer, which is why the
  // first test asserts non-null before using it.
  ui::UIEqualizer* curve() { return qobject_cast<ui::UIEqualizer*>(window_->find(QStringLiteral("equalizer"))); }
  // Setting the selection is followed by a "selectchanged" notification for the button's widget,
  // and that notification is what the window's handler acts on.
  void pick(const char* button) {
    ui::Control b = window_->control(QLatin1String(button));
    b.set_selected(true);
    window_->send_notification(b.widget(), QStringLiteral("selectchanged"));
  }
  bool selected(const char* button) { return window_->control(QLatin1String(button)).selected(); }
  std::unique_ptr<CMainWnd> window_;
};

// The curve starts in magnitude view. The cases then visit phase, pick delay twice in a row to
// show that reselecting the current view keeps it, and end back on magnitude.
TEST_F(CurveViewsTest, TheSwitchShowsOneViewAtATime) {
  ASSERT_NE(curve(), nullptr);
  EXPECT_EQ(curve()->viewMode(), ui::UIEqualizer::kMagnitudeView);
  EXPECT_TRUE(selected("btn_view_mag"));
  const struct {
    const char* button;
    int mode;
  } cases[] = {{"btn_view_phase", ui::UIEqualizer::kPhaseView},
               {"btn_view_delay", ui::UIEqualizer::kGroupDelayView},
               {"btn_view_delay", ui::UIEqualizer::kGroupDelayView},
               {"btn_view_mag", ui::UIEqualizer::kMagnitudeView}};
  for (const auto& c : cases) {
    pick(c.button);
    EXPECT_EQ(curve()->viewMode(), c.mode) << c.button;
    // All three buttons are checked on every step, so exactly one reads selected; after
    // "btn_view_phase", mag and delay must both read false.
    EXPECT_EQ(selected("btn_view_mag"), c.mode == ui::UIEqualizer::kMagnitudeView) << c.button;
    EXPECT_EQ(selected("btn_view_phase"), c.mode == ui::UIEqualizer::kPhaseView) << c.button;
    EXPECT_EQ(selected("btn_view_delay"), c.mode == ui::UIEqualizer::kGroupDelayView) << c.button;
  }
  // A delay of the focused output reaches the group-delay view: 7 ms sets the axis to 10 ms.
  window_->manager().LiveProfile().outputs.at(window_->manager().Device().focusedOutput)->delay = 7.0f;
  pick("btn_view_delay");
  // The curve is painted once before its axis and lines are read.
  curve()->grab();
  EXPECT_EQ(curve()->viewAxis().top, 10.0);
  EXPECT_FALSE(curve()->viewLines(window_->manager().Device().focusedOutput).empty());
}

// The modal hook stands in for running the dialog. It records the dialog's name, ticks two sum
// boxes and returns 0.
TEST_F(CurveViewsTest, TheOutputsTickedInTheAlignmentDialogAreSummedOnTheCurve) {
  QString opened;
  ui::Window::set_modal_hook([&](ui::Window& dialog) {
    opened = dialog.objectName();
    // The box indices start at 0, so ticking 0 and 4 gives the label "CH1+CH5".
    for (const char* box : {"align_sum_0", "align_sum_4"}) {
      ui::Control sum = dialog.control(QLatin1String(box));
      sum.set_selected(true);
      dialog.send_notification(sum.widget(), QStringLiteral("selectchanged"));
    }
    return 0;
  });
  auto record = std::make_unique<ui::MenuItemRecord>();
  record->name = QStringLiteral("advance_item_time_align");
  // The menu item is queued as a message to the window, and settle() delivers it before the checks
  // below.
  window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
  settle();
  EXPECT_EQ(opened, QStringLiteral("TimeAlignWnd"));
  ASSERT_TRUE(curve()->sumShown());
  EXPECT_EQ(curve()->sumLabel(), QStringLiteral("\u03A3 CH1+CH5"));
  // unhandled_routes() lists operations that reached no handler, and the alignment dialog must not
  // appear in it.
  EXPECT_TRUE(window_->unhandled_routes().filter(QStringLiteral("time alignment dialog")).isEmpty());
}

}  // namespace
}  // namespace rm::app::test
