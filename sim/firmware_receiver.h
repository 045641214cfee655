#pragma once
// The receiving end of a firmware transfer. The MCU image arrives in 32-byte blocks from its end
// towards its start (every offset a multiple of 32, each 32 below the one before, the last at 0);
// the DSP image arrives in chunks of up to 50 bytes from its start, each at the offset where the
// previous one ended. Any other order, a repeated or a missing piece marks the transfer broken,
// and a broken or incomplete transfer is not installed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rm::sim {

enum class ImageKind : uint8_t { None, Mcu, Bootloader, Flash };

inline constexpr size_t MCU_BLOCK_BYTES = 32;
inline constexpr size_t FLASH_CHUNK_BYTES = 50;

// What the device knows about the transfer in progress or the last one.
struct TransferRecord {
  ImageKind kind = ImageKind::None;
  std::array<uint8_t, 4> head{};
  size_t pieces = 0;           // blocks or chunks accepted
  bool broken = false;         // a piece came out of order, twice, or malformed
  bool complete = false;       // every byte arrived (MCU: offset 0 reached; flash: finished)
  bool finished = false;       // the finish command arrived
  std::string error;           // first problem seen
  std::vector<uint8_t> image;  // MCU: up to the end of the first block (zero-padded tail)
};

class FirmwareReceiver {
 public:
  void start(ImageKind kind, const std::array<uint8_t, 4>& head);
  // Returns false when the piece does not continue the transfer (the transfer is then broken).
  bool mcu_block(uint32_t offset, const uint8_t* data);
  bool flash_chunk(uint32_t offset, const uint8_t* data, size_t count);
  void finish();
  void abandon() { active_ = false; }
  // The device saw a piece it cannot place: the transfer is broken.
  void mark_out_of_order() { fail("piece out of order"); }

  bool active() const { return active_; }
  const TransferRecord& record() const { return record_; }

 private:
  void fail(const std::string& why);

  bool active_ = false;
  bool flash_short_seen_ = false;
  uint32_t next_offset_ = 0;
  TransferRecord record_;
};

}  // namespace rm::sim
