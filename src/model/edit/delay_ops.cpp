/*
 * Sets output delays. Every stored delay passes through StoreDelay, which clamps it, puts it on
 * the current unit's grid and then on the device grid. ChangeOutputDelay sets one output and adds
 * the actual stored difference to its synchronize group members and its partner, each sent
 * separately. The edit, slider, step-button and speaker entry points all convert their input to
 * milliseconds and end there. Group bookkeeping is only stored.
 */
#include "model/edit/delay_ops.h"

#include <algorithm>

#include "base/log.h"
#include "model/units/device_grid.h"
#include "model/units/delay_units.h"
#include "model/equalizer_manager.h"
#include "model/edit/output_sends.h"
#include "model/profile/profile_ops.h"
#include "model/edit/role_ops.h"

namespace rm {
namespace {

// Keeps the returned list free of duplicates, for example when the same output appears twice in a
// batch.
void AddOnce(ChangedOutputs& outs, int c) {
  if (std::find(outs.begin(), outs.end(), c) == outs.end()) outs.push_back(c);
}

double DelayOf(const SceneProfile& p, int c) { return p.outputs.at(c)->delay; }

// Limited, put on the current unit's grid and then on the amplifier's microseconds, as every delay
// edit stores it.
void StoreDelay(const EqualizerManager& m, ChannelSettings& ch, double ms) {
  // The order matters: the unit grid is applied to the clamped value, and the device grid is
  // applied last, so the stored delay is always one the amplifier can hold.
  ch.delay = SnapDelayMs(SnapDelayToUnit(ClampDelayMs(ms), m.Device().delayUnit));
}

}  // namespace

bool SetDelayUnit(EqualizerManager& m, int index) {
  logf("on eq comb_ch_unit valuechanged\n");
  const std::optional<DelayUnit> unit = DelayUnitFromIndex(index);
  // An unknown index leaves the unit as it was.
  if (!unit) return false;
  m.Device().delayUnit = *unit;
  return true;
}

bool SetOutputDelay(EqualizerManager& m, DeviceLink& link, int c, double ms) {
  ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return false;
  StoreDelay(m, *ch, ms);
  SendDelay(m, link, c);
  return true;
}

ChangedOutputs SetOutputDelays(EqualizerManager& m, DeviceLink& link,
                               const std::vector<std::pair<int, double>>& delays) {
  ChangedOutputs outs;
  for (const auto& [c, ms] : delays) {
    ChannelSettings* ch = m.LiveProfile().outputs.at(c);
    if (!ch) continue;
    StoreDelay(m, *ch, ms);
    AddOnce(outs, c);
  }
  // Entries are stored individually, then one send covers all outputs; nothing is sent when no
  // entry named a valid output.
  if (!outs.empty()) SendAllDelays(m, link);
  return outs;
}

ChangedOutputs ChangeOutputDelay(EqualizerManager& m, DeviceLink& link, int c, double ms) {
  if (!IsValidOutput(c)) return {};
  SceneProfile& p = m.LiveProfile();
  const double old = DelayOf(p, c);
  SetOutputDelay(m, link, c, ms);
  ChangedOutputs outs{c};
  // The difference is taken from the stored values after clamping and snapping, not from the
  // request. For example, going from 3 ms to 5 ms adds 2 ms to the others, while a request that
  // snaps back to the old value gives 0, and nothing spreads.
  const double diff = DelayOf(p, c) - old;
  if (diff == 0.0) return outs;
  const int partner = PartnerOf(p, c);
  const int g = *p.synchronizeGroup.at(c);
  // Group 0 means no group, so the loop does not run at all.
  for (int j = 0; g > 0 && j < kOutputCount; ++j) {
    if (j == c || j == partner || *p.synchronizeGroup.at(j) != g) continue;
    // Each member goes through SetOutputDelay, so its shifted delay is clamped and snapped on its
    // own; a member at 14 ms shifted by 2 ms stops at the upper limit.
    SetOutputDelay(m, link, j, DelayOf(p, j) + diff);
    AddOnce(outs, j);
  }
  if (IsValidOutput(partner) && partner != c) {
    SetOutputDelay(m, link, partner, DelayOf(p, partner) + diff);
    AddOnce(outs, partner);
  }
  return outs;
}

std::optional<ChangedOutputs> SetChDelayEdit(EqualizerManager& m, DeviceLink& link, int c, std::string_view text) {
  if (!IsValidOutput(c)) return std::nullopt;
  const std::optional<double> ms = ParseDelay(text, m.Device().delayUnit);
  if (!ms) return std::nullopt;
  // The log shows the milliseconds truncated to an int.
  logf("%s %d ms_value = %d\n", "EqualizerManager::SetChDelayEdit", c, static_cast<int>(*ms));
  return ChangeOutputDelay(m, link, c, *ms);
}

ChangedOutputs SetChDelaySlider(EqualizerManager& m, DeviceLink& link, int c, int microseconds) {
  // Positions are clamped to 0 up to the slider position of kMaxDelayMs, then converted from
  // microseconds to milliseconds.
  const int us = std::clamp(microseconds, 0, DelayToSliderMicroseconds(kMaxDelayMs));
  return ChangeOutputDelay(m, link, c, us / 1000.0);
}

ChangedOutputs SetChDelayUp(EqualizerManager& m, DeviceLink& link, int c, bool up) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return {};
  const int slider = DelayToSliderMicroseconds(ch->delay);
  // The step starts from the stored delay's slider position; stepping below 0 is clamped by
  // SetChDelaySlider.
  return SetChDelaySlider(m, link, c, slider + (up ? kDelayStepMicroseconds : -kDelayStepMicroseconds));
}

SpeakerDelay SetSpeakerDelay(EqualizerManager& m, DeviceLink& link, int n, std::string_view text) {
  SpeakerDelay result;
  result.output = OutputOfSpeaker(m.LiveProfile(), n);
  // No output carries that speaker role, so output stays -1 and nothing is done.
  if (result.output < 0) return result;
  const DelayUnit unit = m.Device().delayUnit;
  const std::optional<double> ms = ParseDelay(text, unit);
  if (ms) {
    logf("speaker %d channel %d delay edit value %.3f\n", n, result.output, *ms);
    result.changed = ChangeOutputDelay(m, link, result.output, *ms);
    result.accepted = true;
  }
  // The label always comes from the stored delay, so refused text shows the old value.
  result.shown = FormatSpeakerDelay(DelayOf(m.LiveProfile(), result.output), unit);
  return result;
}

ChangedOutputs SetDelayLinkGroup(EqualizerManager& m, int c, int g) {
  if (!IsValidOutput(c)) return {};
  logf("channel %d dealy link seleted %d\n", c, g);
  SceneProfile& p = m.LiveProfile();
  p.delayLinkGroup.set(c, g);
  ChangedOutputs outs{c};
  // A bridged output's mate takes the same delay link group.
  if (p.IsBridged(c)) {
    p.delayLinkGroup.set(BridgePartner(c), g);
    outs.push_back(BridgePartner(c));
  }
  return outs;
}

ChangedOutputs ResetOutputGroups(EqualizerManager& m) {
  SceneProfile& p = m.LiveProfile();
  ChangedOutputs outs;
  for (int c = 0; c < kOutputCount; ++c) {
    // Outputs already in no group are skipped, so only outputs that actually changed are returned.
    if (*p.synchronizeGroup.at(c) == 0 && *p.delayLinkGroup.at(c) == 0) continue;
    p.synchronizeGroup.set(c, 0);
    p.delayLinkGroup.set(c, 0);
    outs.push_back(c);
  }
  return outs;
}

}  // namespace rm
