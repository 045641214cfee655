/*
 * Implements the threshold and noise window arithmetic. The stepping, typed-value and commit paths
 * all clamp into the off-to-max range. Committing stores the value in the device state and sends
 * it queued, while the input count and level request are capped at the window's twelve bars.
 */
#include "model/edit/noise_threshold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/profile/source_table.h"

namespace rm {

int StepThreshold(int current, int delta) {
  // For example, -41 + 5 gives -40 and -61 - 1 stays -61.
  return std::clamp(current + delta, kInputThresholdOff, kInputThresholdMax);
}

int LimitThreshold(double typed) {
  // The value is clamped first, then truncated toward zero: -45.7 becomes -45 and -70 becomes -61.
  const double whole =
      std::trunc(std::clamp(typed, static_cast<double>(kInputThresholdOff), static_cast<double>(kInputThresholdMax)));
  return static_cast<int>(whole);
}

std::optional<std::string> ThresholdText(int value) {
  // Any value at or below the off level counts as off.
  if (value <= kInputThresholdOff) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%ddBu", value);
  return text;
}

void CommitThreshold(EqualizerManager& m, DeviceLink& link, int value) {
  // A zero step is a plain clamp into range.
  const int v = StepThreshold(value, 0);
  logf("on input threshold edit change to %d dB\n", v);
  m.Device().inputThreshold = v;
  // The clamped range fits int8_t.
  link.Input_Ch_Threshold_Ctrl(static_cast<int8_t>(v), false);
}

int NoiseInputCount(const EqualizerManager& m) {
  return std::min(InputCount(m.LiveProfile().currentSource), kNoiseMaxInputs);
}

bool RequestInputNoise(DeviceLink& link, int inputs) {
  if (inputs <= 0) return false;
  // The request names the last index: 4 inputs ask for 0 ... 3, and 20 inputs are capped to 0 ...
  // 11.
  return link.Get_Input_Noise(0, static_cast<uint8_t>(std::min(inputs, kNoiseMaxInputs) - 1), false);
}

// 8 inputs add nothing, 10 add 100, and both 5 and 6 subtract 100.
int NoiseWindowWidth(int layout_width, int inputs) { return layout_width + 50 * (inputs < 6 ? -2 : inputs - 8); }

}  // namespace rm
