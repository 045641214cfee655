/*
 * Turns one parsed command into the device's answer frames and applies its effect to the stored
 * state. handle() picks the handler in a fixed order, first matching rule wins: a hung
 * calibration, the upgrade-mode filter, a pending not-ready fault, the exact route table, then the
 * DSP channel families, then the device-wide scalars, and otherwise an unsupported answer. The
 * not-ready and misorder faults and the transfer flags are shared with the firmware handlers, and
 * on_unplugged and on_reenumerated move the device between modes across bus departures.
 */
#include "sim/amp_device.h"

#include <algorithm>

#include "sim/payload_reader.h"

namespace rm::sim {

AmpDevice::AmpDevice(const AmpOptions& options)
    : options_(options),
      live_(factory_profile()),
      settings_(factory_settings()),
      calibration_(options.seed),
      readings_(options.seed) {
  // Every flash slot starts as a copy of the factory live profile.
  slots_.fill(live_);
  for (auto& n : names_) n.fill(0xFF);  // erased flash
}

Profile& AmpDevice::scene_profile(uint8_t scene) {
  // With no slot selected (selected_slot_ 0) this falls through to the live profile.
  if (scene == 0xFF) scene = selected_slot_;
  if (scene >= 1 && scene <= SCENE_SLOTS) return slot(scene);
  return live_;
}

bool AmpDevice::allowed_in_upgrade_mode(const Request& r) const {
  // In the bootloader only flash subcommands 0x02 to 0x05 and the MCU list below get through;
  // everything else is counted as unsupported.
  if (r.cls == CLS_FLASH) return r.sub >= 0x02 && r.sub <= 0x05;
  if (r.cls != CLS_MCU) return false;
  switch (r.sub) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x08:
    case 0x0C:
    case 0x1F:
    case 0x8F:
    case 0x93:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3: return true;
    default: return false;
  }
}

Outcome AmpDevice::handle(const Request& r) {
  Outcome out;
  // A device that hung during a calibration answers nothing until it is plugged in again.
  if (calibration_.silent()) return out;
  // These two MCU commands and the firmware pieces bypass the not-ready fault and leave not_ready_
  // set for a later command.
  const bool silent = r.cls == CLS_MCU && (r.sub == 0x1F || r.sub == 0x93);
  const bool piece = r.op == OPC_SET &&
                     ((r.cls == CLS_MCU && (r.sub == 0x03 || r.sub == 0xA2)) || (r.cls == CLS_FLASH && r.sub == 0x04));
  if (mode_ == AmpMode::Upgrade && !allowed_in_upgrade_mode(r)) {
    unsupported(r, out);
    return out;
  }
  // Only one command is refused this way: the counter is cleared rather than decremented.
  if (not_ready_ > 0 && !silent && !piece) {
    not_ready_ = 0;
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return out;
  }
  for (const Route& route : routes()) {
    if (route.cls == r.cls && route.sub == r.sub && route.op == r.op) {
      (this->*route.handler)(r, out);
      return out;
    }
  }
  // Family handlers answer only SET and GET; any other op leaves replies empty and falls on to the
  // scalar lookup.
  if (r.cls == CLS_DSP) {
    if (const ChannelFamily* f = find_channel_family(r.sub)) {
      if (r.op == OPC_SET) channel_family_set(r, out, *f);
      if (r.op == OPC_GET) channel_family_get(r, out, *f);
      if (!out.replies.empty()) return out;
    }
  }
  if (const ScalarSetting* s = find_scalar(r.cls, r.sub)) {
    // A SET on a non-settable scalar produces no reply, so it ends as unsupported.
    if (r.op == OPC_SET && s->settable) scalar_set(r, out, *s);
    if (r.op == OPC_GET) scalar_get(r, out, *s);
    if (!out.replies.empty()) return out;
  }
  unsupported(r, out);
  return out;
}

void AmpDevice::unsupported(const Request& r, Outcome& out) {
  ++unsupported_;
  out.replies.push_back(ack(r, STATUS_NOT_READY));
}

void AmpDevice::channel_family_set(const Request& r, Outcome& out, const ChannelFamily& f) {
  PayloadReader in(r.payload);
  // The header is four bytes (scene, source, first, last); a short header is refused before
  // anything is written.
  Profile& p = scene_profile(in.u8());
  const uint8_t source = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // Entries for channels the amplifier does not have are read and dropped; a truncated list
  // applies the complete entries it holds.
  for (int c = first; c <= last && in.remaining() >= f.width; ++c) {
    uint8_t* e = p.entry(f, source, c);
    for (int i = 0; i < f.width; ++i) {
      const uint8_t b = in.u8();
      if (e) e[i] = b;
    }
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::channel_family_get(const Request& r, Outcome& out, const ChannelFamily& f) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const int first = in.u8();
  // The answer covers the channels that exist and fit one report; its header says which.
  const ClippedRange range = clip_range(first, in.u8(), f.channels, 4, f.width);
  const int last = range.last;
  if (!range.answerable) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  Profile& p = scene_profile(scene);
  std::vector<uint8_t> payload = {scene, source, static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
  for (int c = first; c <= last; ++c) {
    const uint8_t* e = p.entry(f, source, c);
    for (int i = 0; i < f.width; ++i) {
      const uint8_t b = e ? e[i] : 0;
      // Negated families report the stored byte's two's complement, e.g. stored 0x05 goes out as
      // 0xFB (-5).
      payload.push_back(f.reported_negated ? static_cast<uint8_t>(-static_cast<int8_t>(b)) : b);
    }
  }
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::scalar_set(const Request& r, Outcome& out, const ScalarSetting& s) {
  // Extra bytes beyond s.size are ignored: a 3-byte payload for a 2-byte setting stores the first
  // two.
  if (r.payload.size() < s.size) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  settings_.scalar(s.cls, s.sub).assign(r.payload.begin(), r.payload.begin() + s.size);
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::scalar_get(const Request& r, Outcome& out, const ScalarSetting& s) {
  // The request's own payload (scene and source of the threshold request) selects nothing:
  // these values are device-wide.
  out.replies.push_back(update(r, settings_.reported(s)));
}

void AmpDevice::on_reenumerated() {
  if (pending_mcu_install_) {
    // Back from the restart after a complete MCU transfer: the new firmware runs.
    pending_mcu_install_ = false;
    // The installed versions come from the first two header bytes of the finished transfer.
    options_.master_version = last_transfer_.head[0];
    options_.slave_version = last_transfer_.head[1];
    mode_ = AmpMode::Normal;
  }
}

AmpMode AmpDevice::mode_after_restart() const {
  // The bootloader is kept only when both a transfer failed and the option asks for it.
  return transfer_failed_ && options_.bootloader_after_interrupted_transfer ? AmpMode::Upgrade : AmpMode::Normal;
}

void AmpDevice::on_unplugged() {
  // A transfer cut by power loss is recorded as failed, keeping any error the receiver had already
  // set.
  if (firmware_.active()) {
    last_transfer_ = firmware_.record();
    if (last_transfer_.error.empty()) last_transfer_.error = "power lost during the transfer";
    firmware_.abandon();
    transfer_failed_ = true;
  }
  pending_mcu_install_ = false;
  misorder_ = false;
  // Must follow setting transfer_failed_ above, since the restart mode depends on it.
  mode_ = mode_after_restart();
  pc_connected_ = false;
  calibration_.power_off();
}

}  // namespace rm::sim
