/*
 * Provides the send helpers shared by crossover and EQ edits. Each reads output c from the live
 * profile. Band and high-pass sends first let HoldLive adjust the stored value. Each send is then
 * queued with the profile's scene and source 0. GroupMembers finds the other outputs in c's
 * synchronize group.
 */
#include "model/edit/edit_sends.h"

#include <array>

#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"
#include "model/protection/live_hold.h"
#include "model/units/device_grid.h"

namespace rm {
namespace {

// The filter numbers Filter_Ctrl takes to select the low-pass or the high-pass.
constexpr uint8_t kLowPassFilter = 1;
constexpr uint8_t kHighPassFilter = 2;

uint8_t SceneOf(const EqualizerManager& m) { return static_cast<uint8_t>(m.LiveProfile().scene); }

}  // namespace

bool SendBand(EqualizerManager& m, DeviceLink& link, int c, int b) {
  // The hold runs before the band is read, so the send carries any value the hold adjusted. A
  // missing band then returns false without sending.
  HoldLive(m, c, LivePart::kBand, b);
  const EqBand* band = m.LiveProfile().Band(c, b);
  if (!band) return false;
  const EqBand sent = BandAsSent(*band);
  return link.EQ_Ctrl(SceneOf(m), 0, static_cast<uint8_t>(c), static_cast<uint8_t>(b), static_cast<uint16_t>(sent.freq),
                      sent.eqFactor, sent.eqGain, sent.type, false);
}

bool SendFilter(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return false;
  const bool hp = side == CrossoverSide::kHighPass;
  if (hp) {
    // The low-pass is remembered so the code can detect whether the high-pass hold moved it.
    const int32_t lpBefore = ch->crossover.lp.fs;
    HoldLive(m, c, LivePart::kHighPass);
    // A floor above the low-pass took the low-pass up with it: the amplifier hears that first.
    if (ch->crossover.lp.fs != lpBefore) SendFilter(m, link, c, CrossoverSide::kLowPass);
  }
  const FilterConfig& f = hp ? ch->crossover.hp : ch->crossover.lp;
  // The frequency is cast to uint16_t, and the slope and type to uint8_t.
  return link.Filter_Ctrl(SceneOf(m), 0, static_cast<uint8_t>(c), hp ? kHighPassFilter : kLowPassFilter,
                          static_cast<uint16_t>(f.fs), static_cast<uint8_t>(f.slope), static_cast<uint8_t>(f.type),
                          false);
}

bool SendEqBypass(EqualizerManager& m, DeviceLink& link, int c) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return false;
  const std::array<int32_t, 1> value{ch->bypass};
  // The channel range is c to c, carrying the single flag.
  return link.PEQ_Bypass_Ctrl(SceneOf(m), 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c), value, false);
}

std::vector<int> GroupMembers(const EqualizerManager& m, int c, int partner, bool sameClassOnly) {
  std::vector<int> out;
  const SceneProfile& p = m.LiveProfile();
  // An output without a stored group reads as 0, which means no group, so the list is empty.
  const int g = p.synchronizeGroup.value_or(c, 0);
  if (g <= 0) return out;
  for (int j = 0; j < kOutputCount; ++j) {
    // The scan is ascending, which gives lowest first. A group value that matches c's puts an
    // output in the list unless it is c or the partner.
    if (j == c || j == partner || *p.synchronizeGroup.at(j) != g) continue;
    if (sameClassOnly && !SameClass(c, j)) continue;
    out.push_back(j);
  }
  return out;
}

}  // namespace rm
