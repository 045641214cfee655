#pragma once
// A measurement as the curve control shows it over an output's response: its level, and the
// predicted response (the measurement plus the output's filters), on the curve's own frequencies,
// moved together so that the measurement's mean level in its range sits at a reference level the
// user chooses. Only frequencies the measurement covers are given: nothing is drawn beyond it.
#include <span>
#include <vector>

#include "rew/measurement_text.h"

namespace rm::fit {

struct MeasurementOverlay {
  std::vector<double> freq;       // Hz, the curve's frequencies inside the measurement
  std::vector<double> measured;   // dB, normalised
  std::vector<double> predicted;  // dB, normalised by the same amount
};

// `freq` and `filtersDb` are the curve's frequencies and the output's response there (same size).
MeasurementOverlay OverlayOn(const rew::Measurement& m, std::span<const double> freq, std::span<const double> filtersDb,
                             double referenceDb);

}  // namespace rm::fit
