#include "clock.h"

#include <chrono>
#include <thread>

namespace rm {

bool Clock::wait_until(const std::function<bool()>& pred, int64_t deadline_ms, int64_t slice_ms) {
  // A slice below 1 ms would never move a manual clock and would spin on a real one.
  if (slice_ms < 1) slice_ms = 1;
  for (;;) {
    if (pred()) return true;
    const int64_t left = deadline_ms - now_ms();
    if (left <= 0) return pred();
    sleep_ms(left < slice_ms ? left : slice_ms);
  }
}

int64_t SteadyClock::now_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleep_ms(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ManualClock::sleep_ms(int64_t ms) {
  if (ms > 0) now_ += ms;
  // A short real pause keeps a spinning waiter from starving the thread it waits for.
  std::this_thread::sleep_for(std::chrono::microseconds(50));
}

Clock& steady_clock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace rm
