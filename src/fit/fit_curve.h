#pragma once
// The curves a fit works on, each sampled on the fit's own log-spaced frequencies: the measurement
// (optionally smoothed), the target, and the response of an output's filters. All in dB.
#include <span>
#include <vector>

#include "curve/channel_curve.h"
#include "rew/measurement_text.h"

namespace rm::fit {

enum class TargetKind { kFlat, kHouse, kFile };

struct Target {
  TargetKind kind = TargetKind::kFlat;
  // House curve: a bass rise of bassDb below cornerHz (half of it at the corner) and a tilt in dB
  // per decade around 1 kHz.
  double bassDb = 0.0;
  double cornerHz = 120.0;
  double tiltDbPerDecade = 0.0;
  rew::Measurement file;  // kFile: the curve to follow (its level does not matter)
};

double TargetAt(const Target& target, double hz);

// Points per octave of the fit's frequencies: fine enough for a band of Q 9 (about 1/6 octave).
inline constexpr int kFitPointsPerOctave = 24;
// lo ... hi with kFitPointsPerOctave points per octave, both ends included.
std::vector<double> FitFrequencies(double loHz, double hiHz);

// The measurement at each frequency; with smoothing 1/N octave (N = 3, 6, 12), the mean level over
// the N-th of an octave around it. 0 means no smoothing.
std::vector<double> MeasurementOn(const rew::Measurement& m, std::span<const double> freqs, int smoothing);

// The magnitude of an output's filters (crossover corners and bands) at each frequency.
std::vector<double> FiltersOn(const ChannelCurveParams& params, std::span<const double> freqs);

// RMS of (a - b) after their mean difference is taken out: levels are matched before comparing.
double MatchedRms(std::span<const double> diff);

}  // namespace rm::fit
