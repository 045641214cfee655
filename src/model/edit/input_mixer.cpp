/*
 * Keeps the input mixer's cells, input phases and cross-source rows in the live profile and sends
 * each change to the device for mix scene 0. A cell is on when its bit (bit i for input i) is set
 * in the per-source, per-output mask. Its level sits in a separate table, and a set bit over a
 * stored 0 reads as kMixLevelNew. The cross-source rows use input indices that follow the source's
 * own mixer inputs. An output whose IsBridged is true passes each cell change on to its mate,
 * output ^ 1.
 */
#include "model/edit/input_mixer.h"

#include <algorithm>
#include <array>

#include "base/log.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/profile/source_table.h"

namespace rm {
namespace {

constexpr uint8_t kMixScene = 0;

// A missing mask entry reads as 0, meaning no inputs are on.
uint32_t MaskOf(const SceneProfile& p, int source, int output) { return p.mixMask.value_or(source, output, 0); }

bool SendTrim(DeviceLink& link, int source, int input, int output, int level) {
  const int32_t trim = level;
  const auto o = static_cast<uint8_t>(output);
  return link.Input_Mix_Trim_Ctrl(kMixScene, static_cast<uint8_t>(source), static_cast<uint8_t>(input), o, o,
                                  std::span<const int32_t>(&trim, 1), false);
}

bool SendMask(DeviceLink& link, int source, int output, uint32_t mask) {
  const auto value = static_cast<int32_t>(mask);
  const auto o = static_cast<uint8_t>(output);
  return link.Mix_Ch_Ctrl(kMixScene, static_cast<uint8_t>(source), o, o, std::span<const int32_t>(&value, 1), false);
}

// Level and mask bit of one cell; the mask goes to the device when it changed, as the main
// window's input buttons send it.
void StoreCell(SceneProfile& p, DeviceLink& link, int source, int input, int output, int level) {
  p.inputMix.level.at(source)->set(input, output, level);
  const uint32_t before = MaskOf(p, source, output);
  const uint32_t bit = 1u << input;
  // Level above 0 sets the input's bit, otherwise clears it: before 0x05, input 1 at level 3 gives
  // 0x07; input 0 at level 0 gives 0x04.
  const uint32_t after = level > 0 ? (before | bit) : (before & ~bit);
  logf("mixEnable(%d=>%d): %d\n", input, output, level > 0 ? 1 : 0);
  logf("out %d inputs = 0x%02x =>", output, before);
  logf(" 0x%02x\n", after);
  // An unchanged mask is not resent; the level itself is sent only by the caller's SendTrim.
  if (after == before) return;
  p.mixMask.set(source, output, after);
  SendMask(link, source, output, after);
}

// The input bound is kMixInputSlots, which also covers the cross inputs after the source's own.
bool ValidCell(int source, int input, int output) {
  return IsValidSource(source) && input >= 0 && input < kMixInputSlots && output >= 0 && output < kOutputCount;
}

// With 4 own mixer inputs, cross row k = 0 is input 4 and k = 1 is input 5.
int CrossInput(int source, int k) { return MixerInputCount(source) + k; }

}  // namespace

// Own inputs are capped at kMaxInputsPerSource.
int MixerInputCount(int source) { return std::min(InputCount(source), kMaxInputsPerSource); }

// Rows below kCrossRowFirst are own inputs only while row < inputs. Rows from kCrossRowFirst up to
// kMixerRows map after them: inputs = 4, row kCrossRowFirst gives 4. Rows in the gap give nullopt.
std::optional<int> MixerInputOfRow(int row, int inputs) {
  if (row >= 0 && row < inputs && row < kCrossRowFirst) return row;
  if (row >= kCrossRowFirst && row < kMixerRows) return inputs + row - kCrossRowFirst;
  return std::nullopt;
}

std::vector<int> MixerRows(int inputs) {
  std::vector<int> rows;
  for (int r = 0; r < std::min(inputs, kCrossRowFirst); ++r) rows.push_back(r);
  for (int r = kCrossRowFirst; r < kMixerRows; ++r) rows.push_back(r);
  return rows;
}

int MixCellLevel(const SceneProfile& p, int source, int input, int output) {
  if (!ValidCell(source, input, output)) return 0;
  if ((MaskOf(p, source, output) & (1u << input)) == 0) return 0;
  const int stored = p.inputMix.level.at(source)->value_or(input, output, 0);
  // A set bit with a stored 0 reads as kMixLevelNew.
  return stored == 0 ? kMixLevelNew : stored;
}

std::vector<int> SetMixCellLevel(EqualizerManager& m, DeviceLink& link, int source, int input, int output, int level) {
  if (!ValidCell(source, input, output)) return {};
  SceneProfile& p = m.LiveProfile();
  // This is compared before StoreCell changes the profile; reversing the order would never send.
  if (level != MixCellLevel(p, source, input, output)) SendTrim(link, source, input, output, level);
  StoreCell(p, link, source, input, output, level);
  std::vector<int> changed{output};
  if (p.IsBridged(output)) {
    // The bridged mate is the other output of the pair, for example 2 and 3. Its trim is sent
    // whether or not its level changed.
    const int mate = output ^ 1;
    StoreCell(p, link, source, input, mate, level);
    SendTrim(link, source, input, mate, level);
    changed.push_back(mate);
  }
  return changed;
}

int EnableBoxLevel(const SceneProfile& p, int source, int input, int output, bool on) {
  // The level checking the box gives: 0 when unchecked, else the stored level or kMixLevelNew.
  if (!on || !ValidCell(source, input, output)) return 0;
  const int stored = p.inputMix.level.at(source)->value_or(input, output, 0);
  return stored == 0 ? kMixLevelNew : stored;
}

bool SetMixInputPhase(EqualizerManager& m, DeviceLink& link, int source, int input, bool inverted) {
  SceneProfile& p = m.LiveProfile();
  // When the table refuses the value, nothing is sent and false is returned.
  if (!p.inputMix.inputPhase.set(source, input, inverted ? 1 : 0)) return false;
  const int32_t phase = inverted ? 1 : 0;
  const auto i = static_cast<uint8_t>(input);
  return link.Input_Phase_Ctrl(kMixScene, static_cast<uint8_t>(source), i, i, std::span<const int32_t>(&phase, 1),
                               false);
}

std::vector<MixCell> ResetMixer(EqualizerManager& m, DeviceLink& link, int source) {
  if (!IsValidSource(source)) return {};
  SceneProfile& p = m.LiveProfile();
  std::vector<MixCell> cleared;
  // For each output, the mask and every level are cleared. Trims are sent, and cells reported,
  // only for inputs whose bit was set.
  for (int o = 0; o < kOutputCount; ++o) {
    const uint32_t mask = MaskOf(p, source, o);
    p.mixMask.set(source, o, 0);
    for (int i = 0; i < kMixInputSlots; ++i) {
      p.inputMix.level.at(source)->set(i, o, 0);
      if ((mask & (1u << i)) == 0) continue;
      cleared.push_back({i, o});
      SendTrim(link, source, i, o, 0);
    }
  }
  const std::array<int32_t, kOutputCount> masks{};
  // One message sets zero masks for outputs 0 to kOutputCount - 1.
  link.Mix_Ch_Ctrl(kMixScene, static_cast<uint8_t>(source), 0, kOutputCount - 1, masks, false);
  return cleared;
}

// The source goes in the hundreds and the channel below: source 2, channel 5 gives 205. The round
// trip holds only for channels below 100.
int CrossChoiceTag(CrossChoice c) { return c.source * 100 + c.channel; }

CrossChoice CrossChoiceOfTag(int tag) { return {std::clamp(tag / 100, 0, kNoViceSource), tag % 100}; }

// Every source's own mixer inputs, then one entry for no source (kNoViceSource, channel 0).
std::vector<CrossChoice> CrossChoices() {
  std::vector<CrossChoice> choices;
  for (int s = 0; s < kSourceCount; ++s) {
    for (int c = 0; c < MixerInputCount(s); ++c) choices.push_back({s, c});
  }
  choices.push_back({kNoViceSource, 0});
  return choices;
}

CrossChoice CrossChoiceOf(const SceneProfile& p, int source, int k) {
  const int input = CrossInput(source, k);
  // Unset entries read as no source, channel 0.
  return {p.inputMix.viceSource.value_or(source, input, kNoViceSource),
          p.inputMix.viceChannel.value_or(source, input, 0)};
}

int CrossGainOf(const SceneProfile& p, int source, int k) {
  return p.inputMix.viceGain.value_or(source, CrossInput(source, k), 0);
}

std::optional<CrossChoice> SetCrossSource(EqualizerManager& m, DeviceLink& link, int source, int k,
                                          CrossChoice choice) {
  if (!IsValidSource(source) || k < 0 || k >= kCrossRows) return std::nullopt;
  SceneProfile& p = m.LiveProfile();
  const int input = CrossInput(source, k);
  // The source is clamped before it is stored and sent; the channel is kept as given.
  choice.source = std::clamp(choice.source, 0, kNoViceSource);
  p.inputMix.viceSource.set(source, input, choice.source);
  p.inputMix.viceChannel.set(source, input, choice.channel);
  logf("SetCSMViceSourceCombox set in_ch %d(%d) mix source: %d, ch: %d, gain: %d\n", input, k, choice.source,
       choice.channel, CrossGainOf(p, source, k));
  link.Cross_Source_Mix_Ctrl_CS47048(kMixScene, static_cast<uint8_t>(source), static_cast<uint8_t>(input),
                                     static_cast<uint8_t>(choice.source), static_cast<uint8_t>(choice.channel), false);
  // After the send, nothing is returned for no source, when the other cross row (1 - k) has no
  // source, or when it uses the same source on another channel.
  if (choice.source >= kNoViceSource) return std::nullopt;
  const int other = 1 - k;
  const CrossChoice theirs = CrossChoiceOf(p, source, other);
  if (theirs.source == kNoViceSource) return std::nullopt;
  if (theirs.source == choice.source && theirs.channel != choice.channel) return std::nullopt;
  // Otherwise the same source is returned with channel 1 for a chosen channel of 0 or below, else
  // channel 0. For source 5 choosing its own channel 6 or 7, the result is the other one of that
  // pair.
  int partner = choice.channel <= 0 ? 1 : 0;
  if (source == 5 && choice.source == 5 && (choice.channel == 6 || choice.channel == 7)) {
    partner = choice.channel == 6 ? 7 : 6;
  }
  return CrossChoice{choice.source, partner};
}

int SetCrossGain(EqualizerManager& m, DeviceLink& link, int source, int k, int gain) {
  if (!IsValidSource(source) || k < 0 || k >= kCrossRows) return 0;
  SceneProfile& p = m.LiveProfile();
  const int input = CrossInput(source, k);
  // The gain is limited to kCrossGainMin to kCrossGainMax and sent as one byte offset by
  // kCrossGainOffset. The limited value is returned for the row to show.
  const int kept = std::clamp(gain, kCrossGainMin, kCrossGainMax);
  p.inputMix.viceGain.set(source, input, kept);
  const CrossChoice choice = CrossChoiceOf(p, source, k);
  logf("SetCSMViceGainEdit set in_ch %d mix source: %d, ch: %d, gain: %d\n", input, choice.source, choice.channel,
       kept);
  link.Cross_Source_Mix_Ctrl(kMixScene, static_cast<uint8_t>(source), static_cast<uint8_t>(input),
                             static_cast<uint8_t>(choice.source), static_cast<uint8_t>(choice.channel),
                             static_cast<uint8_t>(kept + kCrossGainOffset), false);
  return kept;
}

}  // namespace rm
