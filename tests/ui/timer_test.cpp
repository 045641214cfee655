// Window timers with fixed ids.
#include <QTest>
#include <gtest/gtest.h>

#include "test_support.h"

namespace rm::ui {
namespace {

using test::RecordingWindow;

TEST(WindowTimers, StartKillAndFireByFixedId) {
  RecordingWindow window;
  // fire_timer returns false for an id that is not running. The 60 s interval keeps the timers
  // from firing by themselves, so only fire_timer calls reach on_timer and are recorded.
  for (int id : {4114, 7699, 12289}) {
    EXPECT_FALSE(window.fire_timer(id));
    window.start_timer(id, 60000);
    EXPECT_TRUE(window.timer_running(id));
  }
  EXPECT_TRUE(window.fire_timer(7699));
  EXPECT_TRUE(window.fire_timer(12289));
  EXPECT_EQ(window.timers, (std::vector<int>{7699, 12289}));
  window.kill_timer(7699);
  EXPECT_FALSE(window.timer_running(7699));
  EXPECT_FALSE(window.fire_timer(7699));
  EXPECT_TRUE(window.timer_running(4114));
  // kill_timer on an id that was never started does nothing.
  window.kill_timer(1);  // unknown ids are ignored
}

TEST(WindowTimers, RestartKeepsOneTimerPerId) {
  RecordingWindow window;
  window.start_timer(7699, 60000);
  // Starting the same id again replaces the 60 s timer with a 5 ms one, so it fires within the 2 s
  // wait. After kill_timer, no further fire may arrive during the next 30 ms.
  window.start_timer(7699, 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.timers.empty(); }, 2000));
  EXPECT_EQ(window.timers.front(), 7699);
  window.kill_timer(7699);
  const size_t fired = window.timers.size();
  QTest::qWait(30);
  EXPECT_EQ(window.timers.size(), fired);
}

}  // namespace
}  // namespace rm::ui
