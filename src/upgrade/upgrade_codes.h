#pragma once
// The numbers of the firmware upgrade: what loading and starting return, the transfer states kept
// in the device link's upgrade state (the controller ignores plug events in UPG_ENTER and
// UPG_START), what is being upgraded, and the two final results of a transfer step.
#include <cstdint>

namespace rm::upgrade {

// Returned by the image parsers and by UpgradeStart.
enum UpgradeStatus : int {
  UPG_FILE_VALID = 0,       // image loaded and valid (UpgradeStart: the device accepted the start)
  UPG_FILE_OPEN_ERROR = 1,  // the file could not be opened or read
  UPG_FILE_INVALID = 2,     // wrong name, too large or too small, wrong kind, wrong model or bad checksum
  UPG_CONNECT_FAIL = 3,     // the device is not connected
  UPG_START_FAIL = 4,       // no upgrade mode, the start refused, or the start never acknowledged
};

// Values of the link's upgrade state.
enum UpgradeState : int32_t {
  UPG_IDLE = 0,
  UPG_ENTER = 0x10,                 // an MCU image is loaded; upgrade mode not confirmed yet
  UPG_START = 0x20,                 // the device is in upgrade mode
  UPG_SEND_BIN_DATA = 0x30,         // the next block may be sent
  UPG_WAITING_BIN_DATA_ACK = 0x31,  // a block was sent; its acknowledgement is awaited
  UPG_FINISH = 0x40,                // every block and the finish command were sent
  UPG_FAIL = 0x50,                  // refused, or the device went away
  UPG_CHIP_ERASED = 0x60,           // the flash chip erase was acknowledged
};

// What an upgrade writes (upg_device).
enum UpgradeTarget : uint8_t {
  UPG_TARGET_NONE = 0,
  UPG_TARGET_FLASH = 1,       // the DSP image in the flash
  UPG_TARGET_MCU = 2,         // the MCU application
  UPG_TARGET_BOOTLOADER = 3,  // the MCU bootloader
};

// UpgradeStep results above the progress range 0 ... 100.
inline constexpr uint8_t UPG_RESULT_FINISHED = 101;
inline constexpr uint8_t UPG_RESULT_FAILED = 255;

// The model byte every image for this amplifier carries.
inline constexpr uint8_t PC_MODEL_ID = 0x5E;

}  // namespace rm::upgrade
