/*
 * Builds the payloads of upgrade data packets. Each payload starts with the image offset as four
 * big-endian bytes. An MCU block is then padded to a fixed size, while a flash chunk carries a
 * length byte and at most 50 data bytes.
 */
#include "upgrade/upgrade_packets.h"

#include <algorithm>

namespace rm::upgrade {
namespace {

void put_be32(std::vector<uint8_t>& out, uint32_t value) {
  // Shifts of 24, 16, 8 and 0 put the most significant byte first: 0x00012345 becomes 00 01 23 45.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::vector<uint8_t> mcu_block_payload(std::span<const uint8_t> image, uint32_t offset, size_t count) {
  std::vector<uint8_t> out;
  out.reserve(MCU_BLOCK_PAYLOAD);
  put_be32(out, offset);
  const auto data = image.subspan(offset, std::min(count, MCU_BLOCK_BYTES));
  out.insert(out.end(), data.begin(), data.end());
  // A block shorter than 32 bytes is zero-filled, so every MCU payload is exactly 36 bytes.
  out.resize(MCU_BLOCK_PAYLOAD, 0);
  return out;
}

std::vector<uint8_t> flash_chunk_payload(std::span<const uint8_t> image, uint32_t offset, size_t count) {
  std::vector<uint8_t> out;
  const auto data = image.subspan(offset, std::min(count, FLASH_CHUNK_BYTES));
  out.reserve(5 + data.size());
  put_be32(out, offset);
  out.push_back(static_cast<uint8_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

size_t first_mcu_block(size_t image_size) {
  // For a 2000-byte image, 2000 % 32 = 16, so the first block has 16 bytes; for 2048 bytes it is a
  // whole 32.
  const size_t tail = image_size % MCU_BLOCK_BYTES;
  return tail != 0 ? tail : MCU_BLOCK_BYTES;
}

}  // namespace rm::upgrade
