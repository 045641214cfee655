// CMD_DSP replies (dsp_ack_process): the common log line, then the reply table's row of the
// subcommand says whether the reply is understood and which function decodes it.
#include <cstdio>

#include "base/log.h"
#include "link/dsp_subcommands.h"
#include "link/reply_decoder.h"
#include "link/reply_reader.h"
#include "link/reply_table.h"

namespace rm {

void ReplyDecoder::dsp_ack_process(const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const uint32_t count = ++dsp_reply_count_;
  // One call per line, so lines of other threads cannot land inside it.
  char number[4];
  const char* name = dsp_log_name(subcmd);
  if (name == nullptr) {
    std::snprintf(number, sizeof number, "%d", subcmd);
    name = number;
  }
  logf("dsp_ack_process %d, cmd(0x%08x), OP(%02x), %s\n", static_cast<int>(count), subcmd, optype, name);

  const ReplyRow* row = find_reply_row(CMD_DSP, subcmd);
  if (row == nullptr) {
    logf("!!! NOT SUPPORT MSG\n");
    return;
  }
  if (optype == OP_ACK) {
    if (row->ack_line != nullptr) logf("%s", row->ack_line);
    return;
  }
  if (optype != OP_UPDATE) return;
  const ReplyReader p(body + 2, payload_length);
  if (!p.has(0, row->header)) {
    logf("dsp_ack_process: reply of %d bytes is shorter than its header\n", static_cast<int>(payload_length));
    return;
  }
  if (row->decode != nullptr) row->decode(ReplyContext{link_.poster(), link_.config(), subcmd}, p);
}

}  // namespace rm
