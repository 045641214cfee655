#pragma once
// Who may use the phone page. The window shows a one-time code; a device that brings it gets a
// session token, which it keeps in a cookie and shows with every request. The code lives five
// minutes and serves once; at most three devices hold tokens; the window can revoke them all.
// Wrong codes are answered more and more slowly, so that trying codes one after another takes
// longer than the code lives. Time comes from the injected clock, randomness from the system's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace rm::remote {

enum class PairOutcome {
  kPaired,     // the token is the device's session
  kWrongCode,  // not the code shown
  kNoCode,     // none shown, or it expired or was used
  kFull,       // three devices hold tokens already
  kSlowDown,   // too soon after wrong codes: not even compared
};

struct PairResult {
  PairOutcome outcome = PairOutcome::kNoCode;
  std::string token;           // with kPaired
  int64_t retry_after_ms = 0;  // with kSlowDown and kWrongCode: when the next try is looked at
};

// The sentence a refused device is shown.
const char* PairOutcomeText(PairOutcome outcome);

class Pairing {
 public:
  static constexpr int64_t kCodeLifetimeMs = 5 * 60 * 1000;
  static constexpr int kMaxDevices = 3;
  static constexpr int kCodeDigits = 8;
  // Wrong codes allowed without a pause; after them each pause doubles from 1 s up to a minute.
  static constexpr int kFreeWrongCodes = 3;
  static constexpr int64_t kFirstPauseMs = 1000;
  static constexpr int64_t kLongestPauseMs = 60'000;

  explicit Pairing(const Clock& clock) : clock_(clock) {}

  // A fresh code, replacing the one shown before.
  std::string NewCode();
  // The code that pairs now, if any (none once used or expired).
  std::optional<std::string> Code() const;
  // Milliseconds the code has left; 0 with none.
  int64_t CodeLeftMs() const;

  PairResult Pair(std::string_view code);
  bool Accepts(std::string_view token) const;
  void RevokeAll();
  int PairedCount() const { return static_cast<int>(tokens_.size()); }

 private:
  const Clock& clock_;
  std::string code_;
  int64_t code_expires_ms_ = 0;
  std::vector<std::string> tokens_;
  int wrong_codes_ = 0;
  int64_t next_try_ms_ = 0;
};

// Whether a browser's Origin header names the page's own origin (scheme http and the Host the
// request went to): a page of another site cannot open the socket with the device's cookie.
bool SameOrigin(std::string_view origin, std::string_view host);

// A token compared in time independent of where the first difference is.
bool TokensEqual(std::string_view a, std::string_view b);

}  // namespace rm::remote
