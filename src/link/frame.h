#pragma once
// Packet framing: a frame is AA 55, length (n + 3), class, subcommand, op type, n payload bytes
// and a checksum; one frame is sent per 65-byte output report (report id 0 first).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace rm {

inline constexpr size_t REPORT_OUT_SIZE = 65;  // report id + 64 data bytes
inline constexpr size_t REPORT_IN_SIZE = 64;
inline constexpr size_t MAX_SEND_PAYLOAD = 57;
inline constexpr size_t RING_SIZE = 1024;
inline constexpr size_t FRAME_BODY_SIZE = 60;

using OutReport = std::array<uint8_t, REPORT_OUT_SIZE>;

// Two's complement of the 8-bit sum of length, class, subcommand, op type and payload.
uint8_t frame_checksum(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, size_t length);

// The checksum of a received frame over its length byte, class byte and the first length - 1
// body bytes, as a negated 32-bit sum (only the low byte is compared). Logs the sum.
uint32_t packet_checksum(uint8_t packet_length, uint8_t packet_type, const uint8_t* body);

// Builds the 65-byte output report. length must not exceed MAX_SEND_PAYLOAD (it is clipped).
OutReport build_report(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, size_t length);

// Ring buffer and receive state machine. Not thread-safe: the owner serialises push and drain.
class FrameReceiver {
 public:
  // Called for each frame whose checksum matches.
  using Handler = std::function<void(uint8_t packet_length, uint8_t packet_type, const uint8_t* body)>;

  void push(uint8_t byte);
  // Consumes bytes while keep_going() holds and the ring is not empty.
  void drain(const Handler& handler, const std::function<bool()>& keep_going);
  // push every byte, then drain.
  void feed(const uint8_t* data, size_t length, const Handler& handler);

  uint8_t state() const { return temp_index_; }

  // Which of these bytes, if pushed next, would be the payload or checksum of a secret frame
  // (is_secret_command), following the frames from the machine's present state: the rest of a
  // frame that began in an earlier report is found as well. Changes nothing.
  std::vector<bool> secret_bytes(const uint8_t* data, size_t length) const;

 private:
  void consume(uint8_t b, const Handler& handler);

  std::array<uint8_t, RING_SIZE> ring_{};
  uint32_t write_index_ = 0;
  uint32_t read_index_ = 0;
  uint8_t last_byte_ = 0;
  uint8_t temp_index_ = 0;
  uint8_t packet_length_ = 0;
  uint8_t packet_type_ = 0;
  std::array<uint8_t, FRAME_BODY_SIZE> body_{};
};

}  // namespace rm
