// Hands arbitrary bodies straight to every reply decoder, under every link configuration that
// changes how a reply is read (trim format, mask width, link channel count, noise target). Frames
// rarely survive the checksum when the framing is fuzzed too, so this reaches far more decoder
// paths per second than the read path does. Nothing may crash or read past the payload.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "link/link_core.h"
#include "link/reply_decoder.h"
#include "support/fake_transport.h"

namespace {

struct Rig {
  rm::ManualClock clock;
  rm::test::FakeTransport transport{clock};
  rm::CollectingPoster poster;
  rm::LinkCore link{transport, poster, clock};
  rm::ReplyDecoder decoder{link};
};

Rig& rig() {
  static Rig* r = new Rig();  // kept for the whole run; its thread idles
  return *r;
}

constexpr int32_t kLinkChannels[] = {0, 10, 16, -4, 255, 1, 2, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // data[0] chooses the class and the configuration; the rest is the body (subcommand, op type, payload).
  if (size < 3) return 0;
  const uint8_t choice = data[0];
  Rig& r = rig();
  rm::LinkConfig config;
  config.trim_format = (choice >> 2) & 1;
  config.output_channel_count = (choice & 0x08) ? 8 : 10;
  config.noise_to_main = (choice >> 4) & 1;
  config.link_channel_count = kLinkChannels[choice >> 5];
  r.link.configure(config);
  r.decoder.upgrade_ack = [](uint8_t, uint8_t, uint8_t, const uint8_t* payload, size_t n) {
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < n; ++i) sink = sink ^ payload[i];
  };

  // An allocation of exactly the body, so a read past the payload is a read past the allocation.
  const size_t body_size = size - 1;
  std::unique_ptr<uint8_t[]> body(new uint8_t[body_size]);
  for (size_t i = 0; i < body_size; ++i) body[i] = data[1 + i];
  const size_t payload_length = body_size - 2;

  switch (choice & 3) {
    case 0: r.decoder.dsp_ack_process(body.get(), payload_length); break;
    case 1: r.decoder.mcu_ack_process(body.get(), payload_length); break;
    case 2: r.decoder.flash_ack_process(body.get(), payload_length); break;
    default: r.decoder.ktv_ack_process(body.get(), payload_length); break;
  }
  r.poster.take();
  return 0;
}
