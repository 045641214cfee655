/*
 * Produces the noise and clip readings the amplifier reports from one seeded generator, so a given
 * seed always gives the same sequence. Each input's noise level is kept in tenths of a dB and
 * moves a little on every reading.
 */
#include "sim/live_readings.h"

#include <algorithm>

namespace rm::sim {

LiveReadings::LiveReadings(uint64_t seed) : rnd_(seed ^ 0x4E015Eull) {
  for (auto& n : noise_x10_) n = -900 + rnd_.below(300);  // −90 … −60 dB
}

std::vector<uint8_t> LiveReadings::noise_reply(int first, int last) {
  const ClippedRange range = clip_range(first, last, INPUTS, 2, 2);
  if (!range.answerable) return {};
  last = range.last;
  std::vector<uint8_t> out = {static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
  for (int c = first; c <= last; ++c) {
    int& n = noise_x10_[static_cast<size_t>(c)];
    n = std::clamp(n + rnd_.below(41) - 20, -990, -300);  // ±2 dB per reading, within −99 … −30 dB
    const int shifted = n + 1000;                         // noise + 100 dB, in tenths
    // Example: a level of −73.5 dB is stored as −735, shifts to 265 and is sent as 26 and 5.
    out.push_back(static_cast<uint8_t>(shifted / 10));
    out.push_back(static_cast<uint8_t>(shifted % 10));
  }
  return out;
}

std::vector<uint8_t> LiveReadings::clip_reply(uint8_t source, int first, int last, int channels) {
  const ClippedRange range = clip_range(first, last, channels, 3, 1);
  if (!range.answerable) return {};
  last = range.last;
  std::vector<uint8_t> out = {source, static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
  // About one reading in ten reports a clip.
  for (int c = first; c <= last; ++c) out.push_back(rnd_.below(10) == 0 ? 1 : 0);  // clips now and then
  return out;
}

}  // namespace rm::sim
