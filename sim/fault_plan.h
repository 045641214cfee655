#pragma once
// Faults a test can switch on in the virtual amplifier. Each selects the commands it hits by
// class and subcommand, lets `skip` matching commands pass first, then hits the next `count`.
#include <cstdint>
#include <optional>

namespace rm::sim {

struct CommandMatch {
  uint8_t cls = 0;
  uint8_t sub = 0;
  int skip = 0;
  int count = 1;
};

struct FaultPlan {
  std::optional<CommandMatch> drop_reply;   // the command gets no reply at all
  std::optional<CommandMatch> delay_reply;  // its reply arrives delay_ms later than usual
  int64_t delay_ms = 0;
  std::optional<CommandMatch> corrupt_checksum;  // its reply frame carries a wrong checksum
  // Its reply shares one report with an unsolicited main-volume update sent just before it.
  std::optional<CommandMatch> two_frames;
  // Its reply frame is cut in two: the first part ends its report, the rest opens the next
  // reply's report.
  std::optional<CommandMatch> split_frame;
  // It is answered ACK_NOT_READY (a firmware block gets its ACK_READY after a busy period).
  std::optional<CommandMatch> not_ready;
  // How many ACK_NOT_READY answers a hit firmware block or chunk gets, one per busy period, before
  // its ACK_READY (a device that stays busy far longer than the host waits).
  int not_ready_answers = 1;
  // Its replies carry the other op type (an acknowledgement as a report, a report as an
  // acknowledgement), as firmware that answers in its own way does.
  std::optional<CommandMatch> wrong_op_type;
  // The device disappears on receiving the Nth command from now (which is not answered).
  int unplug_after_commands = -1;
  // The device disappears on receiving the Nth firmware block or chunk from now.
  int unplug_after_pieces = -1;
  bool refuse_upgrade_start = false;  // upgrade start answered ACK_NOT_READY
  // The matching firmware block or chunk is taken as out of order (as if one before it had been
  // lost): the transfer is broken and the piece is answered ACK_NOT_READY with nothing after it.
  std::optional<CommandMatch> misorder_piece;
};

// Counts the commands that match one fault and says when it fires.
class FaultTrigger {
 public:
  FaultTrigger() = default;
  explicit FaultTrigger(const std::optional<CommandMatch>& match) : match_(match) {}
  bool fires(uint8_t cls, uint8_t sub) {
    if (!match_ || match_->cls != cls || match_->sub != sub) return false;
    const int index = seen_++;
    return index >= match_->skip && index < match_->skip + match_->count;
  }

 private:
  std::optional<CommandMatch> match_;
  int seen_ = 0;
};

}  // namespace rm::sim
