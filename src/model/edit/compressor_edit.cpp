/*
 * Maps the three compressor parameters between stored values, slider units and display text, and
 * writes them to the device. kParams supplies the scale and step for each parameter. The
 * conversions, limits and stepping work in those slider units, while the two setters write the
 * live profile and send at once.
 */
#include "model/edit/compressor_edit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"

namespace rm {
namespace {

// Indexed by the CompressorParam value, so this order must match the enum. A scale of 10 means a
// threshold of -12.5 dB sits at slider -125; attack and release map one millisecond to one unit.
constexpr std::array<CompressorParamInfo, kCompressorParamCount> kParams = {{
    {"threshold", "dB", 10, 1},
    {"attack_time", "ms", 1, 10},
    {"release_time", "ms", 1, 100},
}};

// Integer division that rounds toward negative infinity instead of toward zero. For example, -7 /
// 5 truncates to -1 and the correction makes it -2, while 7 / 5 stays 1.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

const CompressorParamInfo& ParamInfo(CompressorParam param) { return kParams[static_cast<size_t>(param)]; }

std::optional<CompressorParam> ParamOfRow(int row) {
  if (row < 0 || row >= kCompressorParamCount) return std::nullopt;
  return static_cast<CompressorParam>(row);
}

double CompressorValue(const CompressorSettings& s, CompressorParam param) {
  switch (param) {
    case CompressorParam::kThreshold: return static_cast<double>(s.threshold);
    case CompressorParam::kAttack: return s.attack;
    case CompressorParam::kRelease: return s.release;
  }
  // Reached only for a value outside the three enumerators.
  return 0.0;
}

int ToSliderUnits(double value, CompressorParam param) {
  // lround rounds halves away from zero, so a threshold of -3.25 dB becomes -32.5 and then -33
  // units.
  return static_cast<int>(std::lround(value * ParamInfo(param).scale));
}

double FromSliderUnits(int units, CompressorParam param) { return static_cast<double>(units) / ParamInfo(param).scale; }

std::string FormatCompressorValue(double value, CompressorParam param) {
  char text[32];
  if (param == CompressorParam::kThreshold) {
    std::snprintf(text, sizeof text, "%.1fdB", value);
  } else {
    std::snprintf(text, sizeof text, "%dms", static_cast<int>(std::lround(value)));
  }
  return text;
}

double LimitToSlider(double value, CompressorParam param, SliderRange range) {
  const double scale = ParamInfo(param).scale;
  return std::clamp(value, range.minimum / scale, range.maximum / scale);
}

std::optional<int> StepSlider(int units, int step, bool up, SliderRange range) {
  // Nothing is returned when the slider already sits at its limit in that direction, so the caller
  // sends nothing.
  if (up ? units >= range.maximum : units <= range.minimum) return std::nullopt;
  int next = units + (up ? step : -step);
  // The step is snapped down to a multiple: with a step of 10, units 23 going up gives 33 and then
  // 30, going down gives 13 and then 10, and -23 going down gives -33 and then -40.
  if (step > 1) next = FloorDiv(next, step) * step;
  return std::clamp(next, range.minimum, range.maximum);
}

bool SetCompressorParam(EqualizerManager& m, DeviceLink& link, int o, CompressorParam param, double value) {
  SceneProfile& p = m.LiveProfile();
  CompressorSettings* s = p.compressor.at(o);
  // An output the profile does not hold changes nothing.
  if (!s) return false;
  switch (param) {
    case CompressorParam::kThreshold: s->threshold = static_cast<float>(value); break;
    case CompressorParam::kAttack: s->attack = static_cast<int32_t>(std::lround(value)); break;
    case CompressorParam::kRelease: s->release = static_cast<int32_t>(std::lround(value)); break;
  }
  // The entry carries all three stored values, not only the one just edited. Attack is clamped to
  // 0..65535 to fit uint16_t.
  const CompressorEntry entry{s->threshold, static_cast<uint16_t>(std::clamp(s->attack, 0, 0xFFFF)),
                              static_cast<float>(s->release)};
  const auto ch = static_cast<uint8_t>(o);
  // The first and last channel are both o, so exactly one entry is sent.
  link.Compressor_Ctrl2(static_cast<uint8_t>(p.scene), static_cast<uint8_t>(p.currentSource), ch, ch,
                        std::span<const CompressorEntry>(&entry, 1), false);
  return true;
}

bool SetCompressorOn(EqualizerManager& m, DeviceLink& link, int c, bool on) {
  SceneProfile& p = m.LiveProfile();
  ChannelSettings* ch = p.outputs.at(c);
  if (!ch) return false;
  logf("channel %d compressor seleted %d\n", c, on ? 1 : 0);
  ch->compressorOn = on ? 1 : 0;
  std::array<int32_t, kOutputCount> flags{};
  // Every output's stored switch goes out in one command over channels 0 to kOutputCount - 1.
  for (int i = 0; i < kOutputCount; ++i) flags[static_cast<size_t>(i)] = p.outputs.at(i)->compressorOn;
  link.Compressor_Ch_Ctrl(static_cast<uint8_t>(p.scene), 0, 0, kOutputCount - 1, flags, false);
  return true;
}

}  // namespace rm
