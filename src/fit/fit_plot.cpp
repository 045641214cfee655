/*
 * Builds the fit window's curves on FitFrequencies over the fit range: the measurement as the fit
 * smooths it, the prediction with the current filters, and, when bands are given, with the kept
 * filters plus those bands, all shifted by one amount so the measurement's mean is 0 dB.
 */
#include "fit/fit_plot.h"

#include <cmath>
#include <numeric>

namespace rm::fit {
namespace {

double Mean(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

std::vector<double> Sum(const std::vector<double>& a, const std::vector<double>& b, double shift) {
  std::vector<double> out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + b[i] + shift;
  return out;
}

}  // namespace

FitPlot PlotOf(const FitProblem& p, const std::vector<EqBand>& fitted) {
  FitPlot out;
  const FitOptions& o = p.options;
  // Checked before FitFrequencies, which needs a positive, finite range with hi above lo;
  // otherwise the plot stays empty.
  if (p.measurement.freq.size() < 2 || !(o.loHz > 0.0) || !(o.hiHz > o.loHz) || !std::isfinite(o.hiHz)) return out;
  out.freq = FitFrequencies(o.loHz, o.hiHz);
  const std::vector<double> meas = MeasurementOn(p.measurement, out.freq, o.smoothing);
  // One shift for every curve keeps their differences as the fit sees them.
  const double shift = -Mean(meas);
  const std::vector<double> zero(out.freq.size(), 0.0);
  out.measured = Sum(meas, zero, shift);
  out.now = Sum(meas, FiltersOn(p.current, out.freq), shift);
  if (!fitted.empty()) {
    ChannelCurveParams after = p.kept;
    for (const EqBand& b : fitted)
      after.bands.push_back({double(b.freq), double(b.eqGain), double(b.eqFactor), b.type});
    out.fitted = Sum(meas, FiltersOn(after, out.freq), shift);
  }
  for (double f : out.freq) out.target.push_back(TargetAt(p.target, f));
  // The target is moved to the mean of the fitted prediction, or of the current one when nothing
  // was fitted.
  const double level = Mean(out.fitted.empty() ? out.now : out.fitted) - Mean(out.target);
  for (double& v : out.target) v += level;
  return out;
}

}  // namespace rm::fit
