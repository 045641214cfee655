#pragma once
// The amplifier's protocol as numbers: packet classes, op types, acknowledgement bytes, the USB ids,
// the reply each command gets and how long to wait for it. Framing, masking and the command table
// depend on this alone; the I/O that uses them is in link_core.h.
#include <cstdint>

namespace rm {

// Packet classes.
inline constexpr uint8_t CMD_DSP = 1;
inline constexpr uint8_t CMD_FLASH = 2;
inline constexpr uint8_t CMD_MCU = 3;
inline constexpr uint8_t CMD_DSP_DWRITE = 4;
inline constexpr uint8_t CMD_KTV = 7;
// Op types.
inline constexpr uint8_t OP_SET = 0xBB;
inline constexpr uint8_t OP_GET = 0x66;
inline constexpr uint8_t OP_UPDATE = 0xDD;
inline constexpr uint8_t OP_ACK = 0xEE;
// Acknowledgement status bytes.
inline constexpr uint8_t ACK_READY = 0x0A;
inline constexpr uint8_t ACK_NOT_READY = 0x60;
// The MCU command that opens a connection; the device answers it with a report of itself.
inline constexpr uint8_t MCU_HANDSHAKE = 0x08;

inline constexpr uint16_t AMP_VENDOR_ID = 0x0483;
inline constexpr uint16_t AMP_PRODUCT_ID = 0x5750;

// Read time-outs of the direct path, in ms.
inline constexpr int READ_TIMEOUT_DEFAULT = 10000;
inline constexpr int READ_TIMEOUT_SCENE = 20000;
inline constexpr int READ_TIMEOUT_SHORT = 500;
inline constexpr int READ_TIMEOUT_MODE = 1000;
inline constexpr int READ_TIMEOUT_FACTORY = 30000;
// The handshake is answered at once by a device that is there; a silent one must not hold a connect
// for long, so its attempts together stay within 5 s.
inline constexpr int READ_TIMEOUT_HANDSHAKE = 1000;

// The reply a read waits for: class, subcommand and the op type the device answers the command with.
struct AwaitedReply {
  uint8_t cls = 0;
  uint8_t subcmd = 0;
  uint8_t optype = 0;
};

// The reply a command gets: OP_UPDATE for a request and for the handshake (which reports the
// device), OP_ACK for every other setter.
AwaitedReply expected_reply(uint8_t cls, uint8_t subcmd, uint8_t optype);

// How this model lays out the payloads whose format differs between models.
struct LinkConfig {
  uint8_t expected_model = 0x5E;
  int32_t link_channel_count = 10;
  int32_t output_channel_count = 10;
  int32_t trim_format = 0;
  int32_t noise_to_main = 0;
};

}  // namespace rm
