/*
 * Reads typed frequencies as whole hertz and steps them on a 200-position log10 scale from 20 to
 * 20000 Hz. Position and FrequencyAt map between hertz and scale positions. StepFrom floors the
 * current position before moving, so a frequency lying between positions moves to a whole
 * neighbouring position.
 */
#include "model/units/frequency_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "model/units/number_text.h"

namespace rm {
namespace {

constexpr int kMinHz = 20;
constexpr int kMaxHz = 20000;
constexpr int kSteps = 200;
// Large enough for any frequency, small enough never to overflow an int.
constexpr size_t kMaxDigits = 6;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::optional<int> Digits(std::string_view s) {
  // At most 6 digits, so v stays at most 999999 and fits an int; "1234567" gives none.
  if (s.empty() || s.size() > kMaxDigits || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string_view WithoutHz(std::string_view s) {
  // The "Hz" suffix is matched without case and the spaces before it are trimmed: "1000 hz"
  // becomes "1000".
  if (s.size() >= 2 && std::tolower(static_cast<unsigned char>(s[s.size() - 2])) == 'h' &&
      std::tolower(static_cast<unsigned char>(s.back())) == 'z') {
    s.remove_suffix(2);
  }
  return TrimSpaces(s);
}

double Position(int f) {
  // Position(20) is 0 and Position(20000) is 200; Position(200) = 1 × 200 / 3 ≈ 66.67.
  return (std::log10(f) - std::log10(kMinHz)) * kSteps / (std::log10(kMaxHz) - std::log10(kMinHz));
}

int FrequencyAt(int position) {
  const double lg = std::log10(kMinHz) + (std::log10(kMaxHz) - std::log10(kMinHz)) * position / kSteps;
  // Example: position 100 is 10^(log10 20 + 1.5) ≈ 632.46, which rounds to 632.
  return static_cast<int>(std::lround(std::pow(10.0, lg)));
}

int StepFrom(int f, bool up, int by) {
  // An f outside 20..20000 is limited before its position is taken, and the target position is
  // kept within 0..200.
  const int base = static_cast<int>(std::floor(Position(std::clamp(f, kMinHz, kMaxHz))));
  return FrequencyAt(up ? std::min(base + by, kSteps) : std::max(base - by, 0));
}

}  // namespace

std::optional<int> ParseFrequencyText(std::string_view text) {
  const std::string_view s = WithoutHz(TrimSpaces(text));
  // Only the first K splits the text. "2k5" gives 2 thousands plus 5 hundreds, which is 2500; "k5"
  // fails, because the digits before K are empty.
  const size_t k = s.find_first_of("kK");
  if (k == std::string_view::npos) return Digits(s);
  const std::optional<int> thousands = Digits(s.substr(0, k));
  if (!thousands) return std::nullopt;
  const std::string_view after = s.substr(k + 1);
  if (after.empty()) return *thousands * 1000;
  if (after.size() != 1 || !IsDigit(after[0])) return std::nullopt;
  return *thousands * 1000 + (after[0] - '0') * 100;
}

std::optional<int> StepFrequencyLog(int f, bool up) {
  if ((up && f >= kMaxHz) || (!up && f <= kMinHz)) return std::nullopt;
  const int next = StepFrom(f, up, 1);
  // Example: 632 lies at position ≈ 99.98, which floors to 99. One step up is position 100, which
  // is 632 again, so the step is taken as 2 and lands on position 101.
  return next != f ? next : StepFrom(f, up, 2);
}

}  // namespace rm
