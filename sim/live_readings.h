#pragma once
// What the amplifier measures while it plays: the noise level of each input and the clip flags
// of inputs and outputs. Each reading moves a little from the last one (a seeded random walk),
// so the noise-threshold dialog and the mixer lamps see values that change plausibly.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/amp_protocol.h"
#include "sim/sim_random.h"

namespace rm::sim {

class LiveReadings {
 public:
  explicit LiveReadings(uint64_t seed);

  // Input noise reply: first, last, then per input noise + 100 (integer) and tenths.
  std::vector<uint8_t> noise_reply(int first, int last);
  // Clip flags reply: source, first, last, one flag per channel.
  std::vector<uint8_t> clip_reply(uint8_t source, int first, int last, int channels);

 private:
  SimRandom rnd_;
  std::array<int, INPUTS> noise_x10_{};
};

}  // namespace rm::sim
