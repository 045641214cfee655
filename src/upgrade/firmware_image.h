#pragma once
// Firmware image layouts, parsed from bytes already in memory (no I/O here).
//
// Single image (big-endian): FW_ID (1: MCU, 2: DSP), FW_MODEL_ID, HEAD (4 opaque bytes, sent with
// the start command), the payload (file size - 14 bytes), `last` (4 opaque bytes, summed, never
// sent), and the 32-bit wrapping sum of every byte before it.
//
// Merged image: two head bytes (one of them 0x73), the part count, one 32-bit size per part, then
// the parts back to back, each laid out as a single image: the MCU part first, the DSP part next.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "upgrade/upgrade_codes.h"

namespace rm::upgrade {

inline constexpr size_t IMAGE_FRAMING_BYTES = 14;  // kind, model, HEAD, last, checksum
inline constexpr size_t MAX_SINGLE_IMAGE_FILE = 0x100000;
inline constexpr size_t MAX_MERGED_IMAGE_FILE = 0x200000;
inline constexpr size_t MAX_MERGED_PARTS = 5;
inline constexpr uint8_t MERGED_HEAD_MARK = 0x73;
inline constexpr uint8_t FW_ID_MCU = 1;
inline constexpr uint8_t FW_ID_DSP = 2;

struct FirmwareImage {
  uint8_t fw_id = 0;
  uint8_t model_id = 0;
  std::array<uint8_t, 4> head{};
  std::vector<uint8_t> payload;
  std::array<uint8_t, 4> last{};
  uint32_t stored_checksum = 0;
  uint32_t computed_checksum = 0;

  bool checksum_matches() const { return stored_checksum == computed_checksum; }
};

// What an accepted image must be.
struct ImageRules {
  int required_fw_id = -1;  // -1: the kind byte is not checked (flash files)
  uint8_t model_id = PC_MODEL_ID;
  bool no_check_id = false;  // skip the model check
};

// Why an image was refused, for the user (the problem text is for the log).
enum class ImageFault {
  None,
  Size,      // shorter than the framing, or larger than the layout allows
  Layout,    // a merged image's header or part table is broken
  Kind,      // an MCU image where a DSP image belongs, or the other way round
  Model,     // made for another amplifier model
  Checksum,  // damaged: the stored sum does not match
};

struct ImageParse {
  int status = UPG_FILE_INVALID;
  ImageFault fault = ImageFault::Size;
  FirmwareImage image;
  std::string problem;  // why it was refused, for the log; empty when valid
};

struct MergedParse {
  int status = UPG_FILE_INVALID;
  ImageFault fault = ImageFault::Layout;
  FirmwareImage mcu;
  FirmwareImage dsp;
  std::string problem;
};

// The 32-bit wrapping sum of the bytes, each taken as unsigned.
uint32_t image_checksum(std::span<const uint8_t> bytes);

// One single image (a whole file, or one part of a merged file) checked against the rules.
ImageParse parse_single_image(std::span<const uint8_t> bytes, const ImageRules& rules);

// A merged image: the MCU part must carry FW_ID 1, the DSP part FW_ID 2. A table declaring fewer
// than two or more than MAX_MERGED_PARTS parts, a part shorter than the single-image framing, or
// parts running past the end of the file make it invalid.
MergedParse parse_merged_image(std::span<const uint8_t> bytes, uint8_t model_id, bool no_check_id);

// Bytes of a valid single image file with this content (tests, the fuzzer's seeds).
std::vector<uint8_t> build_single_image(uint8_t fw_id, uint8_t model_id, const std::array<uint8_t, 4>& head,
                                        std::span<const uint8_t> payload, const std::array<uint8_t, 4>& last = {});

}  // namespace rm::upgrade
