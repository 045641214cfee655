#pragma once
// A DeviceLink on the scripted transport, and byte helpers for golden-byte tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "support/fake_transport.h"
#include "support/hex.h"

namespace rm::test {

inline std::string to_hex(const Bytes& bytes) {
  std::string out;
  char item[4];
  for (uint8_t b : bytes) {
    std::snprintf(item, sizeof item, "%02X ", b);
    out += item;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The 65-byte report a frame must produce, computed here independently of the framing code:
// report id 0, sync, length n + 3, class, subcommand, op type, payload, two's-complement checksum.
inline Bytes expected_report(uint8_t cls, uint8_t sub, uint8_t op, const Bytes& payload) {
  Bytes r(65, 0);
  const uint8_t head[] = {0x00, 0xAA, 0x55, static_cast<uint8_t>(payload.size() + 3), cls, sub, op};
  size_t at = 0;
  for (uint8_t b : head) r[at++] = b;
  for (uint8_t b : payload) r[at++] = b;
  unsigned sum = 0;
  for (size_t i = 3; i < at; ++i) sum += r[i];
  r[at] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
  return r;
}

template <class ClockT>
struct CatalogueRig {
  ClockT clock;
  FakeTransport transport{clock};
  CollectingPoster poster;
  std::unique_ptr<DeviceLink> link;

  explicit CatalogueRig(const LinkConfig& config = {}) {
    link = std::make_unique<DeviceLink>(transport, poster, clock);
    link->configure(config);
    EXPECT_TRUE(link->open().opened);
  }

  // Every report written so far, in order.
  std::vector<Bytes> written_reports() const {
    std::vector<Bytes> out;
    for (const auto& r : transport.written()) out.emplace_back(r.begin(), r.end());
    return out;
  }
};

}  // namespace rm::test
