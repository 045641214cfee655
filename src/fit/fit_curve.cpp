/*
 * Samples the fit's curves in dB on one log-spaced grid: FitFrequencies makes the grid, and
 * TargetAt, MeasurementOn and FiltersOn each give one value per grid point, so their vectors line
 * up index by index. MatchedRms then scores a difference of such vectors after taking out its
 * mean.
 */
#include "fit/fit_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "curve/section_eval.h"

namespace rm::fit {

double TargetAt(const Target& target, double hz) {
  switch (target.kind) {
    case TargetKind::kFlat: return 0.0;
    case TargetKind::kHouse: {
      // The corner is held at 1 Hz or more so a zero corner cannot divide by zero. Example: bassDb
      // 6, corner 120 Hz, tilt -1 dB/decade at 60 Hz gives r = 0.5, 6 / 1.25 = 4.8, plus 1.22 from
      // the tilt, about 6.0 dB.
      const double r = hz / std::max(target.cornerHz, 1.0);
      return target.bassDb / (1.0 + r * r) + target.tiltDbPerDecade * std::log10(hz / 1000.0);
    }
    case TargetKind::kFile: return rew::LevelAt(target.file, hz);
  }
  // Reached only by a kind value outside the three cases.
  return 0.0;
}

std::vector<double> FitFrequencies(double loHz, double hiHz) {
  const double octaves = std::log2(hiHz / loHz);
  // Example: 20 ... 20000 Hz is 9.97 octaves, times 24 rounds up to 240 steps, so 241 points; at
  // least one step, so even hi <= lo gives the two points lo and hi.
  const int steps = std::max(1, static_cast<int>(std::ceil(octaves * kFitPointsPerOctave)));
  std::vector<double> out(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) out[static_cast<size_t>(i)] = loHz * std::pow(hiHz / loHz, double(i) / steps);
  return out;
}

std::vector<double> MeasurementOn(const rew::Measurement& m, std::span<const double> freqs, int smoothing) {
  std::vector<double> out(freqs.size());
  constexpr int kSamples = 16;
  for (size_t i = 0; i < freqs.size(); ++i) {
    // Zero or a negative value means no smoothing.
    if (smoothing <= 0) {
      out[i] = rew::LevelAt(m, freqs[i]);
      continue;
    }
    const double half = 0.5 / smoothing;  // octaves either side
    double sum = 0.0;
    for (int k = 0; k <= kSamples; ++k) {
      // 17 samples evenly spaced in octaves from -half to +half, ends included; for N = 3 they sit
      // 1/48 octave apart.
      const double oct = -half + 2.0 * half * k / kSamples;
      sum += rew::LevelAt(m, freqs[i] * std::exp2(oct));
    }
    out[i] = sum / (kSamples + 1);
  }
  return out;
}

std::vector<double> FiltersOn(const ChannelCurveParams& params, std::span<const double> freqs) {
  const std::vector<Biquad> sections = ChannelSections(params);
  std::vector<double> out(freqs.size(), 0.0);
  for (size_t i = 0; i < freqs.size(); ++i) {
    const double w = 2.0 * std::numbers::pi * freqs[i] / kCurveSampleRate;
    const double c = std::cos(w), s = std::sin(w);
    double db = 0.0;
    for (const Biquad& f : sections) {
      // Sine and cosine are computed once per frequency and shared by every section; a section
      // whose power is at or below kFloorPower adds kFloorDb instead of the log of near zero.
      const double p = PowerOf(EvaluateSectionAt(f, c, s));
      db += p > kFloorPower ? 10.0 * std::log10(p) : kFloorDb;
    }
    out[i] = db;
  }
  return out;
}

double MatchedRms(std::span<const double> diff) {
  if (diff.empty()) return 0.0;
  double sum = 0.0, sq = 0.0;
  for (double d : diff) {
    sum += d;
    sq += d * d;
  }
  const double n = static_cast<double>(diff.size());
  const double mean = sum / n;
  // The variance about the mean, held at zero or more against round-off. Example: {1, 3} gives
  // mean 2, mean square 5, result 1; a constant offset gives 0.
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

}  // namespace rm::fit
