/*
 * Each step holds full before and after copies of the profile; position_ counts the applied steps
 * and floor_ is the lowest position undo may reach. Record drops redo steps, then either merges
 * into an open top step from the same source within the merge window or closes it and appends a
 * new one, trimming past kLimit. Undo and Redo first check that live matches the step's edge and
 * stop with a note when it does not; WalkTo chains them.
 */
#include "model/history/edit_history.h"

#include <algorithm>
#include <utility>

#include "base/log.h"
#include "model/history/setting_changes.h"
#include "model/sync/profile_delta.h"

namespace rm {

namespace {

std::string Label(const SceneProfile& before, const SceneProfile& after) {
  return DescribeChanges(ListSettingChanges(before, after));
}

}  // namespace

bool EditHistory::Record(const SceneProfile& before, const SceneProfile& after, std::string_view source, int64_t now_ms,
                         std::string label) {
  if (!AmplifierSettingsDiffer(before, after)) return false;
  // Cuts off the redo steps, so steps_.size() equals position_ from here on.
  steps_.resize(position_);
  // Only a top step above the floor, one that can still be undone, takes merged changes.
  if (!steps_.empty() && position_ > floor_) {
    HistoryStep& top = steps_.back();
    // A control's deferred sends (a throttled slider) land between its events, so the step follows
    // its source and time rather than an unbroken chain of profiles.
    const bool merges = !top.closed && top.source == source && now_ms - top.last_change_ms <= kMergeWindowMs;
    if (merges) {
      top.after = after;
      top.last_change_ms = now_ms;
      top.label = label.empty() ? Label(top.before, top.after) : std::move(label);
      // A drag that came back to where it began leaves nothing to undo.
      if (!AmplifierSettingsDiffer(top.before, top.after)) {
        // The no-op step goes and the position follows, so it counts as neither undo nor redo.
        steps_.pop_back();
        position_ = steps_.size();
      }
      return true;
    }
  }
  // Closing the previous top step stops later changes merging into it once a newer step exists.
  if (!steps_.empty()) steps_.back().closed = true;
  HistoryStep step;
  step.label = label.empty() ? Label(before, after) : std::move(label);
  step.before = before;
  step.after = after;
  step.source = std::string(source);
  step.last_change_ms = now_ms;
  steps_.push_back(std::move(step));
  if (steps_.size() > kLimit) {
    const size_t drop = steps_.size() - kLimit;
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(drop));
    // The floor shifts down by the dropped count without going below 0; with floor 3 and one step
    // dropped it becomes 2.
    floor_ = floor_ > drop ? floor_ - drop : 0;
  }
  position_ = steps_.size();
  logf("history: %s\n", steps_.back().label.c_str());
  return true;
}

void EditHistory::Close(std::string_view source) {
  if (!steps_.empty() && steps_.back().source == source) steps_.back().closed = true;
}

EditHistory::Move EditHistory::Undo(const SceneProfile& live) {
  if (!CanUndo()) return {};
  HistoryStep& step = steps_[position_ - 1];
  // Undo needs live to equal what the step left; anything else means a change from outside.
  if (AmplifierSettingsDiffer(live, step.after)) {
    // Raising the floor to the current position blocks undo from here; redo is left as it is.
    floor_ = position_;
    note_ = "the amplifier changed since \"" + step.label + "\": " + Label(step.after, live) +
            "; earlier steps are not replayed over it";
    logf("history: %s\n", note_.c_str());
    return Move{Outcome::kAmplifierChanged, nullptr, note_};
  }
  step.closed = true;
  --position_;
  return Move{Outcome::kDone, &step.before, step.label};
}

EditHistory::Move EditHistory::Redo(const SceneProfile& live) {
  if (!CanRedo()) return {};
  HistoryStep& step = steps_[position_];
  if (AmplifierSettingsDiffer(live, step.before)) {
    // What follows was built on settings the amplifier no longer holds.
    steps_.resize(position_);
    note_ = "the amplifier changed since the last undo: " + Label(step.before, live) + "; redo steps dropped";
    logf("history: %s\n", note_.c_str());
    return Move{Outcome::kAmplifierChanged, nullptr, note_};
  }
  ++position_;
  return Move{Outcome::kDone, &step.after, step.label};
}

EditHistory::Walk EditHistory::WalkTo(const SceneProfile& live, size_t position) {
  Walk walk;
  walk.target = live;
  // The target is clamped to floor..size; with floor 2 a request for 0 walks to 2.
  position = std::clamp(position, floor_, steps_.size());
  while (position_ != position) {
    // Each move starts from the previous target, so every check sees the profile the walk has
    // reached; on failure the walk returns the last profile reached.
    const Move m = position < position_ ? Undo(walk.target) : Redo(walk.target);
    if (m.outcome != Outcome::kDone) {
      walk.outcome = m.outcome;
      return walk;
    }
    walk.target = *m.target;
    walk.labels.push_back(m.label);
    walk.outcome = Outcome::kDone;
  }
  return walk;
}

bool EditHistory::Unsaved(const SceneProfile& live) const {
  return saved_.has_value() && AmplifierSettingsDiffer(*saved_, live);
}

std::string EditHistory::UndoLabel() const { return CanUndo() ? steps_[position_ - 1].label : std::string(); }

std::string EditHistory::RedoLabel() const { return CanRedo() ? steps_[position_].label : std::string(); }

void EditHistory::Restore(std::vector<HistoryStep> steps, size_t position, std::optional<SceneProfile> saved) {
  steps_ = std::move(steps);
  saved_ = std::move(saved);
  position = std::min(position, steps_.size());
  if (steps_.size() > kLimit) {
    // The oldest steps go; the position keeps pointing at the same step.
    const size_t drop = steps_.size() - kLimit;
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(drop));
    // 510 steps at position 505 drop 10 and give position 495; a position inside the dropped part
    // becomes 0.
    position = position > drop ? position - drop : 0;
  }
  position_ = position;
  floor_ = 0;
  note_.clear();
  // Restored steps are all closed, so a new edit never merges into them.
  for (HistoryStep& s : steps_) s.closed = true;
}

void EditHistory::Clear() {
  steps_.clear();
  position_ = floor_ = 0;
  note_.clear();
  saved_.reset();
}

}  // namespace rm
