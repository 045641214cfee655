#pragma once
// A manual clock whose sleeps move time on, as ManualClock's do, until the test holds it: while held,
// time stands still, so a wait bounded by this clock lasts until the test lets go. A test can thus
// keep a thread inside one wait while it does something else, and let the program run freely before
// and after.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/clock.h"

namespace rm::test {

class PausableClock final : public Clock {
 public:
  explicit PausableClock(int64_t start_ms = 1'000'000) : now_(start_ms) {}

  int64_t now_ms() const override { return now_.load(); }

  void sleep_ms(int64_t ms) override {
    if (ms > 0 && !held_.load()) now_ += ms;
    // A short real pause keeps a spinning waiter from starving the thread it waits for.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

  void hold() { held_ = true; }
  void release() { held_ = false; }

 private:
  std::atomic<int64_t> now_;
  std::atomic<bool> held_{false};
};

}  // namespace rm::test
