#pragma once
// Fits an output's equaliser bands to a target from a measurement of its speaker, on the
// amplifier's own grid. The measurement is taken as the speaker without this output's filters; the
// predicted response is the measurement plus the filters. Levels are matched before comparing (the
// error is the RMS of the difference less its mean, in the user's frequency range), because the
// equaliser shapes the curve and the output's gain sets the level.
//
// The search is greedy: the largest deviation of the smoothed residual gets the next band (a cut
// for a peak, a boost for a dip when boosts are allowed), refined alone; then all bands are refined
// together within their bounds by NLopt's BOBYQA. Every band ends on the grid (whole Hz, Q in
// tenths 0.5 ... 9, gain in tenths within -18 dB ... the largest boost). The crossover corners and
// the bands the fit does not use stay as they are and are part of every prediction.
#include <optional>
#include <string>
#include <vector>

#include "fit/fit_curve.h"
#include "model/profile/eq_band.h"

namespace rm {
class SceneProfile;
}

namespace rm::fit {

struct FitOptions {
  double loHz = 20.0;
  double hiHz = 20000.0;
  bool cutsOnly = false;
  double maxBoostDb = 3.0;
  int bands = 0;      // bands to use at most; 0: every free band
  int smoothing = 0;  // 1/N octave, N = 3, 6 or 12; 0: none
};

struct FitProblem {
  rew::Measurement measurement;
  Target target;
  FitOptions options;
  ChannelCurveParams current;  // the output's filters now: the "before"
  ChannelCurveParams kept;     // what stays: crossover and the bands the fit leaves alone
  int freeBands = 0;           // bands the fit may set
};

struct FitResult {
  std::optional<std::string> error;  // set: nothing may be sent
  std::vector<EqBand> bands;         // fitted, on the grid, lowest frequency first
  double rmsBeforeDb = 0.0;
  double rmsAfterDb = 0.0;
};

// The problem's checks (measurement covers the range, sane options) then the fit. A fit that does
// not lower the error by at least kMinImprovementDb is an error: there is nothing worth sending.
inline constexpr double kMinImprovementDb = 0.05;
FitResult FitBands(const FitProblem& problem);

// Output c of a profile: peaking bands are free (the fit replaces them), all-pass bands are kept.
FitProblem ProblemForOutput(const SceneProfile& profile, int c, bool eqBypass, rew::Measurement measurement,
                            Target target, FitOptions options);
// Band slots for the output after a fit: fitted bands in the free slots, lowest frequency first;
// kept bands where they were; nothing (reset to flat) for free slots the fit did not use.
std::vector<std::optional<EqBand>> SlotsForOutput(const SceneProfile& profile, int c, const FitResult& fit);

// The measurement plus the output's filters at each frequency (dB), as the curve shows it.
std::vector<double> PredictedResponse(const rew::Measurement& m, const ChannelCurveParams& filters,
                                      std::span<const double> freqs);

}  // namespace rm::fit
