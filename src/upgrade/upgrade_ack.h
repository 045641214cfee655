#pragma once
// How the device's acknowledgements of the upgrade commands move the transfer state. They are
// decoded on the thread that reads them (the upgrade's worker, inside its reads), so the state and
// the "wait for a further reply" flag are atomics.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rm::upgrade {

struct AckEffects {
  std::atomic<int32_t>& state;      // the link's upgrade state
  std::atomic<bool>& wait_further;  // set by an ACK_NOT_READY to a data block
};

// One reply to an upgrade subcommand (MCU 0x01-0x04, 0xA0-0xA3; flash 0x02-0x05). Replies with an
// op type other than OP_ACK, and combinations the table does not name, change nothing.
void apply_upgrade_ack(const AckEffects& effects, uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload,
                       size_t length);

}  // namespace rm::upgrade
