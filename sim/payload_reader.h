#pragma once
// Reads the payload of a received command field by field, the way the firmware walks its
// receive buffer. A read past the end yields 0 and marks the reader short, so a truncated
// command is recognised instead of being read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rm::sim {

class PayloadReader {
 public:
  explicit PayloadReader(const std::vector<uint8_t>& payload) : data_(payload) {}

  uint8_t u8() {
    if (pos_ >= data_.size()) {
      short_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  int8_t s8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() {
    const uint16_t hi = u8();
    return static_cast<uint16_t>((hi << 8) | u8());
  }
  uint32_t u32() {
    const uint32_t hi = u16();
    return (hi << 16) | u16();
  }
  uint32_t u32_le() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    return v;
  }
  size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  // True while every read so far was inside the payload.
  bool ok() const { return !short_; }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
  bool short_ = false;
};

inline void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace rm::sim
