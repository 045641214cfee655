/*
 * Picks the reply a command awaits: OP_UPDATE for requests and the handshake, otherwise OP_ACK.
 */
#include "link/protocol.h"

namespace rm {

AwaitedReply expected_reply(uint8_t cls, uint8_t subcmd, uint8_t optype) {
  const bool reports = optype == OP_GET || (cls == CMD_MCU && subcmd == MCU_HANDSHAKE);
  return AwaitedReply{cls, subcmd, reports ? OP_UPDATE : OP_ACK};
}

}  // namespace rm
