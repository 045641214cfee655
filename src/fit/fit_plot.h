#pragma once
// What the fit window plots over the fit's range: the measurement (smoothed as the fit sees it),
// the target, and the predicted response with the output's filters now and with the fitted bands.
// The fit compares levels after matching them, so the plot does the same: the measurement's mean
// sits at 0 dB, and the target is moved to the mean of the prediction it is compared with.
#include <vector>

#include "fit/eq_fit.h"

namespace rm::fit {

struct FitPlot {
  std::vector<double> freq;
  std::vector<double> measured;
  std::vector<double> target;
  std::vector<double> now;
  std::vector<double> fitted;  // empty without fitted bands
};

// Empty when the problem's range or measurement cannot be plotted (the fit says why).
FitPlot PlotOf(const FitProblem& problem, const std::vector<EqBand>& fitted);

}  // namespace rm::fit
