#pragma once
// The amplifier's grid: the values each field can hold. Every value a user types, drags, steps or
// imports is put on this grid before it is stored, shown or sent, so the window never shows a value
// the amplifier does not hold. Steps are taken to the nearest, as the encoder rounds.
#include <string>

#include "model/profile/eq_band.h"

namespace rm {

class SceneProfile;

// The float nearest to the nearest step (1 / per_unit) of value; NaN gives 0.
float SnapToStep(double value, int per_unit);

// Band and input-EQ gains and Q factors travel in tenths.
inline float SnapTenths(double value) { return SnapToStep(value, 10); }
// Output gains travel as whole-dB attenuations.
inline float SnapOutputGainDb(double db) { return SnapToStep(db, 1); }
// Delays travel in microseconds.
inline float SnapDelayMs(double ms) { return SnapToStep(ms, 1000); }

// The band limited as before every send, its Q and gain on tenths.
EqBand SnapBand(const EqBand& band);

// The band as the device is given it: snapped, and a disabled band with gain 0 (it must not play).
EqBand BandAsSent(const EqBand& band);

// Every field of the profile put on the grid (bands, output gains and delays, main volume position,
// compressor threshold and release): a loaded file or an imported set then shows what the device
// will hold.
void SnapProfileToDevice(SceneProfile& p);

// What a rounding did, for a user who gave a value off the grid: "-3.5 → -3.0 (whole dB)"; empty
// when the value was already on the grid. decimals is the precision the held value is shown with.
std::string RoundingNote(double given, double held, int decimals, const char* grid);

}  // namespace rm
