#pragma once
// The input noise threshold and the input level readings of the noise-threshold window. The
// threshold is a whole number of dBu from -61 (off) to -40, device-wide. No widgets here.
#include <optional>
#include <string>

namespace rm {

class DeviceLink;
class EqualizerManager;

// The noise window shows at most this many inputs.
inline constexpr int kNoiseMaxInputs = 12;
// Period of the level poll while the window is open.
inline constexpr int kNoisePollMs = 500;

// current + delta, kept within -61 ... -40.
int StepThreshold(int current, int delta);
// A typed number as a threshold: its whole part, kept within -61 ... -40.
int LimitThreshold(double typed);
// "%ddBu", or none for the off value (the window shows the localised "${off}").
std::optional<std::string> ThresholdText(int value);
// Stores the threshold (limited) in the model and sends Input_Ch_Threshold_Ctrl, queued.
void CommitThreshold(EqualizerManager& m, DeviceLink& link, int value);

// Inputs of the current source the window shows (at most 12).
int NoiseInputCount(const EqualizerManager& m);
// Asks the levels of inputs 0 ... inputs - 1 on the queued path; nothing for no inputs.
bool RequestInputNoise(DeviceLink& link, int inputs);
// Width of the window for `inputs` level bars, at 100 %: 50 pixels per bar around eight, and
// never narrower than for six.
int NoiseWindowWidth(int layout_width, int inputs);

}  // namespace rm
