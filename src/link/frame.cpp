/*
 * Builds outgoing reports and turns incoming bytes back into frames. On the send side,
 * build_report lays out the sync bytes, the length, the header bytes, the clipped payload and
 * frame_checksum in one report. On the receive side, push stores bytes in the ring and drain hands
 * them one at a time to consume. consume is a state machine in which temp_index_ is the position
 * within the current frame, and it passes each frame whose low checksum byte matches to the
 * handler. secret_bytes replays the same transitions on a copy of that state, so the two switches
 * must change together.
 */
#include "link/frame.h"

#include <algorithm>

#include "base/log.h"
#include "link/secret_mask.h"

namespace rm {

namespace {
// State of the framing machine at the first payload byte (4 is the subcommand, 5 the op type).
constexpr unsigned kFirstPayloadState = 6;
}  // namespace

// The length byte is summed as length + 3, as build_report writes it, so every byte from the
// length byte to the checksum adds up to 0 mod 256. For example, cls 1, subcmd 2, optype 3 and no
// payload give a sum of 3+1+2+3 = 9, and the result is 0xF7.
uint8_t frame_checksum(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, size_t length) {
  uint32_t sum = static_cast<uint32_t>(length + 3) + cls + subcmd + optype;
  for (size_t i = 0; i < length; ++i) sum += payload[i];
  return static_cast<uint8_t>(-sum);
}

// The body holds the subcommand, the op type and the payload, which is length - 1 bytes. For
// example, length 5 sums body_[0..3].
uint32_t packet_checksum(uint8_t packet_length, uint8_t packet_type, const uint8_t* body) {
  uint32_t sum = static_cast<uint32_t>(packet_length) + packet_type;
  // packet_length - 1 body bytes; the body holds at most 60 (length 61 is the largest accepted).
  const size_t count = std::min<size_t>(packet_length > 0 ? packet_length - 1u : 0u, FRAME_BODY_SIZE);
  for (size_t i = 0; i < count; ++i) sum += body[i];
  // Only the low byte of this 32-bit negation is compared in consume.
  const uint32_t negated = 0u - sum;
  // The sum of a password frame would tell something of the password.
  if (packet_length > 0 && is_secret_command(packet_type, body[0])) {
    logf("packet_checksum: temp_sum(**)\n");
  } else {
    logf("packet_checksum: temp_sum(0x%08x)\n", negated);
  }
  return negated;
}

// report[0] stays 0 as the report id. With the full 57 payload bytes, the checksum lands at index
// 64, the last byte of the report, so the clipping keeps that write in range.
OutReport build_report(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, size_t length) {
  length = std::min(length, MAX_SEND_PAYLOAD);
  OutReport report{};
  report[1] = 0xAA;
  report[2] = 0x55;
  report[3] = static_cast<uint8_t>(length + 3);
  report[4] = cls;
  report[5] = subcmd;
  report[6] = optype;
  if (length > 0) std::copy_n(payload, length, report.begin() + 7);
  report[7 + length] = frame_checksum(cls, subcmd, optype, payload, length);
  return report;
}

std::vector<bool> FrameReceiver::secret_bytes(const uint8_t* data, size_t length) const {
  std::vector<bool> secret(length, false);
  // The state is copied and never written back, so logging can mask bytes before they are
  // consumed. subcmd starts from body_[0], so a frame already past its subcommand byte keeps it.
  unsigned state = temp_index_;
  uint8_t frame_length = packet_length_;
  uint8_t type = packet_type_;
  uint8_t subcmd = body_[0];
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = data[i];
    switch (state) {
      case 0: state = b == 0xAA ? 1 : 0; continue;
      case 1: state = b == 0x55 ? 2 : 1; continue;
      case 2:
        frame_length = b;
        state = 3;
        continue;
      case 3:
        type = b;
        state = 4;
        continue;
      default: break;
    }
    // The checksum of a secret frame is masked too, since it is derived from the secret bytes.
    if (state == frame_length + 3u) {
      secret[i] = is_secret_command(type, subcmd);
      state = 0;
    } else if (state >= 64) {
      state = 0;
    } else {
      // Position 4 is the subcommand byte. Positions 4 and 5 are never masked; the payload starts
      // at position 6.
      if (state == 4) subcmd = b;
      secret[i] = state >= kFirstPayloadState && is_secret_command(type, subcmd);
      ++state;
    }
  }
  return secret;
}

void FrameReceiver::push(uint8_t byte) {
  ring_[write_index_] = byte;
  // read_index_ == write_index_ means the ring is empty, so at most RING_SIZE - 1 bytes can wait
  // unread.
  write_index_ = (write_index_ + 1) % RING_SIZE;
}

void FrameReceiver::drain(const Handler& handler, const std::function<bool()>& keep_going) {
  // keep_going is checked before each byte, so a caller can stop partway and leave the rest in the
  // ring.
  while (read_index_ != write_index_ && keep_going()) {
    const uint8_t b = ring_[read_index_];
    read_index_ = (read_index_ + 1) % RING_SIZE;
    last_byte_ = b;
    consume(b, handler);
  }
}

void FrameReceiver::feed(const uint8_t* data, size_t length, const Handler& handler) {
  // Drain after each ring's worth so a long input never overruns the ring.
  for (size_t i = 0; i < length; ++i) {
    push(data[i]);
    if ((i + 1) % (RING_SIZE - 1) == 0) drain(handler, [] { return true; });
  }
  drain(handler, [] { return true; });
}

void FrameReceiver::consume(uint8_t b, const Handler& handler) {
  switch (temp_index_) {
    case 0: temp_index_ = b == 0xAA ? 1 : 0; return;
    case 1:
      // Keeps waiting for 0x55; it does not fall back to hunting for 0xAA.
      if (b == 0x55) temp_index_ = 2;
      return;
    case 2:
      packet_length_ = b;
      temp_index_ = 3;
      return;
    case 3:
      packet_type_ = b;
      temp_index_ = 4;
      return;
    default: break;
  }
  const unsigned s = temp_index_;
  // The checksum comes at position length + 3. For example, length 5 stores body bytes at
  // positions 4 to 7 and checks at position 8. A mismatch drops the frame silently.
  if (s == packet_length_ + 3u) {
    if (b == static_cast<uint8_t>(packet_checksum(packet_length_, packet_type_, body_.data()))) {
      handler(packet_length_, packet_type_, body_.data());
    }
    temp_index_ = 0;
  } else if (s >= 64) {
    temp_index_ = 0;
  } else {
    // s is at most 63 here, so the index stays within the 60-byte body.
    body_[s - 4] = b;
    // From the payload on, a password frame's bytes are not logged.
    if (s >= kFirstPayloadState && is_secret_command(packet_type_, body_[0])) {
      logf("packet_process: temp_index(0x%02x), packet_length(0x%02x), packet_byte(**)\n", s,
           static_cast<unsigned>(packet_length_ + 3));
    } else {
      logf("packet_process: temp_index(0x%02x), packet_length(0x%02x), packet_byte(0x%02x)\n", s,
           static_cast<unsigned>(packet_length_ + 3), b);
    }
    temp_index_ = static_cast<uint8_t>(s + 1);
  }
}

}  // namespace rm
