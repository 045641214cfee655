#pragma once
// Constants and small records shared by the response routines.
#include <array>
#include <numbers>

namespace rm {

// Every response curve is drawn on this many points of the grid built for this sample rate.
inline constexpr int kCurvePointCount = 512;
inline constexpr double kCurveSampleRate = 48000.0;

// A section whose |H|^2 is at or below kFloorPower contributes kFloorDb and no phase.
inline constexpr double kFloorPower = 1e-8;
inline constexpr double kFloorDb = -400.0;

// Phase is shown in display units: +-pi maps to +-12, the same span as the dB axis above 0 dB.
inline constexpr double kPhaseDisplayPerRadian = 12.0 / std::numbers::pi;

// One biquad (or first-order section with b[2] = a[2] = 0). a[0] is always 1 and never read.
struct Biquad {
  std::array<double, 3> b{};
  std::array<double, 3> a{};
};

}  // namespace rm
