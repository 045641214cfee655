/*
 * Pushes a whole profile to the amplifier as a sequence of commands, each awaited (last argument
 * true), every setting sent whether or not it changed. Pusher ends the sequence at the first
 * unanswered or NOT_READY command or at a stop, and the helpers below just call send in order.
 * SetReadCurProfileToMCU sends the live scene as scene 0; SetReadWholeProfileToMCU sends slots
 * 1-10, each followed by its name and a save, then the live scene, then pauses after a complete
 * push.
 */
#include "model/sync/profile_push.h"

#include <vector>

#include "base/log.h"
#include "model/units/device_grid.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"
#include "model/profile/source_table.h"

namespace rm {

namespace {

constexpr uint8_t kLastOutput = kOutputCount - 1;
constexpr uint8_t kLowPassFilter = 1;
constexpr uint8_t kHighPassFilter = 2;

// Sends commands one by one until one is not answered or the stop flag is set.
class Pusher {
 public:
  Pusher(DeviceLink& link, const std::atomic<bool>& stop) : link_(link), stop_(stop) {}

  template <class F>
  void send(F&& command) {
    // Once the result is no longer Done every later send is skipped, so callers read result() only
    // at the end.
    if (result_ != PushResult::Done) return;
    if (stop_.load()) {
      result_ = PushResult::Stopped;
    } else if (!command() || link_.last_reply() == ReplyStatus::None) {
      // A stop closes the device to end the wait, so the command in hand fails: that is the stop.
      result_ = stop_.load() ? PushResult::Stopped : PushResult::NoReply;
      if (result_ == PushResult::NoReply) logf("push command got no reply, push ends\n");
    } else if (link_.last_reply_not_ready()) {
      // The device refused the command: what follows would build on a value it does not hold.
      result_ = PushResult::NoReply;
      logf("push command answered NOT_READY, push ends\n");
    }
  }
  PushResult result() const { return result_; }
  DeviceLink& link() { return link_; }

 private:
  DeviceLink& link_;
  const std::atomic<bool>& stop_;
  PushResult result_ = PushResult::Done;
};

template <class T, class F>
std::vector<T> PerOutput(const SceneProfile& p, F&& value) {
  std::vector<T> out;
  // The value function gets the output's settings and its index, since the role is kept on the
  // profile, not on the output.
  for (int c = 0; c < kOutputCount; ++c) out.push_back(static_cast<T>(value(*p.outputs.at(c), c)));
  return out;
}

// A scene holds its source and ACC: the amplifier plays the loaded file's source, not the one it had.
void PushSourceAndAcc(Pusher& push, const SceneProfile& p) {
  // An invalid source sends no switch, but ACC still goes out.
  if (IsValidSource(p.currentSource)) {
    const auto code = static_cast<uint8_t>(kSourceCodeBase + p.currentSource);
    push.send([&] { return push.link().Source_Switch_Ctrl(code, true); });
  }
  push.send([&] { return push.link().Set_Acc(static_cast<uint8_t>(p.acc), true); });
}

void PushMainVolume(Pusher& push, const SceneProfile& p) {
  // Volume goes out as the attenuation MainVolumeAttenuationDb gives, then the mute flag.
  push.send(
      [&] { return push.link().Main_Volume_Ctrl(static_cast<float>(MainVolumeAttenuationDb(p.mainVolume)), true); });
  push.send([&] { return push.link().Mute_Ctrl(static_cast<uint8_t>(p.mainMute), true); });
}

void PushFiltersAndBands(Pusher& push, const SceneProfile& p, uint8_t scene) {
  DeviceLink& link = push.link();
  for (int c = 0; c < kOutputCount; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    const CrossoverConfig& x = p.outputs.at(c)->crossover;
    // Per output the order is low-pass, high-pass, then each band, so a failure partway leaves
    // every later output unsent.
    push.send([&] {
      return link.Filter_Ctrl(scene, 0, ch, kLowPassFilter, static_cast<uint16_t>(x.lp.fs),
                              static_cast<uint8_t>(x.lp.slope), static_cast<uint8_t>(x.lp.type), true);
    });
    push.send([&] {
      return link.Filter_Ctrl(scene, 0, ch, kHighPassFilter, static_cast<uint16_t>(x.hp.fs),
                              static_cast<uint8_t>(x.hp.slope), static_cast<uint8_t>(x.hp.type), true);
    });
    for (int b = 0; b < p.BandCount(c); ++b) {
      const EqBand band = BandAsSent(*p.Band(c, b));
      push.send([&] {
        return link.EQ_Ctrl(scene, 0, ch, static_cast<uint8_t>(b), static_cast<uint16_t>(band.freq), band.eqFactor,
                            band.eqGain, band.type, true);
      });
    }
  }
}

// Roles, trims, mutes, phases, solos, delays and (when asked) the EQ bypass flags of outputs 0-9.
void PushOutputValues(Pusher& push, const SceneProfile& p, uint8_t scene, bool withBypass) {
  DeviceLink& link = push.link();
  // All vectors are built before the first send, so each command carries all ten outputs.
  const auto roles = PerOutput<int32_t>(p, [&](const ChannelSettings&, int c) { return p.outputRole.value_or(c, 0); });
  const auto trims = PerOutput<float>(p, [](const ChannelSettings& ch, int) { return TrimSendValue(ch.gain); });
  const auto mutes = PerOutput<int32_t>(p, [](const ChannelSettings& ch, int) { return ch.mute; });
  const auto phases = PerOutput<int32_t>(p, [](const ChannelSettings& ch, int) { return ch.phase; });
  const auto solos = PerOutput<int32_t>(p, [](const ChannelSettings& ch, int) { return ch.solo; });
  const auto delays = PerOutput<float>(p, [](const ChannelSettings& ch, int) { return ch.delay; });
  const auto bypass = PerOutput<int32_t>(p, [](const ChannelSettings& ch, int) { return ch.bypass; });
  push.send([&] { return link.CH_Type_Ctrl(scene, 0, 0, kLastOutput, roles, true); });
  push.send([&] { return link.Trim_Ctrl(scene, 0, 0, kLastOutput, trims, true); });
  push.send([&] { return link.Mute_Ch_Ctrl(scene, 0, 0, kLastOutput, mutes, true); });
  push.send([&] { return link.Phase_Ctrl(scene, 0, 0, kLastOutput, phases, true); });
  push.send([&] { return link.Solo_Ctrl(scene, 0, 0, kLastOutput, solos, true); });
  push.send([&] { return link.Delay_Ctrl(scene, 0, 0, kLastOutput, delays, true); });
  if (withBypass) push.send([&] { return link.PEQ_Bypass_Ctrl(scene, 0, 0, kLastOutput, bypass, true); });
}

void PushMixMasks(Pusher& push, const SceneProfile& p, uint8_t scene, int source) {
  // No mask row for the source sends nothing; only the given source's row goes out.
  const auto* row = p.mixMask.row(source);
  if (!row) return;
  std::vector<int32_t> masks;
  for (int c = 0; c < kOutputCount; ++c) masks.push_back(static_cast<int32_t>(row->value_or(c, 0)));
  push.send([&] { return push.link().Mix_Ch_Ctrl(scene, static_cast<uint8_t>(source), 0, kLastOutput, masks, true); });
}

// Input-mix rows 0 ... rows-1 of source s, and with crossSources its two cross-source entries.
void PushInputMix(Pusher& push, const SceneProfile& p, uint8_t scene, int s, int rows, bool crossSources) {
  DeviceLink& link = push.link();
  const auto source = static_cast<uint8_t>(s);
  const auto* levels = p.inputMix.level.at(s);
  // A missing level table sends no rows, but the cross-source entries still go out when asked.
  for (int j = 0; j < rows && levels; ++j) {
    std::vector<int32_t> trims;
    for (int c = 0; c < kOutputCount; ++c) trims.push_back(levels->value_or(j, c, 0));
    push.send(
        [&] { return link.Input_Mix_Trim_Ctrl(scene, source, static_cast<uint8_t>(j), 0, kLastOutput, trims, true); });
  }
  if (!crossSources) return;
  const int n = InputCount(s);
  // The two cross-source entries follow the source's inputs: with 4 inputs they are inputs 4 and
  // 5; a missing entry sends kNoViceSource and channel 0.
  for (int k = 0; k < 2; ++k) {
    const int input = n + k;
    const auto vs = static_cast<uint8_t>(p.inputMix.viceSource.value_or(s, input, kNoViceSource));
    const auto vc = static_cast<uint8_t>(p.inputMix.viceChannel.value_or(s, input, 0));
    push.send(
        [&] { return link.Cross_Source_Mix_Ctrl_CS47048(scene, source, static_cast<uint8_t>(input), vs, vc, true); });
  }
}

// Sources with inputs: their rows, the two further rows and the cross-source entries.
void PushAllInputMix(Pusher& push, const SceneProfile& p, uint8_t scene) {
  for (int s = 0; s < kSourceCount; ++s) {
    // Sources without inputs are skipped.
    if (InputCount(s) > 0) PushInputMix(push, p, scene, s, InputCount(s) + 2, true);
  }
}

}  // namespace

PushResult SetReadCurProfileToMCU(DeviceLink& link, const SceneProfile& profile, const std::atomic<bool>& stop) {
  logf("EqualizerManager::SetReadCurProfileToMCU\n");
  Pusher push(link, stop);
  PushSourceAndAcc(push, profile);
  PushMainVolume(push, profile);
  PushFiltersAndBands(push, profile, 0);
  PushOutputValues(push, profile, 0, true);
  // The single-scene push sends only the current source's mask row.
  PushMixMasks(push, profile, 0, profile.currentSource);
  PushAllInputMix(push, profile, 0);
  logf("SendMonitorChCfgs\n");
  return push.result();
}

PushResult SetReadWholeProfileToMCU(DeviceLink& link, const WholeProfile& whole, const std::atomic<bool>& stop) {
  logf("EqualizerManager::SetReadWholeProfileToMCU\n");
  Pusher push(link, stop);
  // Slot n is taken from slot_profiles[n - 1] and names[n - 1].
  for (int n = 1; n <= 10; ++n) {
    logf("set scene(%d)\n", n);
    const auto scene = static_cast<uint8_t>(n);
    const SceneProfile& slot = whole.slot_profiles[static_cast<size_t>(n - 1)];
    PushFiltersAndBands(push, slot, scene);
    PushOutputValues(push, slot, scene, true);
    PushMixMasks(push, slot, scene, slot.currentSource);
    for (int s = 0; s < kSourceCount; ++s) {
      // Slots send only their input rows, without the two further rows and the cross-source
      // entries the live part sends.
      if (InputCount(s) > 0) PushInputMix(push, slot, scene, s, InputCount(s), false);
    }
    std::string name = whole.names[static_cast<size_t>(n - 1)];
    // The name goes out as exactly 16 bytes: "Hall" becomes its 4 letters and 12 zero bytes, a
    // longer name is cut.
    name.resize(16, '\0');
    push.send([&] { return link.SetSceneName(scene, name); });
    // The save comes after the slot's settings and name, so it stores them all; a stopped push
    // skips it.
    push.send([&] { return link.SaveScene(scene, 1); });
  }
  const SceneProfile& live = whole.live;
  PushSourceAndAcc(push, live);
  PushMainVolume(push, live);
  PushFiltersAndBands(push, live, 0);
  // The live part sends the EQ bypass flags too, as the single-profile push does; without them a
  // bypassed output of the live profile would stay active on the device.
  PushOutputValues(push, live, 0, true);
  // The live part of the whole push sends the mask rows of every source, not only the current one.
  for (int s = 0; s < kSourceCount; ++s) PushMixMasks(push, live, 0, s);
  PushAllInputMix(push, live, 0);
  logf("SendMonitorChCfgs\n");
  // The settle pause runs only after a complete push and is cut short by stop; it does not change
  // the result.
  if (push.result() == PushResult::Done) link.clock().wait_for([&] { return stop.load(); }, kWholePushSettleMs);
  return push.result();
}

}  // namespace rm
