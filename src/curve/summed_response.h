#pragma once
// What outputs playing together sum to: each output's response (its filters' magnitude and phase)
// with its level, polarity and delay, added as complex values on the frequency grid.
#include <span>

namespace rm {

// What an output adds after its filters.
struct OutputTrim {
  double gainDb = 0.0;
  bool inverted = false;  // polarity reversed: half a turn at every frequency
  double delayMs = 0.0;
};

// One output in a sum: its filters' magnitude (dB) and phase (display units) per grid point.
struct SumInput {
  std::span<const double> magnitudeDb;
  std::span<const double> phaseDisplay;
  OutputTrim trim;
};

// Phase (display units, wrapped) of an output with its trim: the filters' phase, half a turn when
// inverted and -2 pi f d for the delay d. Returns false (out untouched) when a span is short.
bool TrimmedPhase(std::span<const double> freq, std::span<const double> phaseDisplay, const OutputTrim& trim,
                  std::span<double> out);

// Complex sum of the inputs on the grid freq: magnitude in dB (a perfect cancellation reads the
// -400 dB floor) and phase in display units. Returns false (outputs untouched) without inputs or
// when any span is shorter than freq.
bool SumResponses(std::span<const double> freq, std::span<const SumInput> inputs, std::span<double> outDb,
                  std::span<double> outPhaseDisplay);

}  // namespace rm
