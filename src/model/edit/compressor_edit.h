#pragma once
// Editing the output compressors: the on switch and the three parameters of each output. Every
// change is stored in the live profile (the current scene) and sent at once on the queued path.
// The window keeps a slider and an edit per parameter; their ranges come from its layout, so the
// limits are passed in. No widgets here; UI thread only.
#include <optional>
#include <string>
#include <string_view>

#include "model/profile/mixer_settings.h"

namespace rm {

class DeviceLink;
class EqualizerManager;

enum class CompressorParam { kThreshold = 0, kAttack = 1, kRelease = 2 };
inline constexpr int kCompressorParamCount = 3;

struct CompressorParamInfo {
  std::string_view name;  // control name part: "slider_<name>_%d", "edit_<name>_%d"
  std::string_view unit;  // "dB" or "ms"
  int scale;              // slider units per unit
  int step;               // slider units of one up/down step
};

const CompressorParamInfo& ParamInfo(CompressorParam param);
// Parameter row 0, 1, 2 of the window; none for another row.
std::optional<CompressorParam> ParamOfRow(int row);

// A slider's limits, in slider units.
struct SliderRange {
  int minimum = 0;
  int maximum = 0;
};

double CompressorValue(const CompressorSettings& settings, CompressorParam param);
// Value in slider units (rounded) and back.
int ToSliderUnits(double value, CompressorParam param);
double FromSliderUnits(int units, CompressorParam param);
// "%.1fdB" for the threshold, "%dms" for the times.
std::string FormatCompressorValue(double value, CompressorParam param);
// A typed value limited to what the slider can show.
double LimitToSlider(double value, CompressorParam param, SliderRange range);

// One up/down step from slider position `units`: none when the slider is already at its limit in
// that direction. A step of more than one unit first goes back to a multiple of the step below.
std::optional<int> StepSlider(int units, int step, bool up, SliderRange range);

// Stores the parameter of output o in the live profile and sends Compressor_Ctrl2 for o with its
// threshold, attack and release. False (nothing changed) for an invalid output.
bool SetCompressorParam(EqualizerManager& m, DeviceLink& link, int o, CompressorParam param, double value);
// The compressor switch of output c: stored, then Compressor_Ch_Ctrl with the ten switches.
bool SetCompressorOn(EqualizerManager& m, DeviceLink& link, int c, bool on);

}  // namespace rm
