/*
 * Applies crossover edits: corner frequency (numeric, typed or stepped), slope and filter type.
 * Each edit works out c's value, then SpreadCrossover stores it through a lambda in c, in every
 * synchronize group member and in the partner, and sends Filter_Ctrl for each. Frequency edits
 * read c's corner back afterwards, because the send path may have moved it. Slope and type edits
 * also recompute bypass and bpType through StoreSlope.
 */
#include "model/edit/crossover_ops.h"

#include <algorithm>

#include "base/log.h"
#include "model/profile/crossover_config.h"
#include "model/equalizer_manager.h"
#include "model/units/frequency_text.h"
#include "model/profile/profile_ops.h"

namespace rm {
namespace {

// Returns a pointer into ch's own crossover, so writes through it change the profile.
FilterConfig* Side(ChannelSettings& ch, CrossoverSide side) {
  return side == CrossoverSide::kHighPass ? &ch.crossover.hp : &ch.crossover.lp;
}

// An invalid output gives 0.
int Corner(const EqualizerManager& m, int c, CrossoverSide side) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return 0;
  return side == CrossoverSide::kHighPass ? ch->crossover.hp.fs : ch->crossover.lp.fs;
}

// A high-pass never above the same output's low-pass, a low-pass never below its high-pass.
int KeptBesideOtherCorner(const ChannelSettings& ch, CrossoverSide side, int hz) {
  // The value is clamped to the filter range first, then kept on its side. For example, a
  // high-pass of 5000 Hz with the low-pass at 3000 Hz becomes 3000 Hz.
  const int fs = std::clamp(hz, kFilterMinFreq, kFilterMaxFreq);
  return side == CrossoverSide::kHighPass ? std::min(fs, ch.crossover.lp.fs) : std::max(fs, ch.crossover.hp.fs);
}

// The slope also decides whether the filter is on (a slope of 0 is off) and the crossover's bpType.
void StoreSlope(ChannelSettings& ch, CrossoverSide side, int slope) {
  FilterConfig& f = *Side(ch, side);
  f.slope = slope;
  f.bypass = slope == 0 ? 1 : 0;
  // bpType depends on both slopes, so it is recomputed whenever either side's slope changes.
  ch.crossover.bpType = BpTypeFromSlopes(ch.crossover.hp.slope, ch.crossover.lp.slope);
}

// Only type 2 bumps an odd order, capped at kMaxFilterSlope: slope 3 becomes 4 and slope 7 becomes
// 8. Other types keep the slope as given.
int EvenOrderFor(int type, int slope) {
  return type == kEvenOrderFilterType && slope % 2 == 1 ? std::min(slope + 1, kMaxFilterSlope) : slope;
}

// Stores `apply` in the group members (sending each), then in c and the partner, and sends those two.
template <typename Apply>
ChangedOutputs SpreadCrossover(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, Apply apply) {
  SceneProfile& p = m.LiveProfile();
  const int partner = PartnerOf(p, c);
  // c is stored first and listed first; members follow in the order GroupMembers returns them.
  ChangedOutputs changed{c};
  apply(*p.outputs.at(c));
  // With sameClassOnly false, members of every class take the crossover.
  for (int j : GroupMembers(m, c, partner, false)) {
    apply(*p.outputs.at(j));
    SendFilter(m, link, j, side);
    changed.push_back(j);
  }
  if (IsValidOutput(partner)) {
    // The partner is stored before c is sent, but it is sent only after c.
    apply(*p.outputs.at(partner));
    changed.push_back(partner);
  }
  SendFilter(m, link, c, side);
  if (IsValidOutput(partner)) SendFilter(m, link, partner, side);
  return changed;
}

}  // namespace

bool OddSlopesAllowed(int type) { return type != kEvenOrderFilterType; }

CrossoverEdit SetCrossoverFrequency(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, int hz) {
  ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return {};
  // The value is clamped against c's own other corner, and the lambda repeats that clamp against
  // each output's own corner.
  const int fs = KeptBesideOtherCorner(*ch, side, hz);
  logf(side == CrossoverSide::kHighPass ? "set hp freq to %d \n" : "set lp freq to %d \n", fs);
  CrossoverEdit edit;
  edit.fs = fs;
  edit.changed = SpreadCrossover(m, link, c, side,
                                 [&](ChannelSettings& o) { Side(o, side)->fs = KeptBesideOtherCorner(o, side, fs); });
  // The send may have held the corner at a protection floor: show what went.
  edit.fs = Corner(m, c, side);
  return edit;
}

CrossoverEdit SetCrossoverFrequencyText(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side,
                                        std::string_view text) {
  const std::optional<int> hz = ParseFrequencyText(text);
  // Text that does not parse as a frequency gives an empty changed list and c's present corner.
  if (!hz) return CrossoverEdit{{}, Corner(m, c, side)};
  return SetCrossoverFrequency(m, link, c, side, *hz);
}

CrossoverEdit StepCrossoverFrequency(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, bool up) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return {};
  logf(side == CrossoverSide::kHighPass ? "SetHpFreqUp up(%d)\n" : "SetLpFreqUp up(%d)\n", up ? 1 : 0);
  // No next step at the ends of the scale, so nothing is stored or sent.
  const std::optional<int> next = StepFrequencyLog(Corner(m, c, side), up);
  if (!next) return CrossoverEdit{{}, Corner(m, c, side)};
  // The stepped value is kept beside c's other corner before SetCrossoverFrequency applies its own
  // limit.
  return SetCrossoverFrequency(m, link, c, side, KeptBesideOtherCorner(*ch, side, *next));
}

CrossoverEdit SetCrossoverSlope(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, int slope) {
  ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  // An invalid output or an order outside 0..kMaxFilterSlope reports the present corner and
  // changes nothing.
  if (!ch || slope < 0 || slope > kMaxFilterSlope) return CrossoverEdit{{}, Corner(m, c, side)};
  const int s = EvenOrderFor(Side(*ch, side)->type, slope);
  // The comparison uses the order after the type-2 adjustment: under type 2 with slope 4, choosing
  // 3 gives 4 again, so nothing is sent.
  if (s == Side(*ch, side)->slope) return CrossoverEdit{{}, Corner(m, c, side)};
  logf(side == CrossoverSide::kHighPass ? "set hp slop to %d index %d\n" : "set lp slop to %d index %d\n", s, s);
  CrossoverEdit edit;
  // A slope edit never moves the corner, so it is read before spreading.
  edit.fs = Corner(m, c, side);
  edit.changed = SpreadCrossover(m, link, c, side, [&](ChannelSettings& o) { StoreSlope(o, side, s); });
  return edit;
}

CrossoverTypeEdit SetCrossoverType(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, int type) {
  ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  CrossoverTypeEdit edit;
  if (!ch) return edit;
  // These defaults describe the present state, so a refused type leaves the combos as they are.
  edit.slope = Side(*ch, side)->slope;
  edit.oddSlopesEnabled = OddSlopesAllowed(Side(*ch, side)->type);
  if (type < 0 || type > kMaxFilterType || type == Side(*ch, side)->type) return edit;
  logf(side == CrossoverSide::kHighPass ? "set hp type to %d index %d\n" : "set lp type to %d index %d\n", type, type);
  // Switching to type 2 with slope 5 reports slope 6 for c.
  const int slope = EvenOrderFor(type, edit.slope);
  edit.slope = slope;
  edit.oddSlopesEnabled = OddSlopesAllowed(type);
  edit.changed = SpreadCrossover(m, link, c, side, [&](ChannelSettings& o) {
    Side(o, side)->type = type;
    // Each output bumps its own stored slope, not c's, so members keep their own orders apart from
    // the odd-to-even bump.
    StoreSlope(o, side, EvenOrderFor(type, Side(o, side)->slope));
  });
  return edit;
}

}  // namespace rm
