/*
 * Keeps the pairing state for the phone page. NewCode sets an eight-digit code with an expiry.
 * Pair compares a device's code with it and, on a match, spends it and issues a random session
 * token of 64 hex digits. Accepts checks those tokens on later requests. Wrong codes raise a
 * counter that pushes back the time of the next try, and a success resets it.
 */
#include "remote/pairing.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace rm::remote {

namespace {

// 32 bytes from the operating system's generator, as 64 hex digits.
std::string NewToken() {
  std::array<quint32, 8> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (quint32 w : words) {
    // The most significant nibble comes first: the word 0x1234abcd gives "1234abcd", so eight
    // words give 64 digits.
    for (int shift = 28; shift >= 0; shift -= 4) token.push_back(kHex[(w >> shift) & 0xF]);
  }
  return token;
}

}  // namespace

const char* PairOutcomeText(PairOutcome outcome) {
  switch (outcome) {
    case PairOutcome::kPaired: return "Paired.";
    case PairOutcome::kWrongCode: return "That is not the code the program shows.";
    case PairOutcome::kNoCode: return "The code has expired or was used. Ask the program for a new code.";
    case PairOutcome::kFull: return "Three devices are paired already. Revoke them in the program first.";
    case PairOutcome::kSlowDown: return "Too many wrong codes. Wait a moment and try again.";
  }
  return "";
}

std::string Pairing::NewCode() {
  // Digits are kept as characters so a leading zero survives; the wrong-code counter is left as it
  // is.
  code_.clear();
  for (int i = 0; i < kCodeDigits; ++i)
    code_.push_back(static_cast<char>('0' + QRandomGenerator::system()->bounded(10)));
  code_expires_ms_ = clock_.now_ms() + kCodeLifetimeMs;
  return code_;
}

std::optional<std::string> Pairing::Code() const {
  // The code counts as expired from exactly its expiry time.
  if (code_.empty() || clock_.now_ms() >= code_expires_ms_) return std::nullopt;
  return code_;
}

int64_t Pairing::CodeLeftMs() const { return Code() ? code_expires_ms_ - clock_.now_ms() : 0; }

PairResult Pairing::Pair(std::string_view code) {
  const int64_t now = clock_.now_ms();
  if (now < next_try_ms_) return {PairOutcome::kSlowDown, {}, next_try_ms_ - now};
  if (!Code()) return {PairOutcome::kNoCode, {}, 0};
  if (!TokensEqual(code, code_)) {
    ++wrong_codes_;
    // The first two wrong codes set no pause. The third waits 1000 ms, the fourth 2000 and the
    // fifth 4000. From the ninth on, 1000 << 6 = 64000 is capped at 60000, and the cap of 16 keeps
    // the shift small.
    if (wrong_codes_ >= kFreeWrongCodes) {
      const int doublings = std::min(wrong_codes_ - kFreeWrongCodes, 16);
      next_try_ms_ = now + std::min(kFirstPauseMs << doublings, kLongestPauseMs);
    }
    return {PairOutcome::kWrongCode, {}, std::max<int64_t>(0, next_try_ms_ - now)};
  }
  // This is checked only after a correct code and does not spend it, so the same code still pairs
  // once the tokens are revoked.
  if (PairedCount() >= kMaxDevices) return {PairOutcome::kFull, {}, 0};
  // One use: the code shown is spent whatever the device does next.
  code_.clear();
  wrong_codes_ = 0;
  next_try_ms_ = 0;
  tokens_.push_back(NewToken());
  return {PairOutcome::kPaired, tokens_.back(), 0};
}

bool Pairing::Accepts(std::string_view token) const {
  bool found = false;
  // Every stored token is compared, with no early exit; an empty token is refused even if it
  // matched.
  for (const std::string& t : tokens_) found |= TokensEqual(token, t);
  return found && !token.empty();
}

void Pairing::RevokeAll() { tokens_.clear(); }

bool SameOrigin(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  constexpr std::string_view kScheme = "http://";
  return origin.size() == kScheme.size() + host.size() && origin.substr(0, kScheme.size()) == kScheme &&
         origin.substr(kScheme.size()) == host;
}

bool TokensEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace rm::remote
