#pragma once
// Hands one reply body (subcommand, op type, payload) to the decoder of its packet class, as the
// link's reader does.
#include <cstddef>
#include <cstdint>

#include "link/protocol.h"
#include "link/reply_decoder.h"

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

}  // namespace rm::test
