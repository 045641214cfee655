// CMD_MCU, CMD_FLASH and CMD_KTV replies.
#include <algorithm>
#include <memory>

#include "base/log.h"
#include "link/log_line.h"
#include "link/messages.h"
#include "link/reply_decoder.h"
#include "link/reply_reader.h"
#include "link/update_records.h"

namespace rm {

namespace {

// The first payload byte of a handshake reply from a device that turns the connection down; it
// clears link_ok instead of reporting a model.
constexpr uint8_t HANDSHAKE_REFUSED = 0xF0;

// Firmware-transfer acknowledgements, which go whole to the upgrade hook whatever their op type.
bool is_mcu_upgrade_ack(uint8_t subcmd) {
  return (subcmd >= 0x01 && subcmd <= 0x04) || (subcmd >= 0xA0 && subcmd <= 0xA3);
}
// MCU subcommands that are known but carry nothing to decode; they return before the not-supported
// log line.
bool is_mcu_silent(uint8_t subcmd) {
  return (subcmd >= 0x05 && subcmd <= 0x07) || subcmd == 0x0A || subcmd == 0x1F || subcmd == 0x8F || subcmd == 0x90;
}

// Copies up to capacity bytes starting at offset, as many as the reply holds; returns the count.
template <size_t N>
size_t copy_clipped(const ReplyReader& p, size_t offset, size_t wanted, std::array<uint8_t, N>& out) {
  // Stops at whichever comes first: wanted bytes, the N slots of out, or the end of the payload.
  // For example, with wanted 20, N 16 and 10 bytes left from offset, it copies 10 and returns 10.
  size_t n = 0;
  const size_t limit = std::min(wanted, N);
  while (n < limit && p.has(offset + n, 1)) {
    out[n] = p.u8(offset + n);
    ++n;
  }
  return n;
}

}  // namespace

// The steps run in this order: upgrade acknowledgements go to the hook before any other check,
// silent kinds are dropped, unknown subcommands are logged as not supported, and only OP_UPDATE
// replies of the known kinds are decoded. An OP_ACK of a known kind returns without a word.
void ReplyDecoder::mcu_ack_process(const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const ReplyReader p(body + 2, payload_length);
  MessagePoster& poster = link_.poster();

  if (is_mcu_upgrade_ack(subcmd)) {
    if (upgrade_ack) upgrade_ack(CMD_MCU, subcmd, optype, body + 2, payload_length);
    return;
  }
  if (is_mcu_silent(subcmd)) return;
  switch (subcmd) {
    case 0x08:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x41:
    case 0x60:
    case 0x91:
    case 0x92:
    case 0x93:
    case 0x95: break;
    default: logf("!!! NOT SUPPORT MSG\n"); return;
  }
  if (optype != OP_UPDATE) return;

  switch (subcmd) {
    case 0x08: {
      logf("MCU_HANDSHAKE\n");
      // A refusal needs only the first byte, so it is checked before the four-byte report is
      // required.
      if (!p.has(0, 1)) return;
      if (p.u8(0) == HANDSHAKE_REFUSED) {
        link_.link_ok = 0;
        poster.post_value(WindowSlot::Main, WM_DEVICE_STATUS_ABNORMAL, 0, 0);
        return;
      }
      // A reply of one to three bytes that is not a refusal changes no link state and posts
      // nothing.
      if (!p.has(0, 4)) return;
      link_.link_ok = 1;
      link_.model = p.u8(1);
      // Mode byte 0 (application) gives mcu_normal_mode 1; any other value, such as 1 for the
      // bootloader, gives 0.
      link_.mcu_normal_mode = p.u8(0) == 0 ? 1 : 0;
      auto r = std::make_unique<McuInfo>();
      r->reserved = p.u8(0);  // the mode byte: 0 application, 1 bootloader
      r->model = p.u8(1);
      r->master_version = p.u8(2);
      r->slave_version = p.u8(3);
      logf("model = %d, master verion = %d, slave verion = %d\n", p.u8(1), p.u8(2), p.u8(3));
      poster.post_record(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, std::move(r));
      return;
    }
    case 0x0B: {
      logf("MCU_GET_DSPFLASH_VER\n");
      if (!p.has(0, 4)) return;
      auto r = std::make_unique<McuInfo>();
      for (size_t i = 0; i < 4; ++i) r->flash_version[i] = p.u8(i);
      logf("flashver = %02d%02d%02d%02d\n", p.u8(0), p.u8(1), p.u8(2), p.u8(3));
      poster.post_record(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, std::move(r));
      return;
    }
    case 0x0C:
      // The version is only stored on the link; nothing is posted.
      if (p.has(0, 1)) link_.bootloader_version = p.u8(0);
      return;
    case 0x0D: {
      if (!p.has(0, 1)) return;
      auto r = std::make_unique<password>();
      // len is the length the device declares. The copy keeps at most the capacity of pwd and what
      // the payload holds, and r->len records the count actually copied.
      const uint8_t len = p.u8(0);
      r->len = static_cast<uint32_t>(copy_clipped(p, 1, len, r->pwd));
      // The remark follows the password bytes as the device sent them, clipped or not.
      const size_t remark_at = 1u + len;
      // With a declared len of 5, the remark length byte sits at offset 6 and the remark starts at
      // offset 7. A payload that ends before offset 6 leaves remark_len as this code does not set
      // it.
      if (p.has(remark_at, 1)) {
        r->remark_len = static_cast<uint32_t>(copy_clipped(p, remark_at + 1, p.u8(remark_at), r->remark));
      }
      // Secrets stay out of the log: lengths only.
      logf("password->len(%d)\n", static_cast<int>(r->len));
      logf("password->remark_len(%d)\n", static_cast<int>(r->remark_len));
      poster.post_record(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, std::move(r));
      return;
    }
    case 0x41: {
      if (!p.has(0, 1)) return;
      auto r = std::make_unique<DeviceInfoBlock>();
      // Byte 0 is the declared length. r->length holds the count actually copied, clipped to the
      // capacity of bytes and to the payload.
      r->length = static_cast<uint8_t>(copy_clipped(p, 1, p.u8(0), r->bytes));
      poster.post_record(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, std::move(r));
      return;
    }
    // Logged only; nothing is posted.
    case 0x60: logf("MCU INIT\n"); return;
    case 0x91:
      if (!p.has(0, 2)) return;
      // A big-endian word from bytes 0 and 1; for example, 0x01 0x2C posts 300.
      poster.post_value(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, p.u16(0));
      return;
    case 0x92:
      if (!p.has(0, 1)) return;
      // A signed byte, so 0xFF logs and posts -1.
      logf("MCU_ACC OP=0x%x, delay = %d\n", optype, p.s8(0));
      poster.post_value(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, p.s8(0));
      return;
    case 0x93:
      logf("\nMCU_PING\n");
      logf("\n post WM_READ_MCU_VALUE + MCU_PING\n");
      // A ping reply clears link_ok and posts 0 as its value, whatever the payload holds.
      link_.link_ok = 0;
      poster.post_value(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, 0);
      return;
    case 0x95:
      if (!p.has(0, 1)) return;
      logf("MCU_USB_POWER_PIN OP=0x%x, usb option = %d\n", optype, p.s8(0));
      poster.post_value(WindowSlot::Main, WM_READ_MCU_VALUE, subcmd, p.s8(0));
      return;
    default: return;
  }
}

// Transfer acknowledgements go to the hook for any op type; each scene kind below checks its own
// op type and length.
void ReplyDecoder::flash_ack_process(const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const ReplyReader p(body + 2, payload_length);
  MessagePoster& poster = link_.poster();

  switch (subcmd) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
      if (upgrade_ack) upgrade_ack(CMD_FLASH, subcmd, optype, body + 2, payload_length);
      return;
    case 0x08:
    case 0x0A:
      // A save (0x08) or delete (0x0A) counts only as an OP_ACK whose status is ACK_READY. Byte 1,
      // the scene number, is posted to the scene window as the first value.
      if (optype == OP_ACK && p.has(0, 2) && p.u8(0) == ACK_READY) {
        poster.post_value(WindowSlot::Scene, subcmd == 0x08 ? WM_READ_SCENE_VALUE : WM_SCENE_DELETED, p.u8(1), 0);
      }
      return;
    case 0x09: return;
    case 0x0B: {
      if (optype != OP_UPDATE || !p.has(0, 1 + SCENE_NAME_BYTES)) return;
      auto r = std::make_unique<scene_name>();
      // The device counts scenes from 1 and the record from 0, so scene 1 becomes 0 and a byte of
      // 0 becomes -1.
      r->index = static_cast<int32_t>(p.u8(0)) - 1;
      for (size_t i = 0; i < SCENE_NAME_BYTES; ++i) r->name[i] = p.u8(1 + i);
      // The log shows the raw name bytes and the whole payload before the erased-name check can
      // clear them.
      LogLine line;
      line.add("scene_name->index(%d), name -->> ", r->index);
      for (uint8_t b : r->name) line.add("0x%02x, ", b);
      line.add("\n m_payload: ");
      for (size_t i = 0; i < p.size(); ++i) line.add("%02x ", p.u8(i));
      line.write();
      // An erased name (every byte with its lowest bit set, e.g. all 0xFF) reads as empty.
      if (std::all_of(r->name.begin(), r->name.end(), [](uint8_t b) { return (b & 1) != 0; })) r->name.fill(0);
      // Posted under 11, which is subcommand 0x0B in decimal; 14 and 15 below are likewise 0x0E
      // and 0x0F.
      poster.post_record(WindowSlot::Main, WM_READ_SCENE_VALUE, 11, std::move(r));
      return;
    }
    case 0x0E:
      if (optype != OP_UPDATE || !p.has(0, 1)) return;
      logf("FLASH_SCENE_ID current scene id = %d\n", p.u8(0));
      poster.post_value(WindowSlot::Scene, WM_READ_SCENE_ID, 14, p.u8(0));
      return;
    case 0x0F: {
      if (optype != OP_UPDATE || !p.has(0, 2)) return;
      auto r = std::make_unique<SceneValidUpdate>();
      // A big-endian 16-bit mask of valid scenes.
      r->valid_mask = p.u16(0);
      logf("FLASH_SCENE_VALID valid scene = %d\n", static_cast<int>(r->valid_mask));
      poster.post_record(WindowSlot::Main, WM_READ_SCENE_VALUE, 15, std::move(r));
      return;
    }
    default: logf("!!! NOT SUPPORT MSG\n"); return;
  }
}

// Subcommands 1 to 10 are accepted, and only OP_UPDATE replies are decoded. Bass and treble are
// signed gains, echo delay is a big-endian word and the others are single unsigned bytes; each is
// posted under its own subcommand.
void ReplyDecoder::ktv_ack_process(const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const ReplyReader p(body + 2, payload_length);
  // Indexed by subcommand 1 to 8. Slot 0 is never read because 0 is rejected, and 9 and 10 have
  // their own lines.
  static constexpr const char* VALUE_LINES[] = {
      nullptr,
      "KTV MIC VOL OP=0x%x, scene=%d, src = %d, mic vol=%d\n",
      "KTV MUSIC_VOL OP=0x%x, scene=%d, src = %d, music vol=%d\n",
      "KTV HOWLING OP=0x%x, scene=%d, src = %d, howling=%d\n",
      "KTV ECHO LEVEL OP=0x%x, scene=%d, src = %d, level=%d\n",
      "KTV ECHO_DELAY OP=0x%x, scene=%d, src = %d, delay=%d\n",
      "KTV REVERB_LEVEL OP=0x%x, scene=%d, src = %d, REVERB_LEVEL=%d\n",
      "KTV REVERB_TIME OP=0x%x, scene=%d, src = %d, time=%d\n",
      "KTV VOICE_CHANGER OP=0x%x, scene=%d, src = %d, voice=%d\n",
  };
  constexpr uint8_t ECHO_DELAY = 5, BASS = 9, TREBLE = 10;
  if (subcmd < 1 || subcmd > TREBLE) {
    logf("!!! NOT SUPPORT MSG\n");
    return;
  }
  if (optype != OP_UPDATE) return;
  // Echo delay needs two bytes; every other kind needs one.
  const size_t needed = subcmd == ECHO_DELAY ? 2 : 1;
  if (!p.has(0, needed)) return;
  int64_t value = 0;
  if (subcmd == BASS || subcmd == TREBLE) {
    value = p.s8(0);
    if (subcmd == BASS) {
      logf("KTV_BASS_GAIN  low freq gain=%d\n", p.s8(0));
    } else {
      logf("KTV_TREBLE_GAIN treble gain=%d\n", p.s8(0));
    }
  } else {
    // For example, echo delay bytes 0x01 0xF4 give 500.
    value = subcmd == ECHO_DELAY ? p.u16(0) : p.u8(0);
    // The line shows the first payload bytes as they arrived; bytes not sent show as 0.
    logf(VALUE_LINES[subcmd], optype, p.u8(0), p.u8(1), p.u8(2));
  }
  link_.poster().post_value(WindowSlot::Main, WM_READ_KTV_VALUE, subcmd, value);
}

}  // namespace rm
