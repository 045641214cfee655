// The pairing rules on a clock the test moves: the code's lifetime and single use, the three
// devices, the slowing of wrong codes, revocation and the origin check.
#include "remote/pairing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rm::remote {
namespace {

TEST(Pairing, ACodePairsOnceWithinFiveMinutes) {
  ManualClock clock;
  Pairing pairing(clock);
  EXPECT_EQ(pairing.Pair("12345678").outcome, PairOutcome::kNoCode);  // none shown yet
  const std::string code = pairing.NewCode();
  ASSERT_EQ(code.size(), 8u);
  const PairResult first = pairing.Pair(code);
  ASSERT_EQ(first.outcome, PairOutcome::kPaired);
  EXPECT_EQ(first.token.size(), 64u);
  EXPECT_TRUE(pairing.Accepts(first.token));
  EXPECT_EQ(pairing.Pair(code).outcome, PairOutcome::kNoCode);  // used
  EXPECT_FALSE(pairing.Code());

  const std::string second = pairing.NewCode();
  clock.advance(Pairing::kCodeLifetimeMs - 1);
  EXPECT_EQ(pairing.Code(), second);
  clock.advance(1);
  EXPECT_FALSE(pairing.Code());
  EXPECT_EQ(pairing.Pair(second).outcome, PairOutcome::kNoCode);  // expired
  EXPECT_EQ(pairing.PairedCount(), 1);
}

TEST(Pairing, TokensAndCodesAreFreshAndAtMostThreeDevicesPair) {
  ManualClock clock;
  Pairing pairing(clock);
  std::set<std::string> tokens;
  std::set<std::string> codes;
  for (int i = 0; i < Pairing::kMaxDevices; ++i) {
    const std::string code = pairing.NewCode();
    codes.insert(code);
    const PairResult r = pairing.Pair(code);
    ASSERT_EQ(r.outcome, PairOutcome::kPaired);
    tokens.insert(r.token);
  }
  EXPECT_EQ(tokens.size(), 3u);
  const std::string fourth = pairing.NewCode();
  EXPECT_EQ(pairing.Pair(fourth).outcome, PairOutcome::kFull);
  pairing.RevokeAll();
  for (const std::string& t : tokens) EXPECT_FALSE(pairing.Accepts(t));
  EXPECT_EQ(pairing.Pair(fourth).outcome, PairOutcome::kPaired);  // a refused device did not spend the code
  EXPECT_FALSE(pairing.Accepts(""));
  EXPECT_FALSE(pairing.Accepts(std::string(64, '0')));
}

TEST(Pairing, WrongCodesAreAnsweredMoreAndMoreSlowly) {
  ManualClock clock;
  Pairing pairing(clock);
  // A code that differs from the one shown in its first digit.
  auto wrong = [&] {
    std::string w = pairing.Code().value_or("00000000");
    w[0] = w[0] == '9' ? '0' : static_cast<char>(w[0] + 1);
    return w;
  };
  pairing.NewCode();
  for (int i = 1; i < Pairing::kFreeWrongCodes; ++i) {
    const PairResult r = pairing.Pair(wrong());
    EXPECT_EQ(r.outcome, PairOutcome::kWrongCode) << i;
    EXPECT_EQ(r.retry_after_ms, 0) << i;
  }
  // The third wrong code starts the pauses: 1 s, then 2 s, 4 s, ... at most a minute.
  EXPECT_EQ(pairing.Pair(wrong()).retry_after_ms, Pairing::kFirstPauseMs);
  const PairResult held = pairing.Pair(*pairing.Code());
  EXPECT_EQ(held.outcome, PairOutcome::kSlowDown) << "even the right code waits: it is not compared";
  EXPECT_EQ(held.retry_after_ms, Pairing::kFirstPauseMs);
  clock.advance(Pairing::kFirstPauseMs);
  EXPECT_EQ(pairing.Pair(wrong()).retry_after_ms, 2 * Pairing::kFirstPauseMs);
  for (int i = 0; i < 10; ++i) {
    clock.advance(Pairing::kLongestPauseMs);
    pairing.NewCode();
    pairing.Pair(wrong());
  }
  EXPECT_EQ(pairing.Pair(*pairing.Code()).retry_after_ms, Pairing::kLongestPauseMs);
  clock.advance(Pairing::kLongestPauseMs);
  EXPECT_EQ(pairing.Pair(*pairing.Code()).outcome, PairOutcome::kPaired);
  // Pairing clears the count: the next wrong code has no pause.
  pairing.NewCode();
  EXPECT_EQ(pairing.Pair(wrong()).retry_after_ms, 0);
}

TEST(Pairing, OnlyThePagesOwnOriginOpensTheSocket) {
  struct Case {
    const char* origin;
    const char* host;
    bool same;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8260", "127.0.0.1:8260", true},
      {"http://192.168.1.5:8260", "192.168.1.5:8260", true},
      {"https://127.0.0.1:8260", "127.0.0.1:8260", false},
      {"http://127.0.0.1:8261", "127.0.0.1:8260", false},
      {"http://evil.example", "127.0.0.1:8260", false},
      {"http://127.0.0.1:8260.evil.example", "127.0.0.1:8260", false},
      {"null", "127.0.0.1:8260", false},
      {"", "127.0.0.1:8260", false},
      {"http://", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameOrigin(c.origin, c.host), c.same) << c.origin << " / " << c.host;
}

}  // namespace
}  // namespace rm::remote
