#pragma once
// Output trim: slider in tenths of a dB (-600 .. 0, change step 10) <-> gain in dB <-> edit text.
#include <optional>
#include <string>
#include <string_view>

namespace rm {

inline constexpr int kOutputGainSliderMin = -600;
inline constexpr int kOutputGainSliderMax = 0;
inline constexpr int kOutputGainSliderStep = 10;

// Slider value (kept within its range) / 10.
float OutputGainFromSlider(int slider);
// Slider value of a gain: gain x 10 rounded, kept within the slider's range (NaN -> minimum).
int OutputGainToSlider(double gainDb);
// "${off}" at the slider minimum, else "%ddB" of the gain truncated toward zero.
std::string FormatOutputGain(int slider);
// Typed text: "${off}" or its shown translation is -60 dB; a number (optionally followed by "dB")
// is kept within -60..0; anything else: none.
std::optional<float> ParseOutputGain(std::string_view text, std::string_view shownOff);
// The attenuation sent for a gain: its negation.
float TrimSendValue(float gainDb);

}  // namespace rm
