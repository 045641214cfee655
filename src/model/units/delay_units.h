#pragma once
// Output delay in milliseconds and its display in ms, cm or inches: 15 ms = 519 cm = 204 in.
#include <optional>
#include <string>
#include <string_view>

namespace rm {

enum class DelayUnit { kMilliseconds = 0, kCentimetres = 1, kInches = 2 };

inline constexpr double kMaxDelayMs = 15.0;
inline constexpr int kMaxDelayCm = 519;
inline constexpr int kMaxDelayIn = 204;
// The delay slider works in microseconds; its up/down buttons move this much.
inline constexpr int kDelayStepMicroseconds = 21;

// Unit of the unit combo's item index; none for an unknown index.
std::optional<DelayUnit> DelayUnitFromIndex(int index);
// Limited to 0..15 ms (NaN -> 0).
double ClampDelayMs(double ms);
// "%.3f ms", "%d cm" or "%d in" of the limited delay.
std::string FormatDelay(double ms, DelayUnit unit);
// A speaker position's delay label: the bare number in the unit, "%d" for cm and in, "%.3f" for ms.
std::string FormatSpeakerDelay(double ms, DelayUnit unit);
// A number typed in a unit as milliseconds: cm and in are limited and truncated to whole units first.
double DelayFromTyped(double value, DelayUnit unit);
// Typed text (number, optionally followed by its unit) as milliseconds; none when it is no number.
std::optional<double> ParseDelay(std::string_view text, DelayUnit unit);
// The delay put on the unit's grid before it is stored (ms unchanged).
double SnapDelayToUnit(double ms, DelayUnit unit);
// Slider position (microseconds) of a delay.
int DelayToSliderMicroseconds(double ms);

}  // namespace rm
