/*
 * Two ways to wait for the send queue to drain: a blocking loop that sleeps between looks, and a
 * counter advanced once per timer tick.
 */
#include "model/edit/queue_wait.h"

#include "base/clock.h"
#include "link/link_core.h"

namespace rm {

QueueIdleWatch::State QueueIdleWatch::Tick(bool idle) {
  // Idle wins even after the looks are spent.
  if (idle) return State::kIdle;
  if (left_ <= 0) return State::kGaveUp;
  --left_;
  // The last look reports giving up: with maxSteps 2, the first busy tick waits and the second
  // gives up.
  return left_ == 0 ? State::kGaveUp : State::kWaiting;
}

bool WaitForIdleQueue(const std::function<bool()>& idle, Clock& clock, int maxSteps) {
  for (int step = 0; step < maxSteps; ++step) {
    if (idle()) return true;
    clock.sleep_ms(kQueueWaitStepMs);
  }
  // One final look after the last sleep.
  return idle();
}

bool WaitForIdleQueue(const LinkCore& link, Clock& clock, int maxSteps) {
  return WaitForIdleQueue([&link] { return link.idle(); }, clock, maxSteps);
}

}  // namespace rm
