#pragma once
// Time alignment from distances: every speaker is delayed so that its sound reaches the listening
// position together with that of the farthest speaker.
#include <span>
#include <vector>

namespace rm {

inline constexpr double kMinAlignDistanceM = 0.0;
inline constexpr double kMaxAlignDistanceM = 10.0;
inline constexpr double kMinAirCelsius = -30.0;
inline constexpr double kMaxAirCelsius = 60.0;
inline constexpr double kDefaultAirCelsius = 20.0;
// Samples are counted at the rate the amplifier processes at.
inline constexpr double kAlignSampleRate = 48000.0;

// Speed of sound in dry air at a temperature: 331.3 + 0.606 T m/s.
double SpeedOfSound(double celsius);

struct SpeakerDistance {
  int output = 0;          // any number the caller names outputs by; carried through
  double distanceM = 0.0;  // from the listening position
};

struct AlignedDelay {
  int output = 0;
  double distanceM = 0.0;
  double delayMs = 0.0;  // on the grid
  double delayCm = 0.0;  // the path the delay stands for at the temperature
  double samples = 0.0;  // at 48 kHz
};

enum class AlignmentError {
  kNone,
  kNoDistances,
  kDistanceOutOfRange,  // `output` names the first one
  kTemperatureOutOfRange,
  kDelayOutOfRange,  // `output` names the first one
};

struct AlignmentPlan {
  AlignmentError error = AlignmentError::kNone;
  int output = 0;                    // the output an error is about
  std::vector<AlignedDelay> delays;  // empty unless error is kNone
  bool ok() const { return error == AlignmentError::kNone; }
};

// The delay grid and range of the amplifier.
struct DelayGrid {
  double stepMs = 0.001;  // delays are held in whole steps
  double maxMs = 15.0;
};

// Each speaker's delay, (farthest - own) / speed of sound, rounded to the nearest step of the grid.
// Distances outside 0-10 m (or not numbers), a temperature outside -30..60 C and a delay past the
// grid's range are refused with the first offending output; nothing is planned then.
AlignmentPlan AlignToFarthest(std::span<const SpeakerDistance> speakers, double celsius, const DelayGrid& grid = {});

}  // namespace rm
