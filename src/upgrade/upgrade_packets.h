#pragma once
// The upgrade commands: their subcommands and the payloads of the start, block and chunk packets.
// All multi-byte fields are big-endian.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rm::upgrade {

// CMD_MCU subcommands.
inline constexpr uint8_t MCU_ENTER_UPG_MODE = 0x01;
inline constexpr uint8_t MCU_UPG_START = 0x02;
inline constexpr uint8_t MCU_UPG_DATA = 0x03;
inline constexpr uint8_t MCU_UPG_FINISH = 0x04;
inline constexpr uint8_t MCU_ENTER_BL_UPG_MODE = 0xA0;
inline constexpr uint8_t BL_UPG_START = 0xA1;
inline constexpr uint8_t BL_UPG_DATA = 0xA2;
inline constexpr uint8_t BL_UPG_FINISH = 0xA3;
// CMD_FLASH subcommands.
inline constexpr uint8_t FLASH_CHIP_ERASE = 0x02;
inline constexpr uint8_t FLASH_UPG_START = 0x03;
inline constexpr uint8_t FLASH_UPG_DATA = 0x04;
inline constexpr uint8_t FLASH_UPG_FINISH = 0x05;

inline constexpr size_t MCU_BLOCK_BYTES = 32;
inline constexpr size_t MCU_BLOCK_PAYLOAD = 4 + MCU_BLOCK_BYTES;
inline constexpr size_t FLASH_CHUNK_BYTES = 50;

// Offset, then the image bytes [offset, offset + count) zero-padded to 32 data bytes.
std::vector<uint8_t> mcu_block_payload(std::span<const uint8_t> image, uint32_t offset, size_t count);
// Offset, count, then the count image bytes from offset.
std::vector<uint8_t> flash_chunk_payload(std::span<const uint8_t> image, uint32_t offset, size_t count);

// The length of the first (highest) MCU block: the image size modulo 32, or a whole block.
size_t first_mcu_block(size_t image_size);

}  // namespace rm::upgrade
