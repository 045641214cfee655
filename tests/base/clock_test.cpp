// The time sources: bounded waits end at their deadline, and virtual time moves only as documented.
#include <gtest/gtest.h>

#include <ostream>
#include <atomic>
#include <thread>

#include "base/clock.h"

namespace rm {
namespace {

// One row of the parameterised wait test; the predicate turns true once virtual time has moved
// becomes_true_after_ms past the start.
struct WaitCase {
  const char* name;
  int64_t timeout_ms;
  int64_t becomes_true_after_ms;  // negative: never
  bool expect_result;
};
// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const WaitCase kWaitCases[] = {
    {"already_true", 2000, 0, true},
    {"true_before_deadline", 2000, 1500, true},
    {"never_true_times_out", 2000, -1, false},
    {"zero_timeout_checks_once", 0, -1, false},
};

class ManualWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ManualWait, EndsWhenTrueOrAtTheDeadline) {
  const WaitCase& c = GetParam();
  ManualClock clock;
  const int64_t start = clock.now_ms();
  const bool result = clock.wait_for(
      [&] { return c.becomes_true_after_ms >= 0 && clock.now_ms() - start >= c.becomes_true_after_ms; }, c.timeout_ms);
  EXPECT_EQ(result, c.expect_result);
  const int64_t waited = clock.now_ms() - start;
  if (c.expect_result) {
    EXPECT_GE(waited, c.becomes_true_after_ms);
    // The bound lets the wait run at most 5 ms plus one past the moment the predicate turned true.
    EXPECT_LT(waited, c.becomes_true_after_ms + 5 + 1);
  } else {
    EXPECT_EQ(waited, c.timeout_ms);  // the last slice is cut to the deadline
  }
}

// The case names become the test names, so they keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ManualWait, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManualClock, SleepAndAdvanceMoveVirtualTimeOnly) {
  ManualClock clock(100);
  clock.sleep_ms(2000);
  clock.advance(30);
  clock.sleep_ms(-5);
  // 100 at the start, plus 2000, plus 30; the negative sleep leaves time unchanged, giving 2130.
  EXPECT_EQ(clock.now_ms(), 2130);
}

TEST(ManualClock, ZeroSliceStillReachesTheDeadline) {
  ManualClock clock;
  const int64_t start = clock.now_ms();
  EXPECT_FALSE(clock.wait_for([] { return false; }, 50, /*slice_ms=*/0));
  EXPECT_EQ(clock.now_ms() - start, 50);
}

TEST(ManualClock, AnotherThreadEndsAWait) {
  ManualClock clock;
  std::atomic<bool> flag{false};
  std::thread setter([&] { flag = true; });
  // The timeout is so large that only the flag set by the other thread can end the wait with true.
  EXPECT_TRUE(clock.wait_for([&] { return flag.load(); }, 1'000'000'000));
  setter.join();
}

TEST(SteadyClock, IsMonotonicAndSleeps) {
  // steady_clock() hands back its base type; the cast reaches the concrete clock.
  SteadyClock& clock = static_cast<SteadyClock&>(steady_clock());
  const int64_t a = clock.now_ms();
  clock.sleep_ms(2);
  EXPECT_GE(clock.now_ms() - a, 2);
}

}  // namespace
}  // namespace rm
