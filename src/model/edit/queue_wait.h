#pragma once
// The long output operations (bridge copy, output reset) queue many commands; the loading window
// stays up until the link has sent them all, looking every 100 ms, for a bounded number of looks.
#include <functional>

namespace rm {

class Clock;
class LinkCore;

inline constexpr int kQueueWaitStepMs = 100;
inline constexpr int kResetQueueWaitSteps = 600;   // output reset: at most 60 s
inline constexpr int kBridgeQueueWaitSteps = 100;  // bridge copy: at most 10 s

// The same wait driven by a 100 ms timer on the UI thread, so the window keeps painting the loading
// window: each tick looks once, and the watch ends when the queue is idle or the looks are spent.
class QueueIdleWatch {
 public:
  enum class State { kWaiting, kIdle, kGaveUp };
  explicit QueueIdleWatch(int maxSteps) : left_(maxSteps) {}
  State Tick(bool idle);

 private:
  int left_;
};

// True as soon as idle() holds; false when it still does not after maxSteps steps of 100 ms.
bool WaitForIdleQueue(const std::function<bool()>& idle, Clock& clock, int maxSteps);
// The same for the link's send queue.
bool WaitForIdleQueue(const LinkCore& link, Clock& clock, int maxSteps);

}  // namespace rm
