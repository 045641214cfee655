#pragma once
// A frequency response measured with a microphone, read from REW's measurement text export
// (comment lines starting with '*', then "frequency SPL [phase]" per line) or from a plain CSV of
// two or three columns (an optional header line, ',' or ';' between the columns). Numbers use the
// file's own decimal mark, as in rew_number.h: a comma decides it once for the file unless the comma
// separates the columns. A measurement is only ever shown and fitted against: it is never sent.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rm::rew {

// Larger files are refused before they are read: REW's densest export of the audio band stays
// well below this.
inline constexpr size_t kMaxMeasurementBytes = 4u * 1024u * 1024u;
inline constexpr size_t kMinMeasurementPoints = 10;

struct Measurement {
  std::vector<double> freq;   // Hz, strictly increasing, > 0
  std::vector<double> spl;    // dB
  std::vector<double> phase;  // degrees; empty when the file has none
};

struct MeasurementRead {
  std::optional<std::string> error;  // set: nothing is taken, `measurement` is empty
  Measurement measurement;
};

MeasurementRead ReadMeasurement(std::string_view text);

// The measurement's level at f (log-frequency interpolation); the end values outside it.
double LevelAt(const Measurement& m, double hz);

}  // namespace rm::rew
