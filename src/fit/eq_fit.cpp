#include "fit/eq_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlopt.hpp>
#include <numbers>

#include "curve/band_design.h"
#include "model/profile/band_grid.h"
#include "model/profile/curve_params.h"
#include "model/profile/scene_profile.h"

namespace rm::fit {
namespace {

std::string Printf(const char* fmt, auto... args) {
  char buf[240];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Bounded evaluations: the joint refinement of 21 bands stays well within its time budget.
constexpr int kSingleBandEvals = 120;
constexpr int kJointEvalsPerParam = 30;
// A deviation smaller than this is noise, not worth a band.
constexpr double kSmallestDeviationDb = 0.3;
// Bands this small are dropped when the error rises by less than the tolerance without them.
constexpr double kPrunableGainDb = 0.5;
constexpr double kPruneToleranceDb = 0.02;

// |H(e^jw)|^2 of a peaking band as a ratio of two cosine series, so each point costs a few
// multiplications: |b0 + b1 z + b2 z^2|^2 = b0^2 + b1^2 + b2^2 + 2 (b0 b1 + b1 b2) cos w + 2 b0 b2 cos 2w.
struct PowerSeries {
  double n0, n1, n2, d0, d1, d2;
};
PowerSeries SeriesOf(double hz, double q, double gainDb) {
  const Biquad f = DesignPeakingBand(kCurveSampleRate, hz, gainDb, q);
  const auto& b = f.b;
  const double a1 = f.a[1], a2 = f.a[2];
  return {b[0] * b[0] + b[1] * b[1] + b[2] * b[2],
          2.0 * (b[0] * b[1] + b[1] * b[2]),
          2.0 * b[0] * b[2],
          1.0 + a1 * a1 + a2 * a2,
          2.0 * (a1 + a1 * a2),
          2.0 * a2};
}

// The fit's working data: base = measurement + kept filters - target, per point.
class Objective {
 public:
  Objective(std::vector<double> freqs, std::vector<double> base) : freqs_(std::move(freqs)), base_(std::move(base)) {
    for (double f : freqs_) {
      const double w = 2.0 * std::numbers::pi * f / kCurveSampleRate;
      cos1_.push_back(std::cos(w));
      cos2_.push_back(std::cos(2.0 * w));
    }
    work_.resize(freqs_.size());
  }
  size_t size() const { return freqs_.size(); }
  double freq(size_t i) const { return freqs_[i]; }

  // x holds (log Hz, log Q, gain dB) per band; `fixed` is added to base (other bands' dB).
  double Rms(const double* x, size_t bands, const std::vector<double>& fixed) {
    std::fill(work_.begin(), work_.end(), 1.0);
    for (size_t k = 0; k < bands; ++k) {
      const PowerSeries s = SeriesOf(std::exp(x[3 * k]), std::exp(x[3 * k + 1]), x[3 * k + 2]);
      for (size_t i = 0; i < work_.size(); ++i) {
        work_[i] *= (s.n0 + s.n1 * cos1_[i] + s.n2 * cos2_[i]) / (s.d0 + s.d1 * cos1_[i] + s.d2 * cos2_[i]);
      }
    }
    for (size_t i = 0; i < work_.size(); ++i) work_[i] = base_[i] + fixed[i] + 10.0 * std::log10(work_[i]);
    return MatchedRms(work_);
  }
  // The residual (error less its mean) with the given bands.
  std::vector<double> Residual(const double* x, size_t bands, const std::vector<double>& fixed) {
    Rms(x, bands, fixed);
    std::vector<double> r = work_;
    double mean = 0.0;
    for (double v : r) mean += v;
    mean /= static_cast<double>(r.size());
    for (double& v : r) v -= mean;
    return r;
  }
  // Band dB of one band at every point.
  std::vector<double> BandDb(const double* x) const {
    const PowerSeries s = SeriesOf(std::exp(x[0]), std::exp(x[1]), x[2]);
    std::vector<double> out(freqs_.size());
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] =
          10.0 * std::log10((s.n0 + s.n1 * cos1_[i] + s.n2 * cos2_[i]) / (s.d0 + s.d1 * cos1_[i] + s.d2 * cos2_[i]));
    }
    return out;
  }

 private:
  std::vector<double> freqs_, base_, cos1_, cos2_, work_;
};

struct Bounds {
  double logFLo, logFHi, logQLo, logQHi, gainLo, gainHi;
};

// Minimises over `count` bands starting at x (updated to the best point seen) with `fixed` added.
double Refine(Objective& obj, std::vector<double>& x, size_t count, const std::vector<double>& fixed, const Bounds& b,
              int maxEvals) {
  struct Data {
    Objective* obj;
    size_t count;
    const std::vector<double>* fixed;
    double best;
    std::vector<double> bestX;
  } data{&obj, count, &fixed, obj.Rms(x.data(), count, fixed), x};
  const size_t n = 3 * count;
  std::vector<double> lo(n), hi(n);
  for (size_t k = 0; k < count; ++k) {
    lo[3 * k] = b.logFLo, hi[3 * k] = b.logFHi;
    lo[3 * k + 1] = b.logQLo, hi[3 * k + 1] = b.logQHi;
    lo[3 * k + 2] = b.gainLo, hi[3 * k + 2] = b.gainHi;
  }
  for (size_t i = 0; i < n; ++i) x[i] = std::clamp(x[i], lo[i], hi[i]);
  nlopt::opt opt(nlopt::LN_BOBYQA, static_cast<unsigned>(n));
  opt.set_lower_bounds(lo);
  opt.set_upper_bounds(hi);
  opt.set_maxeval(maxEvals);
  opt.set_ftol_abs(1e-5);
  opt.set_min_objective(
      [](unsigned, const double* p, double*, void* raw) {
        auto* d = static_cast<Data*>(raw);
        const double v = d->obj->Rms(p, d->count, *d->fixed);
        if (v < d->best) {
          d->best = v;
          std::copy(p, p + 3 * d->count, d->bestX.begin());
        }
        return v;
      },
      &data);
  std::vector<double> start(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  double value = 0.0;
  try {
    opt.optimize(start, value);
  } catch (const std::exception&) {
    // Round-off and similar stops still leave the best point seen, which is what is kept.
  }
  std::copy(data.bestX.begin(), data.bestX.begin() + static_cast<std::ptrdiff_t>(n), x.begin());
  return data.best;
}

// Initial Q from the width of the residual's lobe around point p at half its height.
double QOfLobe(const std::vector<double>& r, size_t p, const Objective& obj) {
  const double half = r[p] / 2.0;
  size_t lo = p, hi = p;
  while (lo > 0 && (r[lo - 1] > half) == (r[p] > half) && std::abs(r[lo - 1]) > std::abs(half)) --lo;
  while (hi + 1 < r.size() && std::abs(r[hi + 1]) > std::abs(half) && (r[hi + 1] > 0) == (r[p] > 0)) ++hi;
  const double octaves = std::max(std::log2(obj.freq(hi) / obj.freq(lo)), 1.0 / kFitPointsPerOctave);
  const double ratio = std::exp2(octaves);
  return std::sqrt(ratio) / (ratio - 1.0);
}

std::optional<std::string> Check(const FitProblem& p) {
  const FitOptions& o = p.options;
  const rew::Measurement& m = p.measurement;
  if (m.freq.size() < rew::kMinMeasurementPoints || m.freq.size() != m.spl.size()) {
    return "The measurement has too few points.";
  }
  for (size_t i = 0; i < m.freq.size(); ++i) {
    if (!std::isfinite(m.freq[i]) || !std::isfinite(m.spl[i]) || (i > 0 && !(m.freq[i] > m.freq[i - 1]))) {
      return "The measurement's frequencies must increase and every value must be a number.";
    }
  }
  if (!(o.loHz >= kBandMinFreq && o.hiHz <= kBandMaxFreq && o.loHz * 1.5 <= o.hiHz)) {
    return Printf("The range %.0f ... %.0f Hz must lie within %d ... %d Hz and span more than half an octave.", o.loHz,
                  o.hiHz, kBandMinFreq, kBandMaxFreq);
  }
  if (m.freq.front() > o.loHz * 1.0001 || m.freq.back() < o.hiHz * 0.9999) {
    return Printf("The measurement covers %.0f ... %.0f Hz; the range %.0f ... %.0f Hz is not inside it.",
                  m.freq.front(), m.freq.back(), o.loHz, o.hiHz);
  }
  if (p.target.kind == TargetKind::kFile &&
      (p.target.file.freq.size() < rew::kMinMeasurementPoints || p.target.file.freq.front() > o.loHz * 1.0001 ||
       p.target.file.freq.back() < o.hiHz * 0.9999)) {
    return "The target file does not cover the range.";
  }
  if (!(o.maxBoostDb >= 0.0 && o.maxBoostDb <= kBandMaxGainDb)) {
    return Printf("The largest boost must lie within 0 ... %.0f dB.", double{kBandMaxGainDb});
  }
  if (o.smoothing != 0 && o.smoothing != 3 && o.smoothing != 6 && o.smoothing != 12) {
    return "Smoothing is 1/3, 1/6 or 1/12 octave.";
  }
  if (o.bands < 0 || p.freeBands <= 0) return "The output has no band the fit may use.";
  return std::nullopt;
}

}  // namespace

FitResult FitBands(const FitProblem& p) {
  FitResult out;
  if (auto why = Check(p)) {
    out.error = *why + " Nothing was changed.";
    return out;
  }
  const FitOptions& o = p.options;
  std::vector<double> freqs = FitFrequencies(o.loHz, o.hiHz);
  const std::vector<double> meas = MeasurementOn(p.measurement, freqs, o.smoothing);
  const std::vector<double> kept = FiltersOn(p.kept, freqs);
  const std::vector<double> now = FiltersOn(p.current, freqs);
  std::vector<double> base(freqs.size()), before(freqs.size());
  for (size_t i = 0; i < freqs.size(); ++i) {
    const double target = TargetAt(p.target, freqs[i]);
    base[i] = meas[i] + kept[i] - target;
    before[i] = meas[i] + now[i] - target;
  }
  out.rmsBeforeDb = MatchedRms(before);
  Objective obj(std::move(freqs), std::move(base));

  const double boost = o.cutsOnly ? 0.0 : std::min(o.maxBoostDb, double{kBandMaxGainDb});
  const Bounds bounds{std::log(std::max(o.loHz, double{kBandMinFreq})),
                      std::log(std::min(o.hiHz, double{kBandMaxFreq})),
                      std::log(double{kBandMinQ}),
                      std::log(double{kBandMaxQ}),
                      double{kBandMinGainDb},
                      std::max(boost, 1e-3)};
  const size_t wanted = static_cast<size_t>(o.bands > 0 ? std::min(o.bands, p.freeBands) : p.freeBands);

  // Greedy placement: each new band on the largest deviation it can correct.
  std::vector<double> x;
  std::vector<double> others(obj.size(), 0.0);  // dB of the bands placed so far
  double rms = obj.Rms(x.data(), 0, others);
  while (x.size() / 3 < wanted) {
    const std::vector<double> r = obj.Residual(x.data(), 0, others);
    size_t peak = r.size();
    double best = kSmallestDeviationDb;
    for (size_t i = 0; i < r.size(); ++i) {
      // A peak (r > 0) is cut; a dip is boosted only as far as boosts are allowed.
      const double worth = r[i] > 0 ? r[i] : std::min(-r[i], boost);
      if (worth > best) best = worth, peak = i;
    }
    if (peak == r.size()) break;
    std::vector<double> band = {std::log(obj.freq(peak)),
                                std::log(std::clamp(QOfLobe(r, peak, obj), double{kBandMinQ}, double{kBandMaxQ})),
                                std::clamp(-r[peak], double{kBandMinGainDb}, boost)};
    const double after = Refine(obj, band, 1, others, bounds, kSingleBandEvals);
    if (after > rms - 1e-3) break;  // this band cannot help, and neither could the next
    rms = after;
    const std::vector<double> db = obj.BandDb(band.data());
    for (size_t i = 0; i < others.size(); ++i) others[i] += db[i];
    x.insert(x.end(), band.begin(), band.end());
  }
  const size_t count = x.size() / 3;
  if (count > 0) {
    Refine(obj, x, count, std::vector<double>(obj.size(), 0.0), bounds,
           kJointEvalsPerParam * static_cast<int>(x.size()));
  }

  // On the amplifier's grid; the error is that of the bands as they will be sent.
  for (size_t k = 0; k < count; ++k) {
    EqBand b;
    b.freq = SnapFreq(std::exp(x[3 * k]));
    b.eqFactor = SnapQ(std::exp(x[3 * k + 1]));
    b.eqGain = SnapGain(std::min(x[3 * k + 2], boost));
    b.enable = 1;
    b.type = kBandTypePeakingCode;
    out.bands.push_back(b);
  }
  std::sort(out.bands.begin(), out.bands.end(), [](const EqBand& a, const EqBand& b) { return a.freq < b.freq; });
  std::vector<double> snapped;
  for (const EqBand& b : out.bands) {
    snapped.insert(snapped.end(), {std::log(double(b.freq)), std::log(double(b.eqFactor)), double(b.eqGain)});
  }
  const std::vector<double> none(obj.size(), 0.0);
  out.rmsAfterDb = obj.Rms(snapped.data(), out.bands.size(), none);
  // A band of a few tenths of a dB mostly follows the noise: it is left out when the error hardly
  // changes without it, so the installer gets fewer bands to read and check.
  for (size_t k = out.bands.size(); k-- > 0;) {
    if (std::abs(out.bands[k].eqGain) > kPrunableGainDb) continue;
    std::vector<double> without = snapped;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(3 * k),
                  without.begin() + static_cast<std::ptrdiff_t>(3 * k + 3));
    const double rms = obj.Rms(without.data(), out.bands.size() - 1, none);
    if (rms > out.rmsAfterDb + kPruneToleranceDb) continue;
    snapped = std::move(without);
    out.bands.erase(out.bands.begin() + static_cast<std::ptrdiff_t>(k));
    out.rmsAfterDb = rms;
  }
  if (out.bands.empty() || out.rmsAfterDb > out.rmsBeforeDb - kMinImprovementDb) {
    out.error = Printf("The fit cannot improve on the present error of %.2f dB in this range. Nothing was sent.",
                       out.rmsBeforeDb);
    out.bands.clear();
  }
  return out;
}

FitProblem ProblemForOutput(const SceneProfile& profile, int c, bool eqBypass, rew::Measurement measurement,
                            Target target, FitOptions options) {
  FitProblem p;
  p.measurement = std::move(measurement);
  p.target = std::move(target);
  p.options = options;
  p.current = CurveParamsOf(profile, c, eqBypass);
  p.kept = p.current;
  p.kept.bands.clear();
  for (const EqBand& b : profile.BandRow(c)) {
    if (b.type == kBandTypePeakingCode) ++p.freeBands;
    else p.kept.bands.push_back({double(b.freq), 0.0, double(b.eqFactor), b.type});
  }
  return p;
}

std::vector<std::optional<EqBand>> SlotsForOutput(const SceneProfile& profile, int c, const FitResult& fit) {
  std::vector<std::optional<EqBand>> slots;
  size_t next = 0;
  for (const EqBand& b : profile.BandRow(c)) {
    if (b.type != kBandTypePeakingCode) slots.emplace_back(b);
    else if (next < fit.bands.size()) slots.emplace_back(fit.bands[next++]);
    else slots.emplace_back(std::nullopt);
  }
  return slots;
}

std::vector<double> PredictedResponse(const rew::Measurement& m, const ChannelCurveParams& filters,
                                      std::span<const double> freqs) {
  std::vector<double> out = MeasurementOn(m, freqs, 0);
  const std::vector<double> f = FiltersOn(filters, freqs);
  for (size_t i = 0; i < out.size(); ++i) out[i] += f[i];
  return out;
}

}  // namespace rm::fit
