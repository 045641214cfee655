/*
 * Turns one reply from the device into a change of the shared upgrade state. apply_upgrade_ack
 * drops replies that are not ACKs or have no payload. It then sends the reply by command class to
 * mcu_ack or flash_ack, which switch on the subcommand and read only the first payload byte. Both
 * hand data-block replies to data_ack. The state and the wait_further flag are atomics owned by
 * the caller and reached through AckEffects, so each change is a single store, guarded by a check
 * of the current state where the code makes one.
 */
#include "upgrade/upgrade_ack.h"

#include "base/log.h"
#include "link/link_core.h"
#include "upgrade/upgrade_codes.h"
#include "upgrade/upgrade_packets.h"

namespace rm::upgrade {
namespace {

// A data block's acknowledgement: READY lets the next block go; NOT_READY means the device is
// still busy with this block and another acknowledgement follows.
void data_ack(const AckEffects& e, uint8_t p0, const char* prefix) {
  // A data acknowledgement only counts while a block is outstanding. A late or repeated one in any
  // other state is ignored, so it cannot release an extra block.
  if (e.state.load() != UPG_WAITING_BIN_DATA_ACK) return;
  if (p0 == ACK_READY) {
    e.state = UPG_SEND_BIN_DATA;
    logf("%sUPG_WAITING_BIN_DATA_ACK: ACK_READY\n\n", prefix);
  } else if (p0 == ACK_NOT_READY) {
    // The state stays at UPG_WAITING_BIN_DATA_ACK, so the READY that follows still passes the
    // check above and releases the block.
    e.wait_further = true;
    logf("%s!!!!! NOT_READY !!!!!!\n\n", prefix);
  }
}

void mcu_ack(const AckEffects& e, uint8_t sub, uint8_t p0) {
  switch (sub) {
    case MCU_ENTER_UPG_MODE:
    case MCU_ENTER_BL_UPG_MODE:
      // Any other answer to entering upgrade mode leaves the state unchanged.
      if (p0 == ACK_READY) e.state = UPG_START;
      return;
    // Unlike the flash start below, a READY here is taken in any state.
    case MCU_UPG_START:
    case BL_UPG_START:
      // Anything but READY refuses the start.
      if (p0 == ACK_READY) {
        e.state = UPG_SEND_BIN_DATA;
        logf("MCU_UPG_START: ACK_READY\n\n");
      } else {
        e.state = UPG_FAIL;
        logf("MCU_UPG_START: ACK_NOT_READY\n\n");
      }
      return;
    case MCU_UPG_DATA:
    case BL_UPG_DATA: data_ack(e, p0, "MCU "); return;
    case MCU_UPG_FINISH:
    case BL_UPG_FINISH:
      // This case only logs; the state is left at UPG_FINISH.
      if (p0 == ACK_READY && e.state.load() == UPG_FINISH) logf("MCU UPG_FINISH: ACK_READY\n\n");
      return;
    default: return;
  }
}

void flash_ack(const AckEffects& e, uint8_t sub, uint8_t p0) {
  switch (sub) {
    case FLASH_CHIP_ERASE:
      // A READY only counts in UPG_START. A NOT_READY fails in any state, and any other byte
      // changes nothing.
      if (p0 == ACK_READY && e.state.load() == UPG_START) {
        e.state = UPG_CHIP_ERASED;
        logf("FLASH CHIP ERASE: ACK_READY\n\n");
      } else if (p0 == ACK_NOT_READY) {
        e.state = UPG_FAIL;
        logf("FLASH CHIP ERASE: ACK_NOT_READY\n\n");
      }
      return;
    case FLASH_UPG_START:
      if (p0 == ACK_READY && e.state.load() == UPG_START) {
        e.state = UPG_SEND_BIN_DATA;
        logf("FLASH UPG_START: ACK_READY\n\n");
      } else if (p0 == ACK_NOT_READY) {
        e.state = UPG_FAIL;
        logf("FLASH UPG_START: ACK_NOT_READY\n\n");
      }
      return;
    case FLASH_UPG_DATA: data_ack(e, p0, ""); return;
    case FLASH_UPG_FINISH:
      if (p0 == ACK_READY && e.state.load() == UPG_FINISH) logf("UPG_FINISH: ACK_READY\n");
      return;
    default: return;
  }
}

}  // namespace

void apply_upgrade_ack(const AckEffects& effects, uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload,
                       size_t length) {
  // Every branch reads payload[0], so a reply with no payload byte is dropped here.
  if (optype != OP_ACK || length == 0 || payload == nullptr) return;
  if (cls == CMD_MCU) mcu_ack(effects, subcmd, payload[0]);
  // A class other than CMD_MCU or CMD_FLASH matches neither test and changes nothing.
  if (cls == CMD_FLASH) flash_ack(effects, subcmd, payload[0]);
}

}  // namespace rm::upgrade
