/*
 * Finds the profile a kept history stands at and checks it against the amplifier, wording any
 * mismatch with ListSettingChanges and DescribeChanges. MoveLiveTo then sends only the differences
 * and takes on the target's settings.
 */
#include "model/history/history_resume.h"

#include <algorithm>

#include "model/history/setting_changes.h"
#include "model/sync/profile_delta.h"

namespace rm {

const SceneProfile* HistoryState(const std::vector<HistoryStep>& steps, size_t position) {
  if (steps.empty()) return nullptr;
  if (position == 0) return &steps.front().before;
  // A position past the end is clamped to the last step: with three steps, position 5 reads
  // steps[2].after.
  return &steps[std::min(position, steps.size()) - 1].after;
}

HistoryMatch MatchHistory(const std::vector<HistoryStep>& steps, size_t position, const SceneProfile& amplifier) {
  const SceneProfile* left = HistoryState(steps, position);
  if (left == nullptr) return {false, "the history holds no steps"};
  if (!AmplifierSettingsDiffer(*left, amplifier)) return {true, {}};
  return {false, "the amplifier no longer holds what the history left: " +
                     DescribeChanges(ListSettingChanges(*left, amplifier))};
}

int MoveLiveTo(DeviceLink& link, SceneProfile& live, const SceneProfile& target) {
  const SceneProfile goal = target;  // target may be a step the caller's history changes next
  const int sent = PushProfileDifferences(link, live, goal);
  // The connection's facts are read from live after the push, so that they can be put back once
  // the assignment below has overwritten them.
  const SceneProfile facts = live;
  live = goal;
  live.model = facts.model;
  live.masterVersion = facts.masterVersion;
  live.slaveVersion = facts.slaveVersion;
  live.flashVersion = facts.flashVersion;
  return sent;
}

}  // namespace rm
