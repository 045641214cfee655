// Feeds arbitrary bytes, as a stream of 64-byte input reports, through the link's read path: the
// ring buffer, the framing machine and every registered reply decoder. Nothing may crash, hang or
// read out of bounds, whatever the device sends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "link/frame.h"
#include "support/fake_transport.h"

// The full link with its reply decoders when it is part of the build, else the transport core.
#if __has_include("link/device_link.h")
#include "link/device_link.h"
using FuzzLink = rm::DeviceLink;
#else
#include "link/link_core.h"
using FuzzLink = rm::LinkCore;
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::ManualClock clock;
  rm::test::FakeTransport transport(clock);
  rm::CollectingPoster poster;
  FuzzLink link(transport, poster, clock);
  if (!link.open().opened) return 0;

  for (size_t at = 0; at < size; at += rm::REPORT_IN_SIZE) {
    const size_t n = size - at < rm::REPORT_IN_SIZE ? size - at : rm::REPORT_IN_SIZE;
    transport.push_input(std::vector<uint8_t>(data + at, data + at + n));
  }
  uint8_t buffer[rm::REPORT_OUT_SIZE];
  while (transport.pending_inputs() > 0) link.ReadHIDData(buffer, 0);

  // Records posted by the decoders are owned by the messages and freed with them.
  poster.take();
  return 0;
}
