/*
 * Puts values on the amplifier's grid with SnapToStep, which divides nearest_steps' step count by
 * per_unit. The same snapping is applied to every output's bands, gain, delay and compressor, and
 * to the profile's main volume. RoundingNote builds the user-facing note when the held value
 * differs from the value given.
 */
#include "model/units/device_grid.h"

#include <cmath>
#include <cstdio>

#include "link/payload_layouts.h"
#include "model/profile/scene_profile.h"
#include "model/units/main_volume.h"

namespace rm {

float SnapToStep(double value, int per_unit) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(static_cast<double>(nearest_steps(value, per_unit)) / per_unit);
}

EqBand SnapBand(const EqBand& band) {
  EqBand out = LimitedForSend(band);
  out.eqFactor = SnapTenths(out.eqFactor);
  out.eqGain = SnapTenths(out.eqGain);
  return out;
}

EqBand BandAsSent(const EqBand& band) {
  EqBand out = SnapBand(band);
  // Only enable == 1 keeps its gain; any other value sends gain 0.
  if (out.enable != 1) out.eqGain = 0.0f;
  return out;
}

void SnapProfileToDevice(SceneProfile& p) {
  for (int c = 0; c < kOutputCount; ++c) {
    for (EqBand& band : p.BandRow(c)) band = SnapBand(band);
    ChannelSettings& ch = *p.outputs.at(c);
    ch.gain = SnapOutputGainDb(ch.gain);
    ch.delay = SnapDelayMs(ch.delay);
    CompressorSettings& comp = *p.compressor.at(c);
    comp.threshold = SnapTenths(comp.threshold);
    // The release travels in tenths of a second.
    comp.release = static_cast<int32_t>(nearest_steps(comp.release, 0.01)) * 100;
  }
  p.mainVolume = SnapMainVolume(p.mainVolume);
}

std::string RoundingNote(double given, double held, int decimals, const char* grid) {
  // A float of the grid is within a few parts in 10^7 of the decimal that was given.
  if (std::isnan(given) || std::fabs(given - held) <= 1e-6 * std::fmax(1.0, std::fabs(given))) return {};
  char text[96];
  // Example: given -3.5, held -3.0, decimals 1 and grid "whole dB" give "-3.5 → -3.0 (whole dB)".
  std::snprintf(text, sizeof text, "%g \u2192 %.*f (%s)", given, decimals, held, grid);
  return text;
}

}  // namespace rm
