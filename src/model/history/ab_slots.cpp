/*
 * Holds two optional copies of the profile and notes which one plays. Store copies the live
 * profile and marks that slot as playing. SwapTo writes live back into the playing slot and lets
 * `hold` adjust the other one. It then queues only the differences and replaces live with that
 * slot.
 */
#include "model/history/ab_slots.h"

#include "base/log.h"
#include "model/sync/profile_delta.h"

namespace rm {

void AbSlots::Store(AbSlot s, const SceneProfile& live) {
  if (s == AbSlot::kNone) return;
  slot(s) = live;
  playing_ = s;
}

bool AbSlots::Has(AbSlot s) const { return s != AbSlot::kNone && slot(s).has_value(); }

int AbSlots::Differences() const {
  if (!a_ || !b_) return -1;
  return CountProfileDifferences(*a_, *b_);
}

AbSlots::Swap AbSlots::SwapTo(DeviceLink& link, SceneProfile& live, const std::function<void(SceneProfile&)>& hold) {
  if (!a_ || !b_) return {};
  // With nothing played yet, live counts as A, so the first swap overwrites A with live and moves
  // to B.
  const AbSlot from = playing_ == AbSlot::kB ? AbSlot::kB : AbSlot::kA;
  const AbSlot to = from == AbSlot::kA ? AbSlot::kB : AbSlot::kA;
  slot(from) = live;
  if (hold) hold(*slot(to));
  const SceneProfile& target = *slot(to);
  Swap swap;
  swap.commands = PushProfileDifferences(link, live, target);
  // Window-only state (names, shown curves, focus) stays as it is; the tune is the slot's.
  live = target;
  playing_ = to;
  swap.done = true;
  swap.now_playing = to;
  logf("A/B: %c playing, %d commands\n", to == AbSlot::kA ? 'A' : 'B', swap.commands);
  return swap;
}

}  // namespace rm
