/*
 * Converts the output trim between slider tenths of a dB, gain in dB, edit text and the
 * attenuation sent to the device, with the slider minimum shown as the off key.
 */
#include "model/units/output_gain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/profile/channel_settings.h"
#include "model/units/number_text.h"
#include "model/units/off_text.h"

namespace rm {

float OutputGainFromSlider(int slider) {
  // Example: -605 is limited to -600, which gives -60.0 dB.
  return static_cast<float>(std::clamp(slider, kOutputGainSliderMin, kOutputGainSliderMax)) / 10.0f;
}

int OutputGainToSlider(double gainDb) {
  if (std::isnan(gainDb)) return kOutputGainSliderMin;
  // Example: -12.34 dB becomes -123.4, which rounds to -123.
  const double v = std::round(gainDb * 10.0);
  return static_cast<int>(
      std::clamp(v, static_cast<double>(kOutputGainSliderMin), static_cast<double>(kOutputGainSliderMax)));
}

std::string FormatOutputGain(int slider) {
  const int s = std::clamp(slider, kOutputGainSliderMin, kOutputGainSliderMax);
  if (s == kOutputGainSliderMin) return std::string(kOffText);
  char text[32];
  // Truncates toward zero: slider -125 (-12.5 dB) shows "-12dB", and -5 shows "0dB".
  std::snprintf(text, sizeof text, "%ddB", static_cast<int>(std::trunc(s / 10.0)));
  return text;
}

std::optional<float> ParseOutputGain(std::string_view text, std::string_view shownOff) {
  if (IsOffText(text, shownOff)) return kOutputMinGainDb;
  const auto v = ParseNumberWithUnit(text, "dB");
  if (!v) return std::nullopt;
  // Typed values are only limited here, not rounded to tenths, so "-12.34" stays -12.34.
  return static_cast<float>(
      std::clamp(*v, static_cast<double>(kOutputMinGainDb), static_cast<double>(kOutputMaxGainDb)));
}

// Example: a gain of -12 dB is sent as 12.
float TrimSendValue(float gainDb) { return -gainDb; }

}  // namespace rm
