/*
 * Maps the main-volume slider position 0..40 to a gain on a log10 curve from -60 to +6 dB, and to
 * the attenuation 6 - gain sent to the device. The reverse mapping searches every position for the
 * nearest gain. SnapMainVolume chains the whole-dB rounding of the attenuation with that search,
 * so a stored position is the one a re-read would show.
 */
#include "model/units/main_volume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/units/number_text.h"
#include "model/units/off_text.h"

namespace rm {
namespace {

constexpr double kMinDb = -60.0;
constexpr double kMaxDb = 6.0;
constexpr double kDbPerDecade = 41.25;

}  // namespace

double MainVolumeToDb(int position) {
  if (position <= kMainVolumeMin) return kMinDb;
  if (position >= kMainVolumeMax) return kMaxDb;
  // Example: position 10 gives 41.25 × 1 - 60 = -18.75 dB. The curve at 40 would be ≈ 6.085, which
  // is why 40 is pinned to 6 above.
  return kDbPerDecade * std::log10(static_cast<double>(position)) + kMinDb;
}

// Example: position 10 gives 6 - (-18.75) = 24.75.
double MainVolumeSendValue(int position) { return kMaxDb - MainVolumeToDb(position); }

int MainVolumeAttenuationDb(int position) { return static_cast<int>(std::lround(MainVolumeSendValue(position))); }

int MainVolumePositionFromDb(double db) {
  if (std::isnan(db)) return kMainVolumeMin;
  // Limiting to ±1000 keeps ±infinity from making every distance infinite, which would leave best
  // at 0.
  db = std::clamp(db, -1000.0, 1000.0);
  // The nearest position by gain; of two equally near, the lower (-60 dB is "off", not 1).
  int best = kMainVolumeMin;
  for (int p = kMainVolumeMin + 1; p <= kMainVolumeMax; ++p) {
    // The strict < keeps the earlier, lower position when two are equally near.
    if (std::abs(MainVolumeToDb(p) - db) < std::abs(MainVolumeToDb(best) - db)) best = p;
  }
  return best;
}

int SnapMainVolume(int position) {
  // Example: position 1 has gain 41.25 × 0 - 60 = -60 dB and attenuation 66. That reads back as
  // -60 dB, which ties with position 0 and so resolves to 0.
  return MainVolumePositionFromDb(kMaxDb - static_cast<double>(MainVolumeAttenuationDb(position)));
}

std::string FormatMainVolume(int position) {
  const int p = std::clamp(position, kMainVolumeMin, kMainVolumeMax);
  if (p == kMainVolumeMin) return std::string(kOffText);
  char text[32];
  // p is a whole number, so "%g" prints it without decimals, for example "30".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(p));
  return text;
}

std::optional<int> ParseMainVolume(std::string_view text, std::string_view shownOff) {
  if (IsOffText(text, shownOff)) return kMainVolumeMin;
  const auto v = ParseNumberWithUnit(text);
  if (!v) return std::nullopt;
  // The cast truncates toward zero: "25.9" gives 25.
  return static_cast<int>(std::clamp(*v, static_cast<double>(kMainVolumeMin), static_cast<double>(kMainVolumeMax)));
}

}  // namespace rm
