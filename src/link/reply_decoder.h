#pragma once
// Decoders of device replies, one per packet class, each dispatching through the reply table
// (reply_table.h). They run on the thread that read the reply, turn the payload into values or
// update records (update_records.h) and post them; the only link state they touch is the link-ok
// flag, the model, the bootloader version and, through the upgrade hook, the upgrade state.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "link/link_core.h"

namespace rm {

class ReplyDecoder {
 public:
  // Receives the firmware-transfer acknowledgements (MCU 0x01-0x04 and 0xA0-0xA3, flash 0x02-0x05)
  // for the upgrade transfer, which owns their meaning.
  using UpgradeAckHook =
      std::function<void(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, size_t length)>;

  explicit ReplyDecoder(LinkCore& link) : link_(link) {}

  // body[0] = subcommand, body[1] = op type, body[2 ...] = payload_length payload bytes.
  void dsp_ack_process(const uint8_t* body, size_t payload_length);
  void mcu_ack_process(const uint8_t* body, size_t payload_length);
  void flash_ack_process(const uint8_t* body, size_t payload_length);
  void ktv_ack_process(const uint8_t* body, size_t payload_length);

  // Set once before traffic starts.
  UpgradeAckHook upgrade_ack;

 private:
  LinkCore& link_;
  std::atomic<uint32_t> dsp_reply_count_{0};
};

}  // namespace rm
