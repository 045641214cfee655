/*
 * Converts delays between milliseconds and the unit they are shown in. UnitSteps gives cm and
 * inches a grid of whole units over the 15 ms range, while ms has no grid. Formatting, typed input
 * and snapping all scale by that step count.
 */
#include "model/units/delay_units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/units/number_text.h"

namespace rm {
namespace {

// Whole units of the full 15 ms range; 0 for milliseconds (no grid).
int UnitSteps(DelayUnit unit) {
  switch (unit) {
    case DelayUnit::kCentimetres: return kMaxDelayCm;
    case DelayUnit::kInches: return kMaxDelayIn;
    case DelayUnit::kMilliseconds: break;
  }
  return 0;
}

std::string_view UnitSuffix(DelayUnit unit) {
  switch (unit) {
    case DelayUnit::kCentimetres: return "cm";
    case DelayUnit::kInches: return "in";
    case DelayUnit::kMilliseconds: break;
  }
  return "ms";
}

}  // namespace

std::optional<DelayUnit> DelayUnitFromIndex(int index) {
  if (index < 0 || index > 2) return std::nullopt;
  return static_cast<DelayUnit>(index);
}

// The NaN test comes first because std::clamp would return NaN unchanged.
double ClampDelayMs(double ms) { return std::isnan(ms) ? 0.0 : std::clamp(ms, 0.0, kMaxDelayMs); }

std::string FormatDelay(double ms, DelayUnit unit) {
  const double d = ClampDelayMs(ms);
  char text[32];
  const int steps = UnitSteps(unit);
  if (steps == 0) {
    std::snprintf(text, sizeof text, "%.3f ms", d);
  } else {
    // Example: 7.5 ms in cm is 7.5 × 519 / 15 = 259.5, rounded to 260, which gives "260 cm".
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(std::round(d * steps / kMaxDelayMs)),
                  UnitSuffix(unit).data());
  }
  return text;
}

std::string FormatSpeakerDelay(double ms, DelayUnit unit) {
  const std::string text = FormatDelay(ms, unit);
  // Keeps the text before the first space: "260 cm" becomes "260" and "7.500 ms" becomes "7.500".
  return text.substr(0, text.find(' '));
}

double DelayFromTyped(double value, DelayUnit unit) {
  const int steps = UnitSteps(unit);
  if (steps == 0) return ClampDelayMs(value);
  // The value is limited before it is truncated: 600 cm becomes 519 (15 ms), and 10.9 in becomes
  // 10, then 10 × 15 / 204 ≈ 0.735 ms.
  const double whole = std::trunc(std::isnan(value) ? 0.0 : std::clamp(value, 0.0, static_cast<double>(steps)));
  return whole * kMaxDelayMs / steps;
}

std::optional<double> ParseDelay(std::string_view text, DelayUnit unit) {
  const auto v = ParseNumberWithUnit(text, UnitSuffix(unit));
  if (!v) return std::nullopt;
  return DelayFromTyped(*v, unit);
}

double SnapDelayToUnit(double ms, DelayUnit unit) {
  const int steps = UnitSteps(unit);
  if (steps == 0) return ms;
  // Rounds to the nearest whole unit without limiting the range. Example: 1 ms in cm is 34.6,
  // rounded to 35, then 35 × 15 / 519 ≈ 1.0116 ms.
  return std::round(ms * steps / kMaxDelayMs) * kMaxDelayMs / steps;
}

// Limited first and then rounded to the nearest microsecond: 7.5 ms gives 7500.
int DelayToSliderMicroseconds(double ms) { return static_cast<int>(std::lround(ClampDelayMs(ms) * 1000.0)); }

}  // namespace rm
