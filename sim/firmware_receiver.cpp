/*
 * Collects a firmware image piece by piece and records in a TransferRecord whether it arrived
 * whole and in order. start() resets the record for a new kind, then mcu_block() or flash_chunk()
 * checks each piece against next_offset_, and finish() decides whether the image is complete. A
 * rejected piece sets broken and keeps only the first error text, and later pieces are still
 * checked.
 */
#include "sim/firmware_receiver.h"

#include <algorithm>

namespace rm::sim {

void FirmwareReceiver::start(ImageKind kind, const std::array<uint8_t, 4>& head) {
  record_ = TransferRecord{};
  record_.kind = kind;
  record_.head = head;
  active_ = true;
  flash_short_seen_ = false;
  next_offset_ = 0;
}

void FirmwareReceiver::fail(const std::string& why) {
  if (!record_.broken) record_.error = why;
  record_.broken = true;
}

bool FirmwareReceiver::mcu_block(uint32_t offset, const uint8_t* data) {
  if (!active_ || (record_.kind != ImageKind::Mcu && record_.kind != ImageKind::Bootloader)) {
    fail("MCU block outside an MCU transfer");
    return false;
  }
  if (offset % MCU_BLOCK_BYTES != 0) {
    fail("MCU block at an offset that is not a multiple of 32");
    return false;
  }
  if (record_.pieces == 0) {
    // The first block sizes the image: a first block at offset 96 makes it 128 bytes, and the
    // blocks at 64, 32 and 0 must then follow.
    record_.image.assign(offset + MCU_BLOCK_BYTES, 0);
  } else if (record_.complete || offset != next_offset_) {
    fail("MCU block out of order");
    return false;
  }
  std::copy_n(data, MCU_BLOCK_BYTES, record_.image.begin() + offset);
  ++record_.pieces;
  if (offset == 0) record_.complete = true;
  else next_offset_ = offset - static_cast<uint32_t>(MCU_BLOCK_BYTES);
  return true;
}

bool FirmwareReceiver::flash_chunk(uint32_t offset, const uint8_t* data, size_t count) {
  if (!active_ || record_.kind != ImageKind::Flash) {
    fail("flash chunk outside a flash transfer");
    return false;
  }
  if (count == 0 || count > FLASH_CHUNK_BYTES) {
    fail("flash chunk with a bad byte count");
    return false;
  }
  // Any chunk after a short one is out of order.
  if (offset != next_offset_ || flash_short_seen_) {
    fail("flash chunk out of order");
    return false;
  }
  record_.image.insert(record_.image.end(), data, data + count);
  ++record_.pieces;
  next_offset_ += static_cast<uint32_t>(count);
  flash_short_seen_ = count < FLASH_CHUNK_BYTES;  // only the last chunk may be short
  return true;
}

void FirmwareReceiver::finish() {
  record_.finished = true;
  // A flash image is complete once finished with at least one accepted chunk and no failure; an
  // MCU image was marked complete when offset 0 arrived.
  if (record_.kind == ImageKind::Flash) record_.complete = record_.pieces > 0 && !record_.broken;
  if (!record_.complete && record_.error.empty()) record_.error = "finished before every byte arrived";
  active_ = false;
}

}  // namespace rm::sim
