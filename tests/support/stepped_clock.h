#pragma once
// A clock whose time moves only when the test says so. Unlike ManualClock, sleeping does not advance
// it, so background pollers (McuCmdThread's idle poll, waiting readers) cannot move time behind the
// test's back: a test can place a write at a known instant and check a rule such as the 400 ms ping
// gap exactly. A wait under this clock ends only when the test advances past its deadline.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/clock.h"

namespace rm::test {

class SteppedClock final : public Clock {
 public:
  explicit SteppedClock(int64_t start_ms = 5'000'000) : now_(start_ms) {}

  int64_t now_ms() const override { return now_.load(); }

  // Does not move time; yields briefly so the thread that will end the wait can run.
  void sleep_ms(int64_t) override {
    {
      std::lock_guard lock(mutex_);
      ++sleeps_[std::this_thread::get_id()];
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

  void advance(int64_t ms) { now_ += ms; }

  // How often the given thread has slept on this clock. A waiter that slept twice since the last
  // advance() has looked at the new time at least once.
  int sleeps_of(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    const auto it = sleeps_.find(thread);
    return it == sleeps_.end() ? 0 : it->second;
  }
  int sleeps_on_this_thread() const { return sleeps_of(std::this_thread::get_id()); }

 private:
  std::atomic<int64_t> now_;
  mutable std::mutex mutex_;
  std::unordered_map<std::thread::id, int> sleeps_;
};

}  // namespace rm::test
