#pragma once
// The reply catalogue, beside the command catalogue: one row per reply kind, keyed by packet class
// and subcommand, naming the small function that decodes its payload and saying who takes what it
// posts. Every decoder (DSP, MCU, flash, karaoke) dispatches through it, and the model's record
// appliers are checked against it, so a kind the decoder posts cannot go unapplied without the
// table saying so.
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/protocol.h"

namespace rm {

class LinkCore;
class MessagePoster;
class ReplyReader;

// Who takes what a reply kind posts.
enum class ReplyUse : uint8_t {
  Applied,     // the main window; the model applies it (record_apply has an applier for the kind)
  LoggedOnly,  // the main window; the model logs that it came and keeps nothing
  Ignored,     // the main window; the model deliberately keeps nothing and says nothing
  Window,      // a window of its own (calibration, debug memory); never reaches the model
  Nothing,     // the decoder posts nothing (it logs or sets link state at most)
  Upgrade,     // a firmware-transfer acknowledgement, handed whole to the upgrade's hook
};

// The op type a row's decode function runs on; other op types only log the row's ack line.
enum class ReplyOp : uint8_t { Update, Ack };

// What a decode function works with: where to post, how this model lays out its payloads, the
// link whose state a few MCU replies set, and the subcommand and op type the reply came with (rows
// shared by several subcommands post under their own).
struct ReplyContext {
  MessagePoster& poster;
  const LinkConfig& config;
  LinkCore& link;
  uint8_t subcmd;
  uint8_t optype;
};

using ReplyDecodeFn = void (*)(const ReplyContext& context, const ReplyReader& payload);

struct ReplyRow {
  uint8_t cls;
  uint8_t subcmd;
  ReplyUse use;
  uint8_t header;        // bytes the update must hold before anything is decoded; a shorter one posts nothing
  ReplyDecodeFn decode;  // decodes an OP_UPDATE; nullptr for a kind that carries nothing
  const char* ack_line;  // logged when the device acknowledges the setter; nullptr for none
  ReplyOp decodes_on = ReplyOp::Update;
  const char* model_line = nullptr;  // a LoggedOnly kind's own line in the model's log; nullptr: the common one
};

// Every row: keys are unique (a test checks it).
std::span<const ReplyRow> reply_table();
// The row of (class, subcommand), or nullptr for a reply the program does not understand.
const ReplyRow* find_reply_row(uint8_t cls, uint8_t subcmd);

}  // namespace rm
