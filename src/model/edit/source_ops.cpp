/*
 * Source and input-mix edits of the live profile, with their queued sends. For each source, an
 * output's mix is a bitmask of routed inputs plus a level per input. SetInputSource stores the
 * source and, when connected, switches the device and arms MainVolumePoll; each later tick of the
 * poll queues a Get_Main_Volume request until its count runs out. CopyMixConfig and ClearMixConfig
 * change only the profile; SendOutputMix sends the result.
 */
#include "model/edit/source_ops.h"

#include "base/log.h"
#include "link/command_table.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/profile/mixer_settings.h"
#include "model/edit/output_ops.h"
#include "model/edit/output_sends.h"

namespace rm {
namespace {

// The input-mix levels carry scene 0, as the mixer window sends them.
constexpr uint8_t kMixLevelScene = 0;

void SendMixMask(EqualizerManager& m, DeviceLink& link, int s, int o) {
  // The mask for source s and output o, 0 when unset, is sent with s in the second field and the
  // range o to o.
  const std::array<int32_t, 1> mask{static_cast<int32_t>(m.LiveProfile().mixMask.value_or(s, o, 0))};
  link.Mix_Ch_Ctrl(LiveScene(m), static_cast<uint8_t>(s), static_cast<uint8_t>(o), static_cast<uint8_t>(o), mask,
                   false);
}

void SendMixLevel(EqualizerManager& m, DeviceLink& link, int s, int input, int o) {
  const auto* levels = m.LiveProfile().inputMix.level.at(s);
  // Without a level table for the source, nothing is sent.
  if (!levels) return;
  const std::array<int32_t, 1> level{levels->value_or(input, o, 0)};
  link.Input_Mix_Trim_Ctrl(kMixLevelScene, static_cast<uint8_t>(s), static_cast<uint8_t>(input),
                           static_cast<uint8_t>(o), static_cast<uint8_t>(o), level, false);
}

}  // namespace

bool MainVolumePoll::Tick(DeviceLink& link) {
  logf("GET_MAIN_VOLUME_TIMER, getMainVolumeTimer=%d\n", left_);
  // Once the count is spent, the tick returns false and queues nothing.
  if (left_ <= 0) return false;
  // Queued, so that the UI thread never waits for the reply.
  if (link.cmd_enabled()) {
    const CommandRow& row = command_row(CommandId::Get_Main_Volume);
    logf("Get_Main_Volume\n");
    // The row supplies class, sub-command and operation; the request has no payload.
    link.enqueue(row.cls, row.subcmd, row.optype, {});
  }
  // Counts down whether or not a request was queued, so a disabled link still ends the poll.
  --left_;
  return true;
}

std::array<InputButton, kMaxInputsPerSource> InputButtons(const SceneProfile& p, int o) {
  std::array<InputButton, kMaxInputsPerSource> buttons{};
  const int s = p.currentSource;
  const int count = InputCount(s);
  const uint32_t mask = p.mixMask.value_or(s, o, 0);
  for (int k = 1; k <= count && k <= kMaxInputsPerSource; ++k) {
    // Buttons 1 to count map to bits 0 to count-1: with mask 0x5 and three inputs, buttons 1 and 3
    // get true in the third field. Buttons past the count stay default.
    buttons[static_cast<size_t>(k - 1)] = InputButton{true, true, (mask >> (k - 1) & 1u) != 0};
  }
  return buttons;
}

SourceSwitch SetInputSource(EqualizerManager& m, DeviceLink& link, MainVolumePoll& poll, int s, bool connected) {
  logf("on %s index %d\n", "EqualizerManager::SetInputSource", s);
  SourceSwitch result;
  if (!IsValidSource(s)) return result;
  result.valid = true;
  // The device's source code is kSourceCodeBase offset by the source index.
  result.code = static_cast<uint8_t>(kSourceCodeBase + s);
  m.LiveProfile().currentSource = s;
  // Offline, the source is stored, but nothing is sent and the poll is not armed; sent stays
  // false.
  if (!connected) return result;
  link.Source_Switch_Ctrl(result.code, false);
  poll.Arm();
  result.sent = true;
  return result;
}

std::optional<int> SelectUsbOption(EqualizerManager& m, DeviceLink& link, MainVolumePoll& poll, bool set,
                                   bool connected) {
  const std::optional<int> switched = SetUsbOption(m, link, set);
  // The source switch runs only when the USB option returned a source.
  if (switched) SetInputSource(m, link, poll, *switched, connected);
  return switched;
}

InputRouting SetInputIn(EqualizerManager& m, DeviceLink& link, int k, int o, bool on) {
  SceneProfile& p = m.LiveProfile();
  const int s = p.currentSource;
  InputRouting result;
  // Only the inputs the source carries have an enabled button.
  if (!IsValidOutput(o) || k < 1 || k > InputCount(s)) return result;
  result.valid = true;
  // Button k drives bit k-1: for k=3, the on branch sets 0x4 and the off branch clears it.
  const int input = k - 1;
  logf("SetInputIn in %d out %d\n", input, o);
  uint32_t mask = p.mixMask.value_or(s, o, 0);
  mask = on ? (mask | 1u << input) : (mask & ~(1u << input));
  p.mixMask.set(s, o, mask);
  logf("outCh %d input = 0x%x\n", o, mask);
  SendMixMask(m, link, s, o);
  auto* levels = p.inputMix.level.at(s);
  // A routed input that already has a level keeps it; unrouting leaves levels as they are.
  if (on && levels && levels->value_or(input, o, 0) == 0) {
    levels->set(input, o, kRoutedInputLevel);
    SendMixLevel(m, link, s, input, o);
    result.levelSent = true;
  }
  return result;
}

bool CopyMixConfig(SceneProfile& p, int from, int to) {
  if (!IsValidOutput(from) || !IsValidOutput(to)) return false;
  logf("copy mix config from %d to %d\n", from, to);
  for (int s = 0; s < kSourceCount; ++s) {
    p.mixMask.set(s, to, p.mixMask.value_or(s, from, 0));
    auto* levels = p.inputMix.level.at(s);
    // Overwrites the mask and all kMixInputSlots levels of `to` with those of `from`, for every
    // source; nothing is sent.
    for (int j = 0; j < kMixInputSlots; ++j) levels->set(j, to, levels->value_or(j, from, 0));
  }
  return true;
}

// Zeroes o's mask and levels for every source, in the profile only.
bool ClearMixConfig(SceneProfile& p, int o) {
  if (!IsValidOutput(o)) return false;
  logf("clear mix config of %d\n", o);
  for (int s = 0; s < kSourceCount; ++s) {
    p.mixMask.set(s, o, 0);
    auto* levels = p.inputMix.level.at(s);
    for (int j = 0; j < kMixInputSlots; ++j) levels->set(j, o, 0);
  }
  return true;
}

void SendOutputMix(EqualizerManager& m, DeviceLink& link, int o) {
  if (!IsValidOutput(o)) return;
  for (int s = 0; s < kSourceCount; ++s) {
    // The masks go along with the levels: the device keeps them apart.
    SendMixMask(m, link, s, o);
    // Per source, the mask goes first and then each input level, one request each.
    for (int j = 0; j < kMixInputSlots; ++j) SendMixLevel(m, link, s, j, o);
  }
}

}  // namespace rm
