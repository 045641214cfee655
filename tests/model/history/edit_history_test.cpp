// The edit history without an amplifier: steps, merging of a drag, labels, the limit, and the stop
// at a change the amplifier made meanwhile.
#include "model/history/edit_history.h"

#include <gtest/gtest.h>

#include "model/history/setting_changes.h"

namespace rm {
namespace {

SceneProfile WithBandGain(SceneProfile p, int c, int b, float gain) {
  p.Band(c, b)->eqGain = gain;
  return p;
}

TEST(EditHistory, UndoAndRedoWalkTheStepsWithTheirLabels) {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 2, 4, -3.0f);
  const SceneProfile p2 = WithBandGain(p1, 2, 4, -6.0f);
  EXPECT_FALSE(h.Record(p0, p0, "band", 0));
  EXPECT_TRUE(h.Record(p0, p1, "band", 0));
  h.Close("band");
  EXPECT_TRUE(h.Record(p1, p2, "band", 100));
  EXPECT_EQ(h.UndoLabel(), "output 3 band 5 gain -3.0 → -6.0 dB");

  EditHistory::Move m = h.Undo(p2);
  ASSERT_EQ(m.outcome, EditHistory::Outcome::kDone);
  EXPECT_EQ(*m.target, p1);
  m = h.Undo(p1);
  EXPECT_EQ(*m.target, p0);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(h.Undo(p0).outcome, EditHistory::Outcome::kNothing);
  EXPECT_EQ(h.RedoLabel(), "output 3 band 5 gain 0.0 → -3.0 dB");
  m = h.Redo(p0);
  EXPECT_EQ(*m.target, p1);
  // A new edit after an undo drops what could have been redone.
  const SceneProfile other = WithBandGain(p1, 0, 0, 2.0f);
  h.Record(p1, other, "band", 5000);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Steps().size(), 2u);
}

TEST(EditHistory, DragIsOneStepUntilReleasedOrPaused) {
  struct Case {
    const char* name;
    const char* released_between;  // a control released between the drag's events, or none
    const char* second_source;
    int64_t second_ms;
    size_t steps;
  };
  const Case cases[] = {
      {"same control, moving", nullptr, "curve", 40, 1},
      {"released between", "curve", "curve", 40, 2},
      {"another control released between", "edit_box", "curve", 40, 1},
      {"another control", nullptr, "slider", 40, 2},
      {"paused past the merge window", nullptr, "curve", EditHistory::kMergeWindowMs + 41, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditHistory h;
    SceneProfile p;
    int64_t now = 0;
    // Fifty move events of one drag.
    for (int i = 1; i <= 50; ++i) {
      const SceneProfile next = WithBandGain(p, 0, 1, -0.1f * static_cast<float>(i));
      h.Record(p, next, "curve", now += 1);
      p = next;
    }
    EXPECT_EQ(h.Steps().size(), 1u);
    if (c.released_between) h.Close(c.released_between);
    const SceneProfile next = WithBandGain(p, 0, 1, 4.0f);
    h.Record(p, next, c.second_source, now + c.second_ms);
    EXPECT_EQ(h.Steps().size(), c.steps);
    EXPECT_EQ(*h.Undo(next).target, c.steps == 1 ? SceneProfile() : p);
  }
}

TEST(EditHistory, DragBackToItsStartLeavesNoStep) {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 0, 0, 1.0f);
  h.Record(p0, p1, "curve", 0);
  h.Record(p1, p0, "curve", 10);
  EXPECT_FALSE(h.CanUndo());
}

TEST(EditHistory, ChangeFromTheAmplifierStopsUndoThere) {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 1, 1, -2.0f);
  const SceneProfile p2 = WithBandGain(p1, 1, 2, -3.0f);
  h.Record(p0, p1, "a", 0);
  h.Record(p1, p2, "b", 10);
  SceneProfile reported = p2;
  reported.outputs.at(6)->gain = -10.0f;  // another program turned output 7 down
  const EditHistory::Move m = h.Undo(reported);
  EXPECT_EQ(m.outcome, EditHistory::Outcome::kAmplifierChanged);
  EXPECT_NE(h.note().find("output 7 gain 0.0 → -10.0 dB"), std::string::npos) << h.note();
  EXPECT_FALSE(h.CanUndo());
  // New edits from there on are undoable again, down to the change.
  const SceneProfile p3 = WithBandGain(reported, 3, 3, 1.0f);
  h.Record(reported, p3, "c", 20);
  EXPECT_EQ(*h.Undo(p3).target, reported);
  EXPECT_FALSE(h.CanUndo());
}

TEST(EditHistory, OldestStepsDropPastTheLimit) {
  EditHistory h;
  SceneProfile p;
  for (size_t i = 0; i < EditHistory::kLimit + 20; ++i) {
    const SceneProfile next = WithBandGain(p, 0, 0, (i % 2 == 0) ? 1.0f : -1.0f);
    h.Record(p, next, std::to_string(i), static_cast<int64_t>(i) * 10);
    p = next;
  }
  EXPECT_EQ(h.Steps().size(), EditHistory::kLimit);
  size_t undone = 0;
  while (h.CanUndo()) {
    const EditHistory::Move m = h.Undo(p);
    ASSERT_EQ(m.outcome, EditHistory::Outcome::kDone);
    p = *m.target;
    ++undone;
  }
  EXPECT_EQ(undone, EditHistory::kLimit);
}

TEST(SettingChanges, DescribeOneSeveralAndMany) {
  SceneProfile a;
  SceneProfile b = a;
  b.outputs.at(2)->gain = -6.0f;
  EXPECT_EQ(DescribeChanges(ListSettingChanges(a, b)), "output 3 gain 0.0 → -6.0 dB");
  b.outputs.at(2)->delay = 1.5f;
  EXPECT_EQ(DescribeChanges(ListSettingChanges(a, b)), "output 3: 2 settings");
  b.mainVolume = a.mainVolume + 3;
  EXPECT_EQ(DescribeChanges(ListSettingChanges(a, b)), "3 settings");
}

}  // namespace
}  // namespace rm
