// The state button steps through its states on every click; checked mirrors "state is not 0".
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/controls/s_button.h"

namespace rm::ui {
namespace {

// The state count, then the state expected after each successive click.
struct ClickCase {
  int state_count;
  std::vector<int> states_after_clicks;
};

TEST(SButton, ClicksCycleThroughTheStates) {
  // With a count of 1 the first click still reaches state 1 and the next wraps to 0.
  const ClickCase cases[] = {{2, {1, 0, 1}}, {3, {1, 2, 0, 1}}, {1, {1, 0}}};
  for (const ClickCase& c : cases) {
    CSButtonUI b;
    b.setStateCount(c.state_count);
    // The spy checks that each click emits exactly one stateChanged, including the wrap back to 0.
    QSignalSpy spy(&b, &CSButtonUI::stateChanged);
    for (std::size_t i = 0; i < c.states_after_clicks.size(); ++i) {
      b.click();
      EXPECT_EQ(b.state(), c.states_after_clicks[i]) << "count " << c.state_count << " click " << i;
      EXPECT_EQ(b.isChecked(), b.state() != 0);
    }
    EXPECT_EQ(spy.count(), static_cast<int>(c.states_after_clicks.size()));
  }
}

struct SetCase {
  int count;
  int requested;
  int state;
};

TEST(SButton, SetStateClampsIntoTheRange) {
  // A request above the range is clamped to count-1 and a negative one to 0; e.g. count 4 with
  // request 9 gives 3.
  const SetCase cases[] = {{2, 1, 1}, {2, 5, 1}, {2, -3, 0}, {4, 3, 3}, {4, 9, 3}};
  for (const SetCase& c : cases) {
    CSButtonUI b;
    b.setStateCount(c.count);
    b.setState(c.requested);
    EXPECT_EQ(b.state(), c.state) << c.count << "/" << c.requested;
    // The Qt property "state" reads back the same clamped value.
    EXPECT_EQ(b.property("state").toInt(), c.state);
  }
}

TEST(SButton, CheckedFromOutsideSelectsStateOneOrZero) {
  CSButtonUI b;
  b.setStateCount(3);
  // Checking from state 0 selects state 1; checking a button already at 2 keeps 2, and unchecking
  // resets it to 0.
  b.setChecked(true);
  EXPECT_EQ(b.state(), 1);
  b.setState(2);
  b.setChecked(true);
  EXPECT_EQ(b.state(), 2) << "already checked: state kept";
  b.setChecked(false);
  EXPECT_EQ(b.state(), 0);
  b.setStateCount(2);
  b.setState(1);
  // Raising the state count leaves the current state as it was.
  b.setStateCount(5);
  EXPECT_EQ(b.state(), 1);
}

}  // namespace
}  // namespace rm::ui
