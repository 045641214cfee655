// The four reply classes, each through the reply table: the row of the subcommand says whether the
// reply is understood, which op type its decode function runs on and who takes what it posts.
#include "link/reply_decoder.h"

#include <cstdio>

#include "base/log.h"
#include "link/dsp_subcommands.h"
#include "link/reply_reader.h"
#include "link/reply_table.h"

namespace rm {

namespace {

// `who` names the decoder in the line about a reply shorter than its row's header.
void dispatch(LinkCore& link, const ReplyDecoder::UpgradeAckHook& upgrade_ack, uint8_t cls, const uint8_t* body,
              size_t payload_length, const char* who) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const ReplyRow* row = find_reply_row(cls, subcmd);
  if (row == nullptr) {
    logf("!!! NOT SUPPORT MSG\n");
    return;
  }
  if (row->use == ReplyUse::Upgrade) {
    if (upgrade_ack) upgrade_ack(cls, subcmd, optype, body + 2, payload_length);
    return;
  }
  if (optype == OP_ACK && row->ack_line != nullptr) logf("%s", row->ack_line);
  if (optype != (row->decodes_on == ReplyOp::Ack ? OP_ACK : OP_UPDATE) || row->decode == nullptr) return;
  const ReplyReader p(body + 2, payload_length);
  if (!p.has(0, row->header)) {
    logf("%s: reply of %d bytes is shorter than its header\n", who, static_cast<int>(payload_length));
    return;
  }
  row->decode(ReplyContext{link.poster(), link.config(), link, subcmd, optype}, p);
}

}  // namespace

void ReplyDecoder::dsp_ack_process(const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint32_t count = ++dsp_reply_count_;
  // One call per line, so lines of other threads cannot land inside it.
  char number[4];
  const char* name = dsp_log_name(subcmd);
  if (name == nullptr) {
    std::snprintf(number, sizeof number, "%d", subcmd);
    name = number;
  }
  logf("dsp_ack_process %d, cmd(0x%08x), OP(%02x), %s\n", static_cast<int>(count), subcmd, body[1], name);
  dispatch(link_, upgrade_ack, CMD_DSP, body, payload_length, "dsp_ack_process");
}

void ReplyDecoder::mcu_ack_process(const uint8_t* body, size_t payload_length) {
  dispatch(link_, upgrade_ack, CMD_MCU, body, payload_length, "mcu_ack_process");
}

void ReplyDecoder::flash_ack_process(const uint8_t* body, size_t payload_length) {
  dispatch(link_, upgrade_ack, CMD_FLASH, body, payload_length, "flash_ack_process");
}

void ReplyDecoder::ktv_ack_process(const uint8_t* body, size_t payload_length) {
  dispatch(link_, upgrade_ack, CMD_KTV, body, payload_length, "ktv_ack_process");
}

}  // namespace rm
