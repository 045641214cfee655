// CMD_MCU updates: the handshake and the microcontroller's own reports.
#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/poster.h"
#include "link/link_core.h"
#include "link/messages.h"
#include "link/reply_reader.h"
#include "link/system_reply_decoders.h"
#include "link/update_records.h"

namespace rm::mcu_reply {

namespace {

// When the first byte of a handshake reply has this value, handshake clears link_ok and reports
// the device as abnormal instead of reading the model.
constexpr uint8_t HANDSHAKE_REFUSED = 0xF0;

// Copies up to capacity bytes starting at offset, as many as the reply holds; returns the count.
template <size_t N>
size_t copy_clipped(const ReplyReader& p, size_t offset, size_t wanted, std::array<uint8_t, N>& out) {
  size_t n = 0;
  // Copying stops at the first of three limits: the requested count, the array size N, or the end
  // of the reply. With wanted 20, N 16 and 10 bytes left past offset, it copies and returns 10.
  const size_t limit = std::min(wanted, N);
  while (n < limit && p.has(offset + n, 1)) {
    out[n] = p.u8(offset + n);
    ++n;
  }
  return n;
}

void post_record(const ReplyContext& c, std::unique_ptr<Record> record) {
  c.poster.post_record(WindowSlot::Main, WM_READ_MCU_VALUE, c.subcmd, std::move(record));
}

void post_value(const ReplyContext& c, int64_t value) {
  c.poster.post_value(WindowSlot::Main, WM_READ_MCU_VALUE, c.subcmd, value);
}

}  // namespace

void handshake(const ReplyContext& c, const ReplyReader& p) {
  logf("MCU_HANDSHAKE\n");
  // The refusal is tested before the length check, so a refused reply of any length posts
  // WM_DEVICE_STATUS_ABNORMAL and no McuInfo record.
  if (p.u8(0) == HANDSHAKE_REFUSED) {
    c.link.link_ok = 0;
    c.poster.post_value(WindowSlot::Main, WM_DEVICE_STATUS_ABNORMAL, 0, 0);
    return;
  }
  // A reply shorter than mode, model, master and slave version leaves every link field unchanged
  // and posts nothing.
  if (!p.has(0, 4)) return;
  c.link.link_ok = 1;
  c.link.model = p.u8(1);
  // Only mode byte 0 counts as normal; any other value leaves mcu_normal_mode at 0.
  c.link.mcu_normal_mode = p.u8(0) == 0 ? 1 : 0;
  auto r = std::make_unique<McuInfo>();
  r->reserved = p.u8(0);  // the mode byte: 0 application, 1 bootloader
  r->model = p.u8(1);
  r->master_version = p.u8(2);
  r->slave_version = p.u8(3);
  logf("model = %d, master verion = %d, slave verion = %d\n", p.u8(1), p.u8(2), p.u8(3));
  post_record(c, std::move(r));
}

void flash_version(const ReplyContext& c, const ReplyReader& p) {
  logf("MCU_GET_DSPFLASH_VER\n");
  auto r = std::make_unique<McuInfo>();
  for (size_t i = 0; i < 4; ++i) r->flash_version[i] = p.u8(i);
  // Each byte is logged as a two-digit decimal group, so bytes 1, 2, 3, 4 log as 01020304.
  logf("flashver = %02d%02d%02d%02d\n", p.u8(0), p.u8(1), p.u8(2), p.u8(3));
  post_record(c, std::move(r));
}

// The byte is stored on the link only; nothing is posted to a window.
void bootloader_version(const ReplyContext& c, const ReplyReader& p) { c.link.bootloader_version = p.u8(0); }

void password(const ReplyContext& c, const ReplyReader& p) {
  auto r = std::make_unique<rm::password>();
  const uint8_t len = p.u8(0);
  r->len = static_cast<uint32_t>(copy_clipped(p, 1, len, r->pwd));
  // The remark follows the password bytes as the device sent them, clipped or not.
  const size_t remark_at = 1u + len;
  // With len 5, the remark count is byte 6 and its text starts at byte 7. A reply ending before
  // byte 6 leaves remark_len as the record was created.
  if (p.has(remark_at, 1)) {
    r->remark_len = static_cast<uint32_t>(copy_clipped(p, remark_at + 1, p.u8(remark_at), r->remark));
  }
  // Secrets stay out of the log: lengths only.
  logf("password->len(%d)\n", static_cast<int>(r->len));
  logf("password->remark_len(%d)\n", static_cast<int>(r->remark_len));
  post_record(c, std::move(r));
}

void device_info(const ReplyContext& c, const ReplyReader& p) {
  auto r = std::make_unique<DeviceInfoBlock>();
  // Byte 0 is the count the device claims; the record keeps the count actually copied, never more
  // than bytes holds.
  r->length = static_cast<uint8_t>(copy_clipped(p, 1, p.u8(0), r->bytes));
  post_record(c, std::move(r));
}

void init(const ReplyContext&, const ReplyReader&) { logf("MCU INIT\n"); }

// Posts the 16-bit value read at offset 0 under the reply's subcommand.
void word_value(const ReplyContext& c, const ReplyReader& p) { post_value(c, p.u16(0)); }

void acc(const ReplyContext& c, const ReplyReader& p) {
  logf("MCU_ACC OP=0x%x, delay = %d\n", c.optype, p.s8(0));
  post_value(c, p.s8(0));
}

void ping(const ReplyContext& c, const ReplyReader&) {
  logf("\nMCU_PING\n");
  logf("\n post WM_READ_MCU_VALUE + MCU_PING\n");
  // Any ping reply clears link_ok and posts 0 under the ping subcommand; its payload is not read.
  c.link.link_ok = 0;
  post_value(c, 0);
}

void usb_power_pin(const ReplyContext& c, const ReplyReader& p) {
  logf("MCU_USB_POWER_PIN OP=0x%x, usb option = %d\n", c.optype, p.s8(0));
  post_value(c, p.s8(0));
}

}  // namespace rm::mcu_reply
