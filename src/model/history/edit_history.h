#pragma once
// The user's edits as steps that can be undone and redone. A step keeps the live profile before and
// after the edit; undo sends only what differs between the two (PushProfileDifferences), so it goes
// out as the edit operations send it. A drag is one step: changes from the same control that follow
// each other within a short time are merged until the control is released.
//
// Before a step is undone or redone the live profile must still be what that step left. When it
// is not, the amplifier changed meanwhile (a report, another program, a read-back that differed):
// the history does not replay over it, notes the change and stops there.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/profile/scene_profile.h"

namespace rm {

struct HistoryStep {
  std::string label;  // "output 3 band 5 gain -3.0 → -6.0 dB"
  SceneProfile before;
  SceneProfile after;
  std::string source;  // the control or operation that made it, for merging
  int64_t last_change_ms = 0;
  bool closed = false;  // released: no further change merges into it
};

class EditHistory {
 public:
  static constexpr size_t kLimit = 500;
  static constexpr int64_t kMergeWindowMs = 1500;

  // A user's action ended with the live profile `after`; it began at `before`. Records a step
  // (or extends the open one from the same source); drops the redo steps. False when nothing the
  // amplifier keeps changed.
  bool Record(const SceneProfile& before, const SceneProfile& after, std::string_view source, int64_t now_ms,
              std::string label = {});
  // The control `source` was released: the step it was extending is complete. A release of
  // another control (a focus change in between) leaves a drag's step open.
  void Close(std::string_view source);

  enum class Outcome { kDone, kNothing, kAmplifierChanged };
  struct Move {
    Outcome outcome = Outcome::kNothing;
    // On kDone, the profile to go to (and what the amplifier is sent towards).
    const SceneProfile* target = nullptr;
    std::string label;
  };
  // One step back or forward from `live`. kAmplifierChanged when live is not what that step left
  // (or expects): the history then stops at this point and says so in note().
  Move Undo(const SceneProfile& live);
  Move Redo(const SceneProfile& live);

  // Several steps at once, to `position` (the number of steps applied afterwards; clamped to what
  // can be reached), one Undo or Redo after the other from `live`. The walk stops where one of them
  // does, so the amplifier is then sent only as far as the history could safely go.
  struct Walk {
    Outcome outcome = Outcome::kNothing;  // kDone: reached; kAmplifierChanged: stopped (see note())
    SceneProfile target;                  // where the amplifier is to go: live when no step was taken
    std::vector<std::string> labels;      // the steps taken, in order
  };
  Walk WalkTo(const SceneProfile& live, size_t position);

  bool CanUndo() const { return position_ > floor_; }
  bool CanRedo() const { return position_ < steps_.size(); }
  std::string UndoLabel() const;
  std::string RedoLabel() const;
  // Every step, oldest first, and how many of them are applied.
  const std::vector<HistoryStep>& Steps() const { return steps_; }
  size_t Position() const { return position_; }
  // Steps at or below this position cannot be undone (dropped past the limit, or cut off by a
  // change from the amplifier).
  size_t Floor() const { return floor_; }
  const std::string& note() const { return note_; }

  // The tune last saved to a scene on the amplifier or to a file, or loaded from a file: what the
  // unsaved mark compares with. It is kept with the history, so that the window and the client
  // agree on it; none when no program has set it for this history.
  void MarkSaved(const SceneProfile& saved) { saved_ = saved; }
  const std::optional<SceneProfile>& Saved() const { return saved_; }
  // Whether `live` differs from the saved tune in what the amplifier keeps (false without one).
  bool Unsaved(const SceneProfile& live) const;

  // Replaces the whole history (a history read back from disk), the saved tune included.
  void Restore(std::vector<HistoryStep> steps, size_t position, std::optional<SceneProfile> saved = std::nullopt);
  // Forgets every step and the saved tune.
  void Clear();

 private:
  std::vector<HistoryStep> steps_;
  size_t position_ = 0;
  size_t floor_ = 0;
  std::string note_;
  std::optional<SceneProfile> saved_;
};

}  // namespace rm
