// CMD_FLASH replies: the scene store's acknowledgements and reports.
#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/poster.h"
#include "link/log_line.h"
#include "link/messages.h"
#include "link/system_reply_decoders.h"
#include "link/system_subcommands.h"
#include "link/reply_reader.h"
#include "link/update_records.h"

namespace rm::flash_reply {

void scene_ready(const ReplyContext& c, const ReplyReader& p) {
  if (p.u8(0) != ACK_READY) return;
  const uint32_t id = c.subcmd == FLASH_SCENE_SAVE ? WM_READ_SCENE_VALUE : WM_SCENE_DELETED;
  c.poster.post_value(WindowSlot::Scene, id, p.u8(1), 0);
}

void scene_name(const ReplyContext& c, const ReplyReader& p) {
  auto r = std::make_unique<rm::scene_name>();
  r->index = static_cast<int32_t>(p.u8(0)) - 1;
  for (size_t i = 0; i < SCENE_NAME_BYTES; ++i) r->name[i] = p.u8(1 + i);
  LogLine line;
  line.add("scene_name->index(%d), name -->> ", r->index);
  for (uint8_t b : r->name) line.add("0x%02x, ", b);
  line.add("\n m_payload: ");
  for (size_t i = 0; i < p.size(); ++i) line.add("%02x ", p.u8(i));
  line.write();
  // An erased name (every byte with its lowest bit set, e.g. all 0xFF) reads as empty.
  if (std::all_of(r->name.begin(), r->name.end(), [](uint8_t b) { return (b & 1) != 0; })) r->name.fill(0);
  c.poster.post_record(WindowSlot::Main, WM_READ_SCENE_VALUE, c.subcmd, std::move(r));
}

void scene_id(const ReplyContext& c, const ReplyReader& p) {
  logf("FLASH_SCENE_ID current scene id = %d\n", p.u8(0));
  c.poster.post_value(WindowSlot::Scene, WM_READ_SCENE_ID, c.subcmd, p.u8(0));
}

void scene_valid(const ReplyContext& c, const ReplyReader& p) {
  auto r = std::make_unique<SceneValidUpdate>();
  r->valid_mask = p.u16(0);
  logf("FLASH_SCENE_VALID valid scene = %d\n", static_cast<int>(r->valid_mask));
  c.poster.post_record(WindowSlot::Main, WM_READ_SCENE_VALUE, c.subcmd, std::move(r));
}

}  // namespace rm::flash_reply
