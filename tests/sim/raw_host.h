#pragma once
// A minimal host for driving the virtual amplifier with raw frames: it writes reports built by
// the framing helper and decodes the reports it reads with the framing state machine, without
// any of the link's command encoders.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "link/frame.h"
#include "sim/virtual_amplifier.h"

namespace rm::sim::test {

struct Frame {
  uint8_t cls = 0;
  uint8_t sub = 0;
  uint8_t op = 0;
  std::vector<uint8_t> payload;
};

inline std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

inline std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int v : list) out.push_back(static_cast<uint8_t>(v));
  return out;
}

class RawHost {
 public:
  explicit RawHost(VirtualAmplifier& amp) : amp_(amp) {}

  bool open() { return amp_.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID); }

  bool send(uint8_t cls, uint8_t sub, uint8_t op, const std::vector<uint8_t>& payload = {}) {
    const OutReport report = build_report(cls, sub, op, payload.data(), payload.size());
    return amp_.write(report.data(), report.size()) == static_cast<int>(report.size());
  }

  // Reads one report (0 frames on a time-out) and returns the frames it completed.
  std::vector<Frame> read(int timeout_ms = 100) {
    uint8_t report[64] = {};
    last_read_ = amp_.read_timeout(report, sizeof report, timeout_ms);
    std::vector<Frame> frames;
    if (last_read_ <= 0) return frames;
    last_report_.assign(report, report + last_read_);
    receiver_.feed(report, static_cast<size_t>(last_read_), [&](uint8_t length, uint8_t type, const uint8_t* body) {
      Frame f{type, body[0], body[1], {}};
      f.payload.assign(body + 2, body + (length > 3 ? length - 1 : 2));
      frames.push_back(f);
    });
    return frames;
  }

  // Sends one command and returns its single reply frame (a failed expectation otherwise).
  Frame ask(uint8_t cls, uint8_t sub, uint8_t op, const std::vector<uint8_t>& payload = {}) {
    EXPECT_TRUE(send(cls, sub, op, payload));
    const auto frames = read();
    EXPECT_EQ(frames.size(), 1u) << "command " << int(cls) << "/" << int(sub) << "/" << int(op);
    return frames.empty() ? Frame{} : frames.front();
  }

  int last_read() const { return last_read_; }
  const std::vector<uint8_t>& last_report() const { return last_report_; }

 private:
  VirtualAmplifier& amp_;
  FrameReceiver receiver_;
  int last_read_ = 0;
  std::vector<uint8_t> last_report_;
};

// Options of a fast device for unit tests: no per-report delay.
inline AmpOptions fast_options() {
  AmpOptions o;
  o.report_delay_ms = 0;
  return o;
}

}  // namespace rm::sim::test
