#pragma once
// Numbers the amplifier's firmware answers to: packet classes, op types, status bytes and the
// sizes of its parameter memory. Kept apart from the link's own constants so that the device
// side is written from the protocol, not from the host's code.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rm::sim {

inline constexpr uint8_t CLS_DSP = 1;
inline constexpr uint8_t CLS_FLASH = 2;
inline constexpr uint8_t CLS_MCU = 3;
inline constexpr uint8_t CLS_KTV = 7;

inline constexpr uint8_t OPC_SET = 0xBB;
inline constexpr uint8_t OPC_GET = 0x66;
inline constexpr uint8_t OPC_UPDATE = 0xDD;
inline constexpr uint8_t OPC_ACK = 0xEE;

inline constexpr uint8_t STATUS_READY = 0x0A;
inline constexpr uint8_t STATUS_NOT_READY = 0x60;
inline constexpr uint8_t HANDSHAKE_ABNORMAL = 0xF0;
inline constexpr uint8_t HANDSHAKE_NORMAL = 0x00;
inline constexpr uint8_t HANDSHAKE_BOOTLOADER = 0x01;

inline constexpr int OUTPUTS = 10;
inline constexpr int INPUTS = 12;
inline constexpr int SOURCES = 9;
inline constexpr int SCENE_SLOTS = 10;
inline constexpr int OUTPUT_BANDS_WIDE = 21;    // outputs 0-3
inline constexpr int OUTPUT_BANDS_NARROW = 11;  // outputs 4-9
inline constexpr int INPUT_BANDS = 10;
inline constexpr int LINK_PAIRS = OUTPUTS / 2;
inline constexpr int BRIDGE_VALUES = 20;
inline constexpr int SCENE_NAME_SIZE = 16;
inline constexpr int CAL_SPECTRUM_POINTS = 121;
inline constexpr int CAL_EQ_BANDS = 11;

// Largest reply payload that still fits one 64-byte input report with its frame around it.
inline constexpr size_t MAX_REPLY_PAYLOAD = 57;

// A requested channel or band range clipped to what exists (count) and to what one reply can
// carry (header bytes, then entry bytes per item). A request that names items of which none
// exists cannot be answered with a range and gets ACK_NOT_READY instead; an empty request
// (last < first) is echoed as it came.
struct ClippedRange {
  int first;
  int last;
  bool answerable;
};
inline ClippedRange clip_range(int first, int last, int count, size_t header, size_t entry) {
  int clipped = last;
  if (clipped > count - 1) clipped = count - 1;
  const int fit = first + static_cast<int>((MAX_REPLY_PAYLOAD - header) / entry) - 1;
  if (clipped > fit) clipped = fit;
  return {first, clipped, !(last >= first && clipped < first)};
}

inline int output_bands(int output) { return output < 4 ? OUTPUT_BANDS_WIDE : OUTPUT_BANDS_NARROW; }

// One parsed command as the firmware sees it.
struct Request {
  uint8_t cls = 0;
  uint8_t sub = 0;
  uint8_t op = 0;
  std::vector<uint8_t> payload;
};

// One frame the firmware sends back.
struct Reply {
  uint8_t cls = 0;
  uint8_t sub = 0;
  uint8_t op = 0;
  std::vector<uint8_t> payload;
};

inline Reply ack(const Request& r, uint8_t status) { return Reply{r.cls, r.sub, OPC_ACK, {status}}; }
inline Reply update(const Request& r, std::vector<uint8_t> payload) {
  return Reply{r.cls, r.sub, OPC_UPDATE, std::move(payload)};
}

}  // namespace rm::sim
