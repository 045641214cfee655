// The edit history without an amplifier: steps, merging of a drag, labels, the limit, and the stop
// at a change the amplifier made meanwhile.
#include "model/history/edit_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/history/history_resume.h"
#include "model/history/profile_fields.h"
#include "model/history/setting_changes.h"
#include "model/sync/profile_delta.h"

namespace rm {
namespace {

// The profile is taken by value and a changed copy is returned, so chains of before and after
// states can be built without touching the earlier ones.
SceneProfile WithBandGain(SceneProfile p, int c, int b, float gain) {
  p.Band(c, b)->eqGain = gain;
  return p;
}

TEST(EditHistory, UndoAndRedoWalkTheStepsWithTheirLabels) {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 2, 4, -3.0f);
  const SceneProfile p2 = WithBandGain(p1, 2, 4, -6.0f);
  // Recording an edit whose before and after are equal is refused and adds no step.
  EXPECT_FALSE(h.Record(p0, p0, "band", 0));
  EXPECT_TRUE(h.Record(p0, p1, "band", 0));
  // Close ends the "band" step, so the next record from the same source starts a new step.
  h.Close("band");
  EXPECT_TRUE(h.Record(p1, p2, "band", 100));
  // Labels count outputs and bands from one, so output index 2, band 4 reads "output 3 band 5".
  // The undo label describes the newest applied step, and the redo label describes the step just
  // undone.
  EXPECT_EQ(h.UndoLabel(), "output 3 band 5 gain -3.0 → -6.0 dB");

  EditHistory::Move m = h.Undo(p2);
  ASSERT_EQ(m.outcome, EditHistory::Outcome::kDone);
  EXPECT_EQ(*m.target, p1);
  m = h.Undo(p1);
  EXPECT_EQ(*m.target, p0);
  EXPECT_FALSE(h.CanUndo());
  // Undo at the start returns kNothing.
  EXPECT_EQ(h.Undo(p0).outcome, EditHistory::Outcome::kNothing);
  EXPECT_EQ(h.RedoLabel(), "output 3 band 5 gain 0.0 → -3.0 dB");
  m = h.Redo(p0);
  EXPECT_EQ(*m.target, p1);
  // A new edit after an undo drops what could have been redone.
  const SceneProfile other = WithBandGain(p1, 0, 0, 2.0f);
  // After the redo the position is 1 of 2. A new record drops the redoable step and adds its own,
  // so the count stays at 2.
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
      // The moves come 1 ms apart from the same source, so all fifty merge into one step.
      h.Record(p, next, "curve", now += 1);
      p = next;
    }
    EXPECT_EQ(h.Steps().size(), 1u);
    // A Close naming a different control leaves the curve's drag open.
    if (c.released_between) h.Close(c.released_between);
    const SceneProfile next = WithBandGain(p, 0, 1, 4.0f);
    // The second event comes second_ms after the last move. A gap of 40 ms stays inside the merge
    // window, while kMergeWindowMs+41 falls outside it.
    h.Record(p, next, c.second_source, now + c.second_ms);
    EXPECT_EQ(h.Steps().size(), c.steps);
    // Merged, the single step undoes back to the default start. Split, the undo only goes back to
    // the end of the drag, p.
    EXPECT_EQ(*h.Undo(next).target, c.steps == 1 ? SceneProfile() : p);
  }
}

TEST(EditHistory, DragBackToItsStartLeavesNoStep) {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 0, 0, 1.0f);
  h.Record(p0, p1, "curve", 0);
  // A merged step that ends where it began is removed, leaving nothing to undo.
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
  // The profile passed to Undo differs from step b's after state by output 7's gain. The undo
  // stops with kAmplifierChanged, the note names the difference, and no earlier step can be undone
  // any more.
  const EditHistory::Move m = h.Undo(reported);
  EXPECT_EQ(m.outcome, EditHistory::Outcome::kAmplifierChanged);
  EXPECT_NE(h.note().find("output 7 gain 0.0 → -10.0 dB"), std::string::npos) << h.note();
  EXPECT_FALSE(h.CanUndo());
  // New edits from there on are undoable again, down to the change.
  const SceneProfile p3 = WithBandGain(reported, 3, 3, 1.0f);
  // A step recorded from the reported state undoes exactly back to it and then stops there.
  h.Record(reported, p3, "c", 20);
  EXPECT_EQ(*h.Undo(p3).target, reported);
  EXPECT_FALSE(h.CanUndo());
}

TEST(EditHistory, WalkGoesSeveralStepsAndStopsWhereTheAmplifierChanged) {
  // Four steps; between the second and the third the amplifier changed output 7's gain itself.
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 0, 1, -1.0f);
  const SceneProfile p2 = WithBandGain(p1, 0, 2, -2.0f);
  SceneProfile q2 = p2;
  q2.outputs.at(6)->gain = -10.0f;
  const SceneProfile q3 = WithBandGain(q2, 0, 3, -3.0f);
  const SceneProfile q4 = WithBandGain(q3, 0, 4, -4.0f);
  // made builds a fresh history for each case. Step c's before state is q2, not p2, so the
  // amplifier's own change sits between steps b and c.
  const auto made = [&] {
    EditHistory h;
    h.Record(p0, p1, "a", 0);
    h.Record(p1, p2, "b", 10);
    h.Record(q2, q3, "c", 20);
    h.Record(q3, q4, "d", 30);
    return h;
  };
  // The amplifier at each position, as the steps leave it walking back from the last.
  const SceneProfile* at[] = {&p0, &p1, &q2, &q3, &q4};
  struct Case {
    const char* name;
    size_t from;  // steps applied before the walk, the amplifier where they leave it
    size_t to;
    EditHistory::Outcome outcome;
    size_t reached;
    const SceneProfile* target;
    size_t steps_taken;
    const char* said;  // in the note, when stopped
  };
  const Case cases[] = {
      {"back two", 4, 2, EditHistory::Outcome::kDone, 2, &q2, 2, nullptr},
      {"back past the change stops at it", 4, 0, EditHistory::Outcome::kAmplifierChanged, 2, &q2, 2,
       "output 7 gain 0.0 → -10.0 dB"},
      {"forward past the change stops at it", 1, 4, EditHistory::Outcome::kAmplifierChanged, 2, &p2, 1,
       "output 7 gain -10.0 → 0.0 dB"},
      {"to where it is", 3, 3, EditHistory::Outcome::kNothing, 3, &q3, 0, nullptr},
      {"past the end is clamped", 2, 9, EditHistory::Outcome::kDone, 4, &q4, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditHistory h = made();
    // Step b's undo checks against what it left (p2), the rest against the walk back from q4.
    while (h.Position() > c.from) {
      const SceneProfile& live = h.Position() == 2 ? p2 : *at[h.Position()];
      ASSERT_EQ(h.Undo(live).outcome, EditHistory::Outcome::kDone);
    }
    // WalkTo takes the amplifier's current profile and a target position. It returns the outcome,
    // the profile it reaches and a label for each step taken.
    const EditHistory::Walk walk = h.WalkTo(*at[c.from], c.to);
    EXPECT_EQ(walk.outcome, c.outcome);
    EXPECT_EQ(h.Position(), c.reached);
    EXPECT_EQ(walk.labels.size(), c.steps_taken);
    EXPECT_FALSE(AmplifierSettingsDiffer(walk.target, *c.target));
    if (c.said) {
      EXPECT_NE(h.note().find(c.said), std::string::npos) << h.note();
      // Stopped for good: the same walk again takes no step.
      EXPECT_TRUE(h.WalkTo(walk.target, c.to).labels.empty());
    }
  }
  // Forward from a tune the amplifier changed meanwhile: nothing is replayed over it.
  EditHistory h = made();
  h.WalkTo(q4, 3);
  SceneProfile reported = q3;
  reported.outputs.at(8)->gain = -4.0f;
  // Output 9's gain differs from q3, step d's before state, so the walk replays nothing. The
  // target stays the reported profile and the redo step is dropped.
  const EditHistory::Walk stopped = h.WalkTo(reported, 4);
  EXPECT_EQ(stopped.outcome, EditHistory::Outcome::kAmplifierChanged);
  EXPECT_TRUE(stopped.labels.empty());
  EXPECT_FALSE(AmplifierSettingsDiffer(stopped.target, reported));
  EXPECT_FALSE(h.CanRedo());
}

TEST(EditHistory, UnsavedAgainstTheTuneLastSaved) {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 3, 3, 2.0f);
  // Unsaved compares with the profile given to MarkSaved. Before any mark it reports false.
  EXPECT_FALSE(h.Unsaved(p1));  // nothing known as saved: no mark
  h.MarkSaved(p0);
  EXPECT_FALSE(h.Unsaved(p0));
  EXPECT_TRUE(h.Unsaved(p1));
  SceneProfile versions = p0;
  versions.masterVersion = 9;  // a fact of the connection, not of the tune
  // A different masterVersion does not count as an unsaved change.
  EXPECT_FALSE(h.Unsaved(versions));
  // Clear also forgets the saved profile.
  h.Clear();
  EXPECT_FALSE(h.Saved().has_value());
}

TEST(EditHistory, OldestStepsDropPastTheLimit) {
  EditHistory h;
  SceneProfile p;
  for (size_t i = 0; i < EditHistory::kLimit + 20; ++i) {
    // Gains alternate between 1 and -1, so every record changes the profile. Each record has its
    // own label as source, so none merge. The history keeps the newest kLimit steps, and undo
    // takes exactly kLimit of them before CanUndo turns false.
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
  // One change is named in full. Two changes in one output are counted under that output. Changes
  // spread beyond one output are only counted.
  EXPECT_EQ(DescribeChanges(ListSettingChanges(a, b)), "output 3 gain 0.0 → -6.0 dB");
  b.outputs.at(2)->delay = 1.5f;
  EXPECT_EQ(DescribeChanges(ListSettingChanges(a, b)), "output 3: 2 settings");
  b.mainVolume = a.mainVolume + 3;
  EXPECT_EQ(DescribeChanges(ListSettingChanges(a, b)), "3 settings");
}

TEST(ProfileFields, EverySettingGoesOutAndComesBack) {
  SceneProfile p = WithBandGain(SceneProfile(), 3, 20, -7.5f);
  p.Band(9, 10)->type = kBandTypeAllpassCode;
  p.outputs.at(5)->compressorOn = 1;
  p.compressor.at(5)->threshold = -12.5f;
  p.inputMix.level.at(4)->set(7, 9, 33);
  p.mixMask.set(8, 9, 0x81);
  p.delayLinkGroup.set(2, 3);
  p.outputs.at(6)->eqSize = 4;  // bands past the count are not the profile's
  // Every field goes out as one double, in the order of ProfileFieldNames, and is read back into a
  // default profile. The values and the amplifier settings must come back equal, including the
  // band count of 4.
  const std::vector<double> values = ProfileFieldValues(p);
  ASSERT_EQ(values.size(), ProfileFieldNames().size());
  SceneProfile back;
  std::string error;
  ASSERT_TRUE(SetProfileFields(back, values, error)) << error;
  EXPECT_EQ(ProfileFieldValues(back), values);
  EXPECT_FALSE(AmplifierSettingsDiffer(back, p));
  EXPECT_EQ(back.BandCount(6), 4);
}

TEST(ProfileFields, ValueAFieldCannotHoldChangesNothing) {
  const std::vector<std::string>& names = ProfileFieldNames();
  const auto at = [&](const std::string& name) {
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  struct Case {
    const char* field;
    double value;
  };
  const Case cases[] = {
      {"output 1 band count", 22},  // more bands than output 1 has
      {"output 5 band count", -1},
      {"output 2 mute", -1},    // unsigned
      {"output 2 phase", 256},  // a byte
      {"source", 0.5},          // not whole
      {"output 1 band 1 gain", std::nan("")},
      {"output 1 band 1 q", 1e300},  // beyond a float
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_LT(at(c.field), names.size());
    // Each case writes one impossible value into the values of a default profile. p starts with a
    // 3 dB band gain, so a partial write would show up as that gain being lost. The error text has
    // to name the field.
    std::vector<double> values = ProfileFieldValues(SceneProfile());
    values[at(c.field)] = c.value;
    SceneProfile p = WithBandGain(SceneProfile(), 0, 0, 3.0f);
    const SceneProfile kept = p;
    std::string error;
    EXPECT_FALSE(SetProfileFields(p, values, error));
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_EQ(p, kept);
  }
}

TEST(HistoryResume, TakenUpOnlyWhereTheAmplifierStillIsWhereTheHistoryLeftIt) {
  const SceneProfile p0;
  const SceneProfile p1 = WithBandGain(p0, 2, 4, -3.0f);
  const SceneProfile p2 = WithBandGain(p1, 2, 4, -6.0f);
  EditHistory h;
  h.Record(p0, p1, "a", 0);
  h.Record(p1, p2, "b", 10000);
  SceneProfile changed = p2;
  changed.outputs.at(0)->mute = 1;
  struct Case {
    const char* name;
    size_t position;
    const SceneProfile& amplifier;
    bool matches;
  };
  const Case cases[] = {
      {"every step applied", 2, p2, true},
      {"one step undone", 1, p1, true},
      {"every step undone", 0, p0, true},
      {"undone on the disk, not on the amplifier", 1, p2, false},
      {"changed by another program", 2, changed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // MatchHistory accepts a position only when the amplifier equals what the steps leave there.
    // Position 1 with p2 fails. The reason is empty exactly when it matches, and for the changed
    // mute it names "output 1 mute off → on". An empty step list never matches.
    const HistoryMatch m = MatchHistory(h.Steps(), c.position, c.amplifier);
    EXPECT_EQ(m.matches, c.matches);
    EXPECT_EQ(m.reason.empty(), c.matches) << m.reason;
  }
  EXPECT_NE(MatchHistory(h.Steps(), 2, changed).reason.find("output 1 mute off → on"), std::string::npos);
  EXPECT_FALSE(MatchHistory({}, 0, p0).matches);
}

TEST(EditHistory, RestoredPastTheLimitKeepsItsPositionOnTheSameStep) {
  std::vector<HistoryStep> steps;
  SceneProfile p;
  for (size_t i = 0; i < EditHistory::kLimit + 10; ++i) {
    HistoryStep s;
    s.label = std::to_string(i);
    s.before = p;
    p = WithBandGain(p, 0, 0, static_cast<float>(i % 7));
    s.after = p;
    steps.push_back(s);
  }
  EditHistory h;
  // Restoring kLimit+10 steps drops the ten oldest, so the first step kept is labelled "10".
  // Position 505 moves down by those ten, so the newest applied step is still "504".
  h.Restore(steps, 505);  // step "504" is the last applied one
  EXPECT_EQ(h.Steps().size(), EditHistory::kLimit);
  EXPECT_EQ(h.Steps().front().label, "10");
  EXPECT_EQ(h.UndoLabel(), "504");
}

}  // namespace
}  // namespace rm
