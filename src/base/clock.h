#pragma once
// The one time source for everything that waits. Production code uses SteadyClock with the
// protocol's real pauses and time-outs; tests inject a ManualClock so that nothing sleeps for seconds.
#include <atomic>
#include <cstdint>
#include <functional>

namespace rm {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds.
  virtual int64_t now_ms() const = 0;
  virtual void sleep_ms(int64_t ms) = 0;

  // Polls pred every slice_ms until it holds or now_ms() reaches deadline_ms. Returns the last pred().
  bool wait_until(const std::function<bool()>& pred, int64_t deadline_ms, int64_t slice_ms = 5);
  // Same with a duration instead of a deadline.
  bool wait_for(const std::function<bool()>& pred, int64_t timeout_ms, int64_t slice_ms = 5) {
    return wait_until(pred, now_ms() + timeout_ms, slice_ms);
  }
};

class SteadyClock final : public Clock {
 public:
  int64_t now_ms() const override;
  void sleep_ms(int64_t ms) override;
};

// Virtual time. sleep_ms advances the time by the slept amount at once (and yields the processor
// briefly so that other threads progress); advance() moves it from a test.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t start_ms = 1'000'000) : now_(start_ms) {}
  int64_t now_ms() const override { return now_.load(); }
  void sleep_ms(int64_t ms) override;
  void advance(int64_t ms) { now_ += ms; }

 private:
  std::atomic<int64_t> now_;
};

// The process-wide real clock.
Clock& steady_clock();

}  // namespace rm
