#pragma once
// Waits in real time for a condition another thread brings about; the bound only keeps a broken test
// from hanging and is never part of what a test asserts about timing.
#include <chrono>
#include <functional>
#include <thread>

namespace rm::test {

inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds guard = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace rm::test
