#pragma once
// Hands one reply body (subcommand, op type, payload) to the decoder of its packet class, as the
// link's reader does, and the rig the decoder tests work on.
#include <cstddef>
#include <cstdint>

#include "base/clock.h"
#include "base/poster.h"
#include "link/link_core.h"
#include "link/protocol.h"
#include "link/reply_decoder.h"
#include "support/fake_transport.h"

namespace rm::test {

inline void decode_reply(ReplyDecoder& decoder, uint8_t cls, const uint8_t* body, size_t payload_length) {
  switch (cls) {
    case CMD_DSP: decoder.dsp_ack_process(body, payload_length); break;
    case CMD_MCU: decoder.mcu_ack_process(body, payload_length); break;
    case CMD_FLASH: decoder.flash_ack_process(body, payload_length); break;
    case CMD_KTV: decoder.ktv_ack_process(body, payload_length); break;
    default: break;
  }
}

// A link core (for its poster, configuration and link fields) and a decoder working on it.
struct DecoderRig {
  ManualClock clock;
  FakeTransport transport{clock};
  CollectingPoster poster;
  LinkCore link{transport, poster, clock};
  ReplyDecoder decoder{link};

  explicit DecoderRig(const LinkConfig& config = {}) { link.configure(config); }
};

}  // namespace rm::test
