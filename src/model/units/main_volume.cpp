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
  return kDbPerDecade * std::log10(static_cast<double>(position)) + kMinDb;
}

double MainVolumeSendValue(int position) { return kMaxDb - MainVolumeToDb(position); }

int MainVolumePositionFromDb(double db) {
  if (std::isnan(db)) return kMainVolumeMin;
  const double p = std::pow(10.0, (std::clamp(db, -1000.0, 1000.0) - kMinDb) / kDbPerDecade);
  return static_cast<int>(std::clamp(p, static_cast<double>(kMainVolumeMin), static_cast<double>(kMainVolumeMax)));
}

std::string FormatMainVolume(int position) {
  const int p = std::clamp(position, kMainVolumeMin, kMainVolumeMax);
  if (p == kMainVolumeMin) return std::string(kOffText);
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(p));
  return text;
}

std::optional<int> ParseMainVolume(std::string_view text, std::string_view shownOff) {
  if (IsOffText(text, shownOff)) return kMainVolumeMin;
  const auto v = ParseNumberWithUnit(text);
  if (!v) return std::nullopt;
  return static_cast<int>(std::clamp(*v, static_cast<double>(kMainVolumeMin), static_cast<double>(kMainVolumeMax)));
}

}  // namespace rm
