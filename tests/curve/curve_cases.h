#pragma once
// Channel settings used by several curve tests and by the benchmark's accuracy companion: a
// seeded generator of realistic channels and the hard cases of the double-precision evaluation.
#include <random>
#include <vector>

#include "curve/channel_curve.h"

namespace rm::test {

inline ChannelCurveParams RandomChannel(std::mt19937& rng, int bandCount) {
  std::uniform_real_distribution<double> logFreq(std::log10(20.0), std::log10(20000.0));
  std::uniform_real_distribution<double> gain(-18.0, 12.0);
  std::uniform_real_distribution<double> q(0.5, 9.0);
  std::uniform_int_distribution<int> order(0, 9);
  std::uniform_int_distribution<int> type(0, 3);
  std::uniform_int_distribution<int> coin(0, 3);
  ChannelCurveParams p;
  p.hp = {std::round(std::pow(10.0, logFreq(rng))), order(rng), type(rng), coin(rng) == 0};
  p.lp = {std::round(std::pow(10.0, logFreq(rng))), order(rng), type(rng), coin(rng) == 0};
  for (int j = 0; j < bandCount; ++j) {
    p.bands.push_back(
        {std::round(std::pow(10.0, logFreq(rng))), coin(rng) == 0 ? 0.0 : gain(rng), q(rng), coin(rng) == 0 ? 1 : 0});
  }
  return p;
}

// Order-8 high-pass and low-pass and 21 boosted or cut bands: the heaviest channel.
inline ChannelCurveParams HeavyChannel() {
  ChannelCurveParams p;
  p.hp = {80.0, 8, 1, false};
  p.lp = {12000.0, 8, 2, false};
  const double freqs[21] = {20,  28,   40,   56,   80,   112,  160,  220,   315,   450,  630,
                            890, 1250, 1800, 2500, 3600, 5000, 7100, 10000, 14000, 20000};
  for (int j = 0; j < 21; ++j) {
    p.bands.push_back({freqs[j], (j % 2 ? -1.0 : 1.0) * (1.5 + 0.5 * j), 0.5 + 0.4 * j, 0});
  }
  return p;
}

inline std::vector<ChannelCurveParams> HardChannels() {
  std::vector<ChannelCurveParams> v;
  const CrossoverFilterParams off{20.0, 0, 0, true};
  // Low-frequency high-Q bands: the denominators nearly cancel on the lowest grid points.
  v.push_back({off, off, {{20.0, 12.0, 9.0, 0}, {20.0, -18.0, 9.0, 0}, {28.0, 12.0, 9.0, 0}, {20.0, 0.0, 9.0, 1}}});
  v.push_back({off, off, {{20.0, 12.0, 9.0, 0}, {21.0, 12.0, 9.0, 0}, {22.0, 12.0, 9.0, 0}, {23.0, 12.0, 9.0, 0}}});
  // Deep stop bands: steep filters far from their corners, sections near and at the floor.
  v.push_back({{20000.0, 8, 1, false}, {20.0, 8, 1, false}, {}});
  v.push_back({{20.0, 8, 3, false}, {20000.0, 8, 3, false}, {}});
  v.push_back({{2000.0, 8, 2, false}, {25.0, 8, 2, false}, {{1000.0, -18.0, 0.5, 0}}});
  v.push_back({{30000.0, 7, 1, false}, {20.0, 7, 3, false}, {}});
  // Phase wrap-around: many all-pass bands and steep filters turn the phase through many half turns.
  ChannelCurveParams wrap{{200.0, 8, 1, false}, {5000.0, 8, 3, false}, {}};
  for (int j = 0; j < 21; ++j) wrap.bands.push_back({100.0 * (j + 1), 0.0, 9.0, 1});
  v.push_back(wrap);
  return v;
}

}  // namespace rm::test
