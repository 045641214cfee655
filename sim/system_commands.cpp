// CMD_MCU and CMD_FLASH commands: handshake, system settings, scenes in flash and the device
// side of the firmware transfer.
#include <algorithm>

#include "sim/amp_device.h"
#include "sim/payload_reader.h"

namespace rm::sim {

namespace {

uint16_t slot_bit(int slot) { return static_cast<uint16_t>(1u << (slot - 1)); }
bool is_slot(int n) { return n >= 1 && n <= SCENE_SLOTS; }

}  // namespace

void AmpDevice::mcu_handshake(const Request& r, Outcome& out) {
  if (options_.abnormal_handshake) {
    out.replies.push_back(update(r, {HANDSHAKE_ABNORMAL}));
    return;
  }
  const uint8_t mode = mode_ == AmpMode::Normal ? HANDSHAKE_NORMAL : HANDSHAKE_BOOTLOADER;
  out.replies.push_back(update(r, {mode, options_.model, options_.master_version, options_.slave_version}));
}

// The host never reads after these two, so the device stays silent: an answer would sit in the
// input queue and be taken for the reply to the next command.
void AmpDevice::mcu_pc_connect(const Request& r, Outcome&) { pc_connected_ = !r.payload.empty() && r.payload[0] != 0; }
void AmpDevice::mcu_ping(const Request&, Outcome&) {}

void AmpDevice::mcu_password_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  std::vector<uint8_t> pwd(in.u8());
  for (auto& b : pwd) b = in.u8();
  std::vector<uint8_t> remark(in.u8());
  for (auto& b : remark) b = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  settings_.password = std::move(pwd);
  settings_.remark = std::move(remark);
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::mcu_password_get(const Request& r, Outcome& out) {
  // Whatever was stored is reported, cut to what one reply holds.
  const size_t n = std::min(settings_.password.size(), MAX_REPLY_PAYLOAD - 2);
  const size_t m = std::min(settings_.remark.size(), MAX_REPLY_PAYLOAD - 2 - n);
  std::vector<uint8_t> payload = {static_cast<uint8_t>(n)};
  payload.insert(payload.end(), settings_.password.begin(), settings_.password.begin() + static_cast<long>(n));
  payload.push_back(static_cast<uint8_t>(m));
  payload.insert(payload.end(), settings_.remark.begin(), settings_.remark.begin() + static_cast<long>(m));
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::mcu_device_info_get(const Request& r, Outcome& out) {
  std::vector<uint8_t> payload = {static_cast<uint8_t>(settings_.device_info.size())};
  payload.insert(payload.end(), settings_.device_info.begin(), settings_.device_info.end());
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::mcu_reboot(const Request& r, Outcome& out) {
  out.replies.push_back(ack(r, STATUS_READY));
  if (firmware_.active()) {
    last_transfer_ = firmware_.record();
    firmware_.abandon();
    transfer_failed_ = true;
  }
  if (!pending_mcu_install_) mode_ = mode_after_restart();
  out.reenumerate = true;
}

void AmpDevice::mcu_factory_default(const Request& r, Outcome& out) {
  live_ = factory_profile();
  settings_ = factory_settings();
  current_scene_ = 0;
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::mcu_enter_upgrade(const Request& r, Outcome& out) {
  out.replies.push_back(ack(r, STATUS_READY));
  // The application firmware hands over to the bootloader, which enumerates anew. A bootloader
  // update is done by the application itself and needs no restart.
  if (r.sub == 0x01 && mode_ == AmpMode::Normal) out.reenumerate = true;
  mode_ = AmpMode::Upgrade;
}

void AmpDevice::mcu_upgrade_start(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  std::array<uint8_t, 4> head{};
  for (auto& b : head) b = in.u8();
  if (refuse_upgrade_start_ || mode_ != AmpMode::Upgrade || !in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  firmware_.start(r.sub == 0x02 ? ImageKind::Mcu : ImageKind::Bootloader, head);
  transfer_failed_ = false;
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::ack_piece(const Request& r, Outcome& out) {
  if (not_ready_ > 0) {
    // Busy writing flash: the block is taken, and its ACK_READY follows once the write is done.
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    for (int i = 1; i < not_ready_; ++i) out.late_replies.push_back(ack(r, STATUS_NOT_READY));
    out.late_replies.push_back(ack(r, STATUS_READY));
    not_ready_ = 0;
    return;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

bool AmpDevice::refuse_misordered_piece(const Request& r, Outcome& out) {
  if (!misorder_) return false;
  misorder_ = false;
  firmware_.mark_out_of_order();
  out.replies.push_back(ack(r, STATUS_NOT_READY));
  return true;
}

void AmpDevice::mcu_upgrade_block(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint32_t offset = in.u32();
  uint8_t data[MCU_BLOCK_BYTES];
  for (auto& b : data) b = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  if (refuse_misordered_piece(r, out)) return;
  // A block out of order is still acknowledged (the host cannot resend it); the transfer is
  // marked broken and will not be installed.
  firmware_.mcu_block(offset, data);
  ack_piece(r, out);
}

void AmpDevice::mcu_upgrade_finish(const Request&, Outcome& out) {
  // No acknowledgement: the host reads nothing after the finish command.
  if (!firmware_.active()) return;
  firmware_.finish();
  last_transfer_ = firmware_.record();
  pending_mcu_install_ = last_transfer_.complete && !last_transfer_.broken && last_transfer_.kind == ImageKind::Mcu;
  transfer_failed_ = !last_transfer_.complete || last_transfer_.broken;
  if (!pending_mcu_install_) mode_ = mode_after_restart();
  out.reenumerate = last_transfer_.kind == ImageKind::Mcu;
}

void AmpDevice::flash_erase(const Request& r, Outcome& out) { out.replies.push_back(ack(r, STATUS_READY)); }

void AmpDevice::flash_upgrade_start(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  std::array<uint8_t, 4> head{};
  for (auto& b : head) b = in.u8();
  if (refuse_upgrade_start_ || mode_ != AmpMode::Upgrade || !in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  firmware_.start(ImageKind::Flash, head);
  transfer_failed_ = false;
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::flash_upgrade_chunk(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint32_t offset = in.u32();
  const size_t count = in.u8();
  std::vector<uint8_t> data(count);
  for (auto& b : data) b = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  if (refuse_misordered_piece(r, out)) return;
  firmware_.flash_chunk(offset, data.data(), count);
  ack_piece(r, out);
}

void AmpDevice::flash_upgrade_finish(const Request&, Outcome&) {
  // No acknowledgement (nothing is read after it); the host reboots the device next.
  if (!firmware_.active()) return;
  firmware_.finish();
  last_transfer_ = firmware_.record();
  transfer_failed_ = !last_transfer_.complete || last_transfer_.broken;
}

void AmpDevice::flash_save_scene(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int scene = in.u8();
  const uint8_t immediately = in.u8();
  if (!is_slot(scene)) {
    out.replies.push_back(Reply{r.cls, r.sub, OPC_ACK, {STATUS_NOT_READY, static_cast<uint8_t>(scene)}});
    return;
  }
  // immediately = 1 stores the slot as written with its own scene number (the whole-profile push
  // fills the slot first); 0, or a save without the flag, stores the live settings there.
  if (!(in.ok() && immediately == 1)) slot(scene) = live_;
  valid_mask_ = static_cast<uint16_t>(valid_mask_ | slot_bit(scene));
  current_scene_ = static_cast<uint8_t>(scene);
  out.replies.push_back(Reply{r.cls, r.sub, OPC_ACK, {STATUS_READY, static_cast<uint8_t>(scene)}});
}

void AmpDevice::flash_read_scene(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int from = in.u8();
  const int to = in.u8();
  if (!in.ok() || (from != 0 && !is_slot(from)) || (to != 0 && to != 0xFF)) {
    out.replies.push_back(Reply{r.cls, r.sub, OPC_ACK, {STATUS_NOT_READY, static_cast<uint8_t>(from)}});
    return;
  }
  if (to == 0xFF) {
    selected_slot_ = static_cast<uint8_t>(from);
  } else if (is_slot(from)) {
    // An erased slot holds factory settings, so loading it gives a factory profile.
    live_ = slot(from);
    current_scene_ = static_cast<uint8_t>(from);
  }
  out.replies.push_back(Reply{r.cls, r.sub, OPC_ACK, {STATUS_READY, static_cast<uint8_t>(from)}});
}

void AmpDevice::flash_delete_scene(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int scene = in.u8();
  if (!is_slot(scene)) {
    out.replies.push_back(Reply{r.cls, r.sub, OPC_ACK, {STATUS_NOT_READY, static_cast<uint8_t>(scene)}});
    return;
  }
  slot(scene) = factory_profile();
  name(scene).fill(0xFF);
  valid_mask_ = static_cast<uint16_t>(valid_mask_ & ~slot_bit(scene));
  if (current_scene_ == scene) current_scene_ = 0;
  out.replies.push_back(Reply{r.cls, r.sub, OPC_ACK, {STATUS_READY, static_cast<uint8_t>(scene)}});
}

void AmpDevice::flash_name_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int scene = in.u8();
  const size_t length = in.u8();
  if (!in.ok() || !is_slot(scene)) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // Names longer than the 16-byte field are cut; shorter ones are padded with zeros.
  auto& n = name(scene);
  n.fill(0);
  for (size_t i = 0; i < length && in.remaining() > 0; ++i) {
    const uint8_t b = in.u8();
    if (i < n.size()) n[i] = b;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::flash_name_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  // Sized once and filled in place: no such slot reads as erased.
  std::vector<uint8_t> payload(1 + SCENE_NAME_SIZE, 0xFF);
  payload[0] = scene;
  if (is_slot(scene)) {
    const auto& stored = name(scene);
    std::copy_n(stored.begin(), std::min<size_t>(stored.size(), SCENE_NAME_SIZE), payload.begin() + 1);
  }
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::flash_profile_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint16_t offset = in.u16();
  std::vector<uint8_t> data(in.u8());
  for (auto& b : data) b = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  scene_profile(scene).write_image(offset, data);
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::flash_profile_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint16_t start = in.u16();
  const size_t wanted = std::min<size_t>(in.u8(), MAX_REPLY_PAYLOAD - 4);
  const std::vector<uint8_t> image = scene_profile(scene).image();
  const size_t begin = std::min<size_t>(start, image.size());
  const size_t count = std::min(wanted, image.size() - begin);
  std::vector<uint8_t> payload = {scene, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start & 0xFF),
                                  static_cast<uint8_t>(count)};
  payload.insert(payload.end(), image.begin() + static_cast<long>(begin),
                 image.begin() + static_cast<long>(begin + count));
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::flash_request_0d(const Request& r, Outcome& out) {
  // Meaning unknown to the host; the device echoes the byte it was given.
  out.replies.push_back(update(r, {r.payload.empty() ? uint8_t{0} : r.payload[0]}));
}

void AmpDevice::flash_current_scene(const Request& r, Outcome& out) {
  out.replies.push_back(update(r, {current_scene_}));
}

void AmpDevice::flash_valid_scenes(const Request& r, Outcome& out) {
  out.replies.push_back(update(r, {static_cast<uint8_t>(valid_mask_ >> 8), static_cast<uint8_t>(valid_mask_ & 0xFF)}));
}

}  // namespace rm::sim
