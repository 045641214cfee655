#pragma once
// Generated firmware images for the tests: the right layout, model 94, a valid checksum unless a
// case spoils one field on purpose.
#include <array>
#include <cstdint>
#include <vector>

#include "upgrade/firmware_image.h"

namespace rm::upgrade::test {

using Bytes = std::vector<uint8_t>;

// A recognisable payload: each byte depends on its position and the salt.
inline Bytes payload_of(size_t size, uint8_t salt) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + salt);
  return out;
}

inline Bytes mcu_image(size_t payload_size, std::array<uint8_t, 4> head = {1, 28, 0xA5, 0x5A}) {
  return build_single_image(FW_ID_MCU, PC_MODEL_ID, head, payload_of(payload_size, 3), {9, 8, 7, 6});
}

inline Bytes dsp_image(size_t payload_size, std::array<uint8_t, 4> head = {0x20, 0x26, 0x12, 0x13}) {
  return build_single_image(FW_ID_DSP, PC_MODEL_ID, head, payload_of(payload_size, 71), {1, 2, 3, 4});
}

inline void put_be32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A merged file: head bytes, the declared sizes, then the parts as given.
inline Bytes merged_image(const std::vector<Bytes>& parts, std::array<uint8_t, 2> head = {0x73, 0x00},
                          std::vector<uint32_t> declared = {}) {
  if (declared.empty())
    for (const Bytes& p : parts) declared.push_back(static_cast<uint32_t>(p.size()));
  Bytes out{head[0], head[1], static_cast<uint8_t>(declared.size())};
  for (uint32_t size : declared) put_be32(out, size);
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace rm::upgrade::test
