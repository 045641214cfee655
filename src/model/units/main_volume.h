#pragma once
// Main volume: slider position 0..40 <-> gain in dB <-> attenuation sent to the device.
#include <optional>
#include <string>
#include <string_view>

namespace rm {

inline constexpr int kMainVolumeMin = 0;
inline constexpr int kMainVolumeMax = 40;
inline constexpr int kMainVolumeDefault = 30;

// Position 0 (or below) -> -60 dB, 40 (or above) -> +6 dB, else 41.25 log10(p) - 60.
double MainVolumeToDb(int position);
// The attenuation sent with the main-volume command: 6 - gain (0 .. 66).
double MainVolumeSendValue(int position);
// The whole-dB attenuation the device holds for a position: MainVolumeSendValue rounded to nearest.
int MainVolumeAttenuationDb(int position);
// Position of a reported gain (dB): the position whose gain is nearest, the lower of two equally
// near (so -60 dB is position 0); NaN -> 0. Inverse of the attenuation sent, for every position the
// device can tell apart.
int MainVolumePositionFromDb(double db);
// The position the device reads back for a position: neighbours whose attenuations round to the
// same whole dB (0 and 1, 39 and 40, ...) become the one a re-read shows.
int SnapMainVolume(int position);
// Edit text: "${off}" at position 0, else the position as "%g".
std::string FormatMainVolume(int position);
// Typed text: "${off}" or its shown translation is 0; a number is truncated and kept within 0..40;
// anything else: none.
std::optional<int> ParseMainVolume(std::string_view text, std::string_view shownOff);

}  // namespace rm
