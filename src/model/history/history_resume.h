#pragma once
// Taking up a kept history on a new connection, and moving the amplifier along it. A history is
// only taken up when the amplifier still holds what its last applied step left: else its steps would
// be replayed over settings they never saw, so it is dropped and the reason given.
#include <cstddef>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "model/history/edit_history.h"
#include "model/profile/scene_profile.h"

namespace rm {

// The profile the history stands at: the "after" of the last applied step, or the "before" of the
// first when every step is undone; nullptr for no steps.
const SceneProfile* HistoryState(const std::vector<HistoryStep>& steps, size_t position);

struct HistoryMatch {
  bool matches = false;
  // When not: why, in the words of the history's labels ("the amplifier no longer holds what the
  // history left: output 3 band 5 gain -6.0 → -3.0 dB").
  std::string reason;
};
HistoryMatch MatchHistory(const std::vector<HistoryStep>& steps, size_t position, const SceneProfile& amplifier);

// Takes the amplifier from `live` to `target` by sending only what differs (as the edit operations
// send it), then makes `live` the target's tune; what the connection told the model (model,
// firmware and flash versions) stays. Returns the commands queued.
int MoveLiveTo(DeviceLink& link, SceneProfile& live, const SceneProfile& target);

}  // namespace rm
