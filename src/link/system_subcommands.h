#pragma once
// Subcommand numbers of the replies outside CMD_DSP: the microcontroller's (CMD_MCU), the scene
// store's (CMD_FLASH) and the karaoke effects' (CMD_KTV), as the reply table and the model's
// appliers name them. The handshake's number is in protocol.h, with the connection it opens.
#include <cstdint>

namespace rm {

inline constexpr uint8_t MCU_FLASH_VERSION = 0x0B;
inline constexpr uint8_t MCU_BOOTLOADER_VERSION = 0x0C;
inline constexpr uint8_t MCU_PASSWORD = 0x0D;
inline constexpr uint8_t MCU_DEVICE_INFO = 0x41;
inline constexpr uint8_t MCU_INIT = 0x60;
inline constexpr uint8_t MCU_POWER_OFF_DELAY = 0x91;
inline constexpr uint8_t MCU_ACC = 0x92;
inline constexpr uint8_t MCU_PING = 0x93;
inline constexpr uint8_t MCU_USB_POWER_PIN = 0x95;

inline constexpr uint8_t FLASH_SCENE_SAVE = 0x08;
inline constexpr uint8_t FLASH_SCENE_LOAD = 0x09;
inline constexpr uint8_t FLASH_SCENE_DELETE = 0x0A;
inline constexpr uint8_t FLASH_SCENE_NAME = 0x0B;
inline constexpr uint8_t FLASH_SCENE_ID = 0x0E;
inline constexpr uint8_t FLASH_SCENE_VALID = 0x0F;

// Karaoke kinds 1-10; the echo delay is the one 16-bit value, bass and treble the signed ones.
inline constexpr uint8_t KTV_FIRST = 1;
inline constexpr uint8_t KTV_ECHO_DELAY = 5;
inline constexpr uint8_t KTV_BASS = 9;
inline constexpr uint8_t KTV_TREBLE = 10;

}  // namespace rm
