/*
 * Implements single-output edits of the live profile. Each routine checks the output index,
 * updates the model, sends with the live scene and returns the outputs it touched. Mute and phase
 * fan out through Reach under their preferences, solo goes through PartnerOf, and volume works in
 * slider steps so group members move together. VolumeLimiter gates volume sends by clock time, and
 * SendPendingVolume later sends the output it deferred. The device's focusedPartner,
 * lastSoloOutput and link preferences are read or written here.
 */
#include "model/edit/output_ops.h"

#include <algorithm>
#include <array>

#include "base/clock.h"
#include "base/log.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/units/device_grid.h"
#include "model/units/output_gain.h"
#include "model/edit/output_sends.h"
#include "model/profile/output_topology.h"
#include "model/profile/profile_ops.h"
#include "model/protection/protection_check.h"

namespace rm {
namespace {

constexpr uint8_t kLastOutput = kOutputCount - 1;

constexpr std::array<uint32_t, 7> kGroupColours = {0xFF666666, 0xFF0088FF, 0xFF00AEAE, 0xFF0000E3,
                                                   0xFFFF0000, 0xFFFF8040, 0xFF8600FF};

bool ValidOutput(int c) { return c >= 0 && c < kOutputCount; }

uint8_t SceneOf(const EqualizerManager& m) { return LiveScene(m); }

// An output kept muted because its crossover breaks its role's high-pass rule.
bool HighPassBroken(const EqualizerManager& m, int c) {
  // Only the two high-pass rules matter here; any other violation of the output is ignored.
  const std::vector<Violation> broken = CheckOutput(m.Protection(), m.LiveProfile(), c);
  return std::any_of(broken.begin(), broken.end(), [](const Violation& v) {
    return v.rule == ProtectionRule::kHighPassFloor || v.rule == ProtectionRule::kHighPassSlope;
  });
}

// The outputs an edit of c reaches: c, its bridged mate, and (when the preference links them) the
// other members of c's synchronize group except the focused partner.
ChangedOutputs Reach(const EqualizerManager& m, int c, Spread spread, bool followGroup) {
  ChangedOutputs outs{c};
  if (spread == Spread::kSelfOnly) return outs;
  const SceneProfile& p = m.LiveProfile();
  if (p.IsBridged(c)) outs.push_back(BridgePartner(c));
  const int g = *p.synchronizeGroup.at(c);
  if (followGroup && g > 0) {
    for (int j = 0; j < kOutputCount; ++j) {
      if (j == c || j == m.Device().focusedPartner || *p.synchronizeGroup.at(j) != g) continue;
      // The check skips a bridged mate that is also in the group, so no output is listed twice.
      if (std::find(outs.begin(), outs.end(), j) == outs.end()) outs.push_back(j);
    }
  }
  return outs;
}

std::array<int32_t, kOutputCount> Solos(const SceneProfile& p) {
  std::array<int32_t, kOutputCount> v{};
  for (int c = 0; c < kOutputCount; ++c) v[static_cast<size_t>(c)] = p.outputs.at(c)->solo;
  return v;
}

void SendAllMutes(EqualizerManager& m, DeviceLink& link) {
  std::array<int32_t, kOutputCount> mutes{};
  for (int c = 0; c < kOutputCount; ++c) mutes[static_cast<size_t>(c)] = m.LiveProfile().outputs.at(c)->mute ? 1 : 0;
  // A single command carries every output's mute for the range 0 ... 9.
  link.Mute_Ch_Ctrl(SceneOf(m), 0, 0, kLastOutput, mutes, false);
}

int GainSlider(const SceneProfile& p, int c) { return OutputGainToSlider(p.outputs.at(c)->gain); }

// The device holds whole dB: a slider between two shows as the whole dB it holds.
void SetGainSlider(SceneProfile& p, int c, int slider) {
  p.outputs.at(c)->gain = SnapOutputGainDb(OutputGainFromSlider(slider));
}

}  // namespace

ChangedOutputs SetOutputMute(EqualizerManager& m, DeviceLink& link, int c, bool on, Spread spread) {
  if (!ValidOutput(c)) return {};
  // The mLinkMute preference decides whether a click also reaches the synchronize group.
  const ChangedOutputs outs = Reach(m, c, spread, m.Device().mLinkMute != 0);
  for (int o : outs) {
    // Sound again only within the rules: the high-pass is held (and sent) before the unmute.
    if (!on && m.LiveProfile().outputs.at(o)->mute != 0 && HighPassBroken(m, o)) SendFilters(m, link, o);
    m.LiveProfile().outputs.at(o)->mute = on ? 1 : 0;
    const std::array<int32_t, 1> value{on ? 1 : 0};
    // Each reached output gets its own command over the one-output range o ... o.
    link.Mute_Ch_Ctrl(SceneOf(m), 0, static_cast<uint8_t>(o), static_cast<uint8_t>(o), value, false);
    logf("channel %d mute seleted %d\n", o, on ? 1 : 0);
  }
  return outs;
}

ChangedOutputs SetOutputPhase(EqualizerManager& m, DeviceLink& link, int c, bool on, Spread spread) {
  if (!ValidOutput(c)) return {};
  const ChangedOutputs outs = Reach(m, c, spread, m.Device().mLinkPhase != 0);
  for (int o : outs) {
    m.LiveProfile().outputs.at(o)->phase = on ? 1 : 0;
    const std::array<int32_t, 1> value{on ? 1 : 0};
    link.Phase_Ctrl(SceneOf(m), 0, static_cast<uint8_t>(o), static_cast<uint8_t>(o), value, false);
    logf("channel %d phase seleted %d\n", o, on ? 1 : 0);
  }
  return outs;
}

ChangedOutputs SetOutputSolo(EqualizerManager& m, DeviceLink& link, int c, bool on, Spread spread) {
  if (!ValidOutput(c)) return {};
  SceneProfile& p = m.LiveProfile();
  // Only a user's solo is remembered: it is re-applied after linking and un-bridging.
  if (spread == Spread::kLinked) m.Device().lastSoloOutput = c;
  logf("channel %d solo seleted %d\n", c, on ? 1 : 0);
  // Self-only solos, from reports and refreshes, touch no partner.
  const int partner = spread == Spread::kLinked ? PartnerOf(p, c) : kNoPartner;
  ChangedOutputs outs{c};
  p.outputs.at(c)->solo = on ? 1 : 0;
  if (ValidOutput(partner) && partner != c) {
    p.outputs.at(partner)->solo = on ? 1 : 0;
    outs.push_back(partner);
  }
  // Only one output (with its partner) plays alone; switching a solo off leaves the others.
  for (int j = 0; spread == Spread::kLinked && on && j < kOutputCount; ++j) {
    if (j == c || j == partner) continue;
    p.outputs.at(j)->solo = 0;
    // The list can name outputs whose solo was already 0.
    outs.push_back(j);
  }
  const auto solos = Solos(p);
  // Every output's solo is sent, even when only one changed.
  link.Solo_Ctrl(SceneOf(m), 0, 0, kLastOutput, solos, false);
  return outs;
}

bool SetBridgeFlag(EqualizerManager& m, DeviceLink& link, int k, bool on, bool send) {
  if (k < 0 || k >= kBridgePairCount) return false;
  SceneProfile& p = m.LiveProfile();
  // The flag is stored even without send, so a caller can set several flags and send them once.
  p.bridge.set(k, on ? 1u : 0u);
  if (!send) return true;
  std::array<uint8_t, kBridgePairCount> flags{};
  for (int i = 0; i < kBridgePairCount; ++i) flags[static_cast<size_t>(i)] = *p.bridge.at(i) != 0 ? 1 : 0;
  link.Output_Bridge_Ctrl(SceneOf(m), 0, flags, false);
  return true;
}

ChangedOutputs SetSynchronizeGroup(EqualizerManager& m, DeviceLink& link, int c, int g) {
  if (!ValidOutput(c)) return {};
  SceneProfile& p = m.LiveProfile();
  logf("channel %d synchronize seleted %d\n", c, g);
  p.synchronizeGroup.set(c, g);
  if (g > 0) {
    for (int j = 0; j < kOutputCount; ++j) {
      if (j != c && *p.synchronizeGroup.at(j) == g) SendFilters(m, link, c);
    }
    // Each gain at the precision the model holds (the edit box shows it truncated to whole dB).
    for (int j = 0; j < kOutputCount; ++j) SendTrim(m, link, j);
  }
  ChangedOutputs outs{c};
  // The bridged mate takes the group in the model only; nothing is sent for it.
  if (p.IsBridged(c)) {
    p.synchronizeGroup.set(BridgePartner(c), g);
    outs.push_back(BridgePartner(c));
  }
  return outs;
}

uint32_t GroupColour(int g) {
  // Negative or too-large groups get the same entry as group 0.
  if (g < 0 || g >= static_cast<int>(kGroupColours.size())) return kGroupColours[0];
  return kGroupColours[static_cast<size_t>(g)];
}

bool LinkButtonEnabled(const EqualizerManager& m) {
  const SceneProfile& p = m.LiveProfile();
  for (int c = 0; c < kOutputCount; ++c) {
    if (*p.synchronizeGroup.at(c) != 0 || *p.delayLinkGroup.at(c) != 0) return false;
  }
  return true;
}

std::optional<int> SetUsbOption(EqualizerManager& m, DeviceLink& link, bool set) {
  logf("mUsbUdpOrScp %d\n", set ? 1 : 0);
  m.Device().usbUdpOrScp = set;
  // The pin value is the inverse of the option.
  link.Set_Usb_Power_Pin(set ? 0 : 1, false);
  int& source = m.LiveProfile().currentSource;
  constexpr int kUsbUdp = 7;
  constexpr int kUsbScp = 8;
  // Only the other USB source is swapped: with set on and source 7 the source becomes 8 and 8 is
  // returned, while any other source returns none.
  if (source == kUsbUdp && set) source = kUsbScp;
  else if (source == kUsbScp && !set) source = kUsbUdp;
  else return std::nullopt;
  return source;
}

bool VolumeLimiter::Admit(int c, bool immediate) {
  const int64_t now = clock_.now_ms();
  // The first call always sends. The gap must exceed 200 ms: after a send at 1000 ms, calls at
  // 1150 ms or 1200 ms are deferred, and each deferred call overwrites the pending output.
  if (immediate || !lastSendMs_ || now - *lastSendMs_ > kMinIntervalMs) {
    lastSendMs_ = now;
    // An admitted send clears the pending flag, whichever output was waiting.
    pending_ = false;
    return true;
  }
  pending_ = true;
  pendingOutput_ = c;
  return false;
}

std::optional<int> VolumeLimiter::TakePending() {
  if (!pending_) return std::nullopt;
  pending_ = false;
  const int c = pendingOutput_;
  pendingOutput_ = -1;
  return c;
}

VolumeResult SetOutputVolume(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, int c, double gainDb,
                             VolumeFlags flags) {
  VolumeResult result;
  if (!ValidOutput(c)) return result;
  // The model changes even when the send is deferred; only the send waits.
  result.sent = limiter.Admit(c, flags.immediate);
  result.deferred = !result.sent;
  SceneProfile& p = m.LiveProfile();
  // Worked in slider units (tenths of a dB): the group members and the partner move by the same
  // whole number of steps, so rounding never drifts them apart.
  const int old_slider = GainSlider(p, c);
  SetGainSlider(p, c, OutputGainToSlider(gainDb));
  // For example, c moving from -12 dB to -10 dB gives diff +20 steps, so a group member at -30 dB
  // goes to -28 dB.
  const int diff = GainSlider(p, c) - old_slider;
  result.changed.push_back(c);
  // With force and no change, each group member and the partner is re-stored at its own current
  // gain.
  if (diff != 0 || flags.force) {
    const int partner = PartnerOf(p, c);
    const int g = *p.synchronizeGroup.at(c);
    auto add = [&](int j, int value) {
      SetGainSlider(p, j, value);
      if (std::find(result.changed.begin(), result.changed.end(), j) == result.changed.end())
        result.changed.push_back(j);
    };
    for (int j = 0; g > 0 && j < kOutputCount; ++j) {
      // The partner is skipped here and moved once after the loop.
      if (j == c || j == partner || *p.synchronizeGroup.at(j) != g) continue;
      const int value = GainSlider(p, j) + diff;
      add(j, value);
      // A member's bridged mate takes the member's new value rather than its own gain plus diff.
      if (p.IsBridged(j)) add(BridgePartner(j), value);
    }
    if (ValidOutput(partner)) add(partner, GainSlider(p, partner) + diff);
  }
  if (result.sent) {
    // Every output's trim is sent, not only the outputs that changed.
    SendAllTrims(m, link);
    if (flags.user) SendAllMutes(m, link);
  }
  return result;
}

std::optional<VolumeResult> SetChVolumeEdit(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, int c,
                                            std::string_view text, std::string_view shownOff) {
  if (!ValidOutput(c)) return std::nullopt;
  // Text that does not parse leaves the model untouched and sends nothing.
  const std::optional<float> gain = ParseOutputGain(text, shownOff);
  if (!gain) return std::nullopt;
  return SetOutputVolume(m, link, limiter, c, *gain, VolumeFlags{true, false, false});
}

VolumeResult SetChVolumeUp(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, int c, bool up) {
  if (!ValidOutput(c)) return {};
  const double step = up ? 1.0 : -1.0;
  // The step starts from the stored gain, not from the edit box's text.
  return SetOutputVolume(m, link, limiter, c, m.LiveProfile().outputs.at(c)->gain + step,
                         VolumeFlags{true, false, false});
}

VolumeResult SendPendingVolume(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter) {
  const std::optional<int> c = limiter.TakePending();
  if (!c || !ValidOutput(*c)) return {};
  logf("on volume silder CACHE_TIMER index %d\n", *c);
  // The immediate flag keeps the limiter from deferring this send again, and the user flag sends
  // the mutes along.
  return SetOutputVolume(m, link, limiter, *c, m.LiveProfile().outputs.at(*c)->gain, VolumeFlags{true, false, true});
}

}  // namespace rm
