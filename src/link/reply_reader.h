#pragma once
// Bounded access to a reply payload. Decoders read only through it, so a short or malformed reply
// can never make them read past the bytes the framing handed over.
#include <cstddef>
#include <cstdint>

namespace rm {

class ReplyReader {
 public:
  ReplyReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  // Whether count bytes starting at offset are present.
  bool has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

  // Callers check has() first; a byte outside the payload reads as 0 rather than past the end.
  uint8_t u8(size_t offset) const { return offset < size_ ? data_[offset] : 0; }
  int8_t s8(size_t offset) const { return static_cast<int8_t>(u8(offset)); }
  uint16_t u16(size_t offset) const { return static_cast<uint16_t>(u8(offset) << 8 | u8(offset + 1)); }
  uint32_t u32_le(size_t offset) const {
    return static_cast<uint32_t>(u8(offset)) | static_cast<uint32_t>(u8(offset + 1)) << 8 |
           static_cast<uint32_t>(u8(offset + 2)) << 16 | static_cast<uint32_t>(u8(offset + 3)) << 24;
  }
  const uint8_t* data() const { return data_; }

  // Calls fn(index, offset) for index = first ... last whose entry of entry_size bytes, starting at
  // header + (index - first) * entry_size, lies wholly inside the payload; stops at the first
  // entry that does not. Nothing when first > last.
  template <class Fn>
  void for_each_entry(size_t header, unsigned first, unsigned last, size_t entry_size, Fn&& fn) const {
    for (unsigned index = first; index <= last; ++index) {
      const size_t offset = header + static_cast<size_t>(index - first) * entry_size;
      if (!has(offset, entry_size)) return;
      fn(index, offset);
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace rm
