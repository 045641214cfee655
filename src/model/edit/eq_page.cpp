/*
 * Turns output c's stored settings into what the EQ page rows, the crossover page, the bypass
 * button and the curve control show, so panels only copy values. Band gains come through
 * ShownBand, so a disabled or bypassed band reads 0 while its stored gain stays. RecomputeCurves
 * is the one function that changes state: it has the EqualizerManager rebuild the curves of c, its
 * same-class partner and its group members.
 */
#include "model/edit/eq_page.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "model/edit/crossover_ops.h"
#include "model/edit/edit_sends.h"
#include "model/edit/eq_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/profile_ops.h"

namespace rm {
namespace {

constexpr std::array<uint32_t, 7> kBandTypeColours = {0x00666666, 0xFF0088FF, 0xFF00AEAE, 0xFF0000E3,
                                                      0xFFFF0000, 0xFFFF8040, 0xFF8600FF};

// Writes into a 32-byte buffer; snprintf cuts longer output short instead of overrunning it.
std::string Format(const char* fmt, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

uint32_t BandTypeColour(int type) {
  // Types outside the table, such as -1 or 7, take entry 0's colour.
  if (type < 0 || type >= static_cast<int>(kBandTypeColours.size())) return kBandTypeColours[0];
  return kBandTypeColours[static_cast<size_t>(type)];
}

std::array<EqRowState, kMaxBandCount> EqPageRows(const SceneProfile& p, int c, bool peqMode) {
  // Rows start from their defaults; rows where Band returns null keep them and get only the type-0
  // colour.
  std::array<EqRowState, kMaxBandCount> rows{};
  for (int i = 0; i < kMaxBandCount; ++i) {
    EqRowState& row = rows[static_cast<size_t>(i)];
    row.typeColour = BandTypeColour(0);
    const EqBand* band = p.Band(c, i);
    if (!band) continue;
    const EqBand shown = ShownBand(p, c, i);
    row.enabled = true;
    row.freqEditable = peqMode;
    row.gainEditable = band->type == kBandTypePeakingCode;
    // Frequency and Q come from the stored band, but the gain comes from the shown band.
    row.freqText = std::to_string(band->freq);
    row.qText = Format("%.2f", band->eqFactor);
    row.gainText = Format("%.1f", shown.eqGain);
    // The slider works in tenths of a dB, rounded to nearest: a shown gain of 1.26 dB gives 12.6,
    // so 13.
    row.slider = static_cast<int>(std::lround(shown.eqGain * 10.0f));
    // Follows the shown gain, so a disabled band and an enabled band at 0 dB both show unchecked.
    row.checked = shown.eqGain != 0.0f;
    row.typeColour = BandTypeColour(band->type);
  }
  return rows;
}

CrossoverPageState CrossoverPage(const SceneProfile& p, int c) {
  CrossoverPageState s;
  const ChannelSettings* ch = p.outputs.at(c);
  // No settings for c gives the default state.
  if (!ch) return s;
  const CrossoverConfig& x = ch->crossover;
  s.hpType = x.hp.type;
  s.lpType = x.lp.type;
  s.hpSlope = x.hp.slope;
  s.lpSlope = x.lp.slope;
  s.hpText = std::to_string(x.hp.fs) + "Hz";
  s.lpText = std::to_string(x.lp.fs) + "Hz";
  s.hpOddSlopes = OddSlopesAllowed(x.hp.type);
  s.lpOddSlopes = OddSlopesAllowed(x.lp.type);
  logf("on SetFreqDivider getHPType %d\n", s.hpType);
  logf("on SetFreqDivider getLPType %d\n", s.lpType);
  logf("on SetFreqDivider getHPFs %d\n", x.hp.fs);
  logf("on SetFreqDivider getLPFs %d\n", x.lp.fs);
  logf("on SetFreqDivider getHPSlope %d\n", s.hpSlope);
  logf("on SetFreqDivider getLPSlope %d\n", s.lpSlope);
  return s;
}

const char* BypassButtonKey(const SceneProfile& p, int c) {
  const ChannelSettings* ch = p.outputs.at(c);
  return ch && ch->bypass != 0 ? "${restore_eq}" : "${bypass_eq}";
}

std::vector<CurveBand> CurveBands(const SceneProfile& p, int c) {
  std::vector<CurveBand> out;
  for (int b = 0; b < p.BandCount(c); ++b) {
    const EqBand shown = ShownBand(p, c, b);
    // Fields are listed in CurveBand's order, where gain comes before Q.
    out.push_back({shown.freq, shown.eqGain, shown.eqFactor, shown.enable, shown.type});
  }
  return out;
}

ChangedOutputs RecomputeCurves(EqualizerManager& m, int c) {
  if (!IsValidOutput(c)) return {};
  const auto start = std::chrono::steady_clock::now();
  const SceneProfile& p = m.LiveProfile();
  int partner = PartnerOf(p, c);
  // A partner of another class is dropped and its curve is left as it is.
  if (!SameClass(c, partner)) partner = kNoPartner;
  ChangedOutputs outs{c};
  if (IsValidOutput(partner)) outs.push_back(partner);
  for (int j : GroupMembers(m, c, partner, true)) outs.push_back(j);
  // Each output's curve is rebuilt with that output's own bypass flag, not c's.
  for (int j : outs) m.UpdateChannelCurve(j, p.outputs.at(j)->bypass != 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  logf("UpdateEqualizer 0 cost time %d ms\n", static_cast<int>(ms.count()));
  return outs;
}

}  // namespace rm
