/*
 * Applies EQ band edits from the band rows, step buttons, enable toggle, type combo and curve
 * drags, and also resets, bypass, whole-row replacement and corner drags. A band edit lands in
 * output c, is copied to the same-class group members and the same-class partner (ReachOf), and is
 * sent with EQ_Ctrl. The output's bypass follows the gains: any gain clears it, and all-flat bands
 * set it. Curve drags store every event, but CurveSendThrottle admits sends at most once per
 * interval, and a bypass change made while throttled is kept pending for the next admitted send.
 */
#include "model/edit/eq_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/log.h"
#include "link/device_link.h"
#include "model/edit/crossover_ops.h"
#include "model/equalizer_manager.h"
#include "model/protection/protection_check.h"
#include "model/units/device_grid.h"
#include "model/units/frequency_text.h"
#include "model/units/number_text.h"
#include "model/profile/profile_ops.h"

namespace rm {
namespace {

// Gains within this of zero count as flat when flattening and when toggling enable.
constexpr float kGainEpsilon = 0.001f;
// Q travels in tenths: a step is one tenth.
constexpr float kQStep = 0.1f;
// Q stepping stops once the shown Q is within this of the limit in that direction.
constexpr float kQEdgeTolerance = 0.05f;
// A drag event within these of the shown band is no change (a hover or a click that selects).
constexpr float kDragQTolerance = 0.025f;
constexpr float kDragGainTolerance = 0.01f;

std::string Format(const char* fmt, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// Converts a gain to slider tenths, clamped to the slider: 3.25 dB becomes 32.5 and then 33.
int SliderOf(float gain) {
  return std::clamp(static_cast<int>(std::lround(gain * 10.0f)), kBandSliderMin, kBandSliderMax);
}

bool Bypassed(const SceneProfile& p, int c) { return p.outputs.at(c)->bypass != 0; }

// An exact zero comparison over every band of c, after the edit has been stored.
bool AllGainsZero(const SceneProfile& p, int c) {
  const std::span<const EqBand> row = p.BandRow(c);
  return std::all_of(row.begin(), row.end(), [](const EqBand& b) { return b.eqGain == 0.0f; });
}

// A bypassed output's bands become flat and enabled before a band of it is edited, so that the
// edit is heard on its own.
void Flatten(EqualizerManager& m, DeviceLink& link, int c) {
  SceneProfile& p = m.LiveProfile();
  for (int b = 0; b < p.BandCount(c); ++b) {
    EqBand& band = *p.Band(c, b);
    // Bands that are already flat are left alone, including disabled ones, so only bands that
    // actually carried gain are re-enabled and sent.
    if (std::fabs(band.eqGain) <= kGainEpsilon) continue;
    band.eqGain = 0.0f;
    band.enable = 1;
    SendBand(m, link, c, b);
  }
}

// c is flattened unconditionally, since callers check c's bypass; members and the partner are
// flattened only when they are bypassed themselves.
void FlattenBypassed(EqualizerManager& m, DeviceLink& link, int c, int partner, const std::vector<int>& members) {
  SceneProfile& p = m.LiveProfile();
  Flatten(m, link, c);
  for (int j : members)
    if (Bypassed(p, j)) Flatten(m, link, j);
  if (IsValidOutput(partner) && Bypassed(p, partner)) Flatten(m, link, partner);
}

// Output j takes bypass value `on`; sent when it changed.
void FollowBypass(EqualizerManager& m, DeviceLink& link, int j, uint8_t on) {
  ChannelSettings& ch = *m.LiveProfile().outputs.at(j);
  // Nothing is sent when the value already matches.
  if (ch.bypass == on) return;
  ch.bypass = on;
  SendEqBypass(m, link, j);
}

// Bypass of c after band b took `gain`: off for a gain, on when every band is flat.
uint8_t BypassAfter(const SceneProfile& p, int c, float gain) {
  // A non-zero gain always clears bypass; a zero gain sets it only when every band of c is exactly
  // 0.
  if (gain != 0.0f) return 0;
  return AllGainsZero(p, c) ? 1 : 0;
}

struct Reach {
  int partner = kNoPartner;
  std::vector<int> members;  // same class, not c, not the partner
};

// A partner of another class is dropped, and GroupMembers is asked for same-class outputs only, so
// band data never crosses classes.
Reach ReachOf(const EqualizerManager& m, int c) {
  Reach r;
  r.partner = PartnerOf(m.LiveProfile(), c);
  if (!SameClass(c, r.partner)) r.partner = kNoPartner;
  r.members = GroupMembers(m, c, r.partner, true);
  return r;
}

// The list runs c, then members, then the partner, the order the window refreshes them in.
ChangedOutputs Outputs(int c, const Reach& r) {
  ChangedOutputs out{c};
  out.insert(out.end(), r.members.begin(), r.members.end());
  if (IsValidOutput(r.partner)) out.push_back(r.partner);
  return out;
}

// One Get_EQ reply carries at most seven bands.
constexpr int kBandsPerRead = 7;

// The amplifier resets bands from its own table: queue reads of what output c now holds, so the
// window shows that rather than its own idea of a reset band.
void QueueBandRead(EqualizerManager& m, DeviceLink& link, int c) {
  const CommandRow& row = command_row(CommandId::Get_EQ);
  const auto scene = static_cast<uint8_t>(m.LiveProfile().scene);
  const int bands = m.LiveProfile().BandCount(c);
  // Bands are read in chunks: ten bands would be read as 0..6 and then 7..9.
  for (int first = 0; first < bands; first += kBandsPerRead) {
    const int last = std::min(first + kBandsPerRead, bands) - 1;
    logf("Get_EQ: band(%d) band_end(%d) @channel(%d) @source(%d), scene(%d)\n", first, last, c, 0, scene);
    // Each read is queued with scene, source 0, channel, first band and last band.
    link.enqueue(row.cls, row.subcmd, row.optype,
                 {scene, 0, static_cast<uint8_t>(c), static_cast<uint8_t>(first), static_cast<uint8_t>(last)});
  }
}

void CopyBand(SceneProfile& p, int from, int to, int b) {
  // Nothing is copied when the target has no band b.
  if (EqBand* dst = p.Band(to, b)) *dst = *p.Band(from, b);
}

}  // namespace

BandRowEntry ParseBandRow(const EqBand& shown, std::string_view freq, std::string_view q, std::string_view gain) {
  BandRowEntry e;
  const std::optional<int> hz = ParseFrequencyText(freq);
  // A frequency that does not parse, or that falls outside the band range, keeps the shown value.
  e.values.freq = hz && *hz >= kBandMinFreq && *hz <= kBandMaxFreq ? *hz : shown.freq;
  const std::optional<double> qv = ParseNumberWithUnit(q);
  e.values.q = SnapTenths(std::clamp(qv ? static_cast<float>(*qv) : shown.eqFactor, kBandMinQ, kBandMaxQ));
  const std::optional<double> gv = ParseNumberWithUnit(gain, "dB");
  // A typed gain is clamped to ±1000 before conversion to slider units, which then clamp it to the
  // slider. The stored gain comes from the slider, so typing 2.34 gives 23 and then 2.3 dB.
  e.slider = SliderOf(gv ? static_cast<float>(std::clamp(*gv, -1000.0, 1000.0)) : shown.eqGain);
  e.values.gain = static_cast<float>(e.slider) / 10.0f;
  e.freqText = std::to_string(e.values.freq);
  e.qText = Format("%.2f", e.values.q);
  e.gainText = Format("%.1f", e.values.gain);
  return e;
}

EqBand ShownBand(const SceneProfile& p, int c, int b) {
  const EqBand* band = p.Band(c, b);
  if (!band) return EqBand{};
  EqBand shown = *band;
  // Only the copy is zeroed; the stored gain survives a disable or a bypass and can be restored.
  if (band->enable != 1 || Bypassed(p, c)) shown.eqGain = 0.0f;
  return shown;
}

BandEdit SetBand(EqualizerManager& m, DeviceLink& link, int c, int b, BandValues v) {
  SceneProfile& p = m.LiveProfile();
  // No band b on c gives an empty edit, and nothing is sent.
  if (!p.Band(c, b)) return {};
  logf("freqValue(%d) ,qValue(%f) ,gainValue(%.1f)\n", v.freq, static_cast<double>(v.q), static_cast<double>(v.gain));
  const Reach r = ReachOf(m, c);
  // Flattening runs before the new values are stored, so the edited band keeps its new gain.
  if (Bypassed(p, c)) FlattenBypassed(m, link, c, r.partner, r.members);
  EqBand& band = *p.Band(c, b);
  band.freq = v.freq;
  // Q and gain are clamped and snapped to tenths here, while the frequency is stored as the caller
  // passed it.
  band.eqFactor = SnapTenths(std::clamp(v.q, kBandMinQ, kBandMaxQ));
  band.eqGain = SnapTenths(std::clamp(v.gain, kBandMinGainDb, kBandMaxGainDb));
  band.enable = 1;
  // Members and the partner get the band copied and sent before c's own band goes out.
  for (int j : r.members) {
    CopyBand(p, c, j, b);
    SendBand(m, link, j, b);
  }
  if (IsValidOutput(r.partner)) {
    CopyBand(p, c, r.partner, b);
    SendBand(m, link, r.partner, b);
  }
  BandEdit edit;
  const uint8_t bypass = BypassAfter(p, c, v.gain);
  edit.bypassChanged = bypass != p.outputs.at(c)->bypass;
  // Members and the partner follow the bypass only when c's bypass changed.
  if (edit.bypassChanged) {
    FollowBypass(m, link, c, bypass);
    for (int j : r.members) FollowBypass(m, link, j, bypass);
    if (IsValidOutput(r.partner)) FollowBypass(m, link, r.partner, bypass);
  }
  edit.bypass = bypass != 0;
  // c's band is sent last, after any bypass sends.
  edit.sent = SendBand(m, link, c, b);
  edit.changed = Outputs(c, r);
  return edit;
}

BandEdit StepBand(EqualizerManager& m, DeviceLink& link, int c, int b, BandStep step, bool up) {
  const SceneProfile& p = m.LiveProfile();
  if (!p.Band(c, b)) return {};
  // Steps start from the shown values, so stepping a disabled or bypassed band's gain starts from
  // 0.
  const EqBand shown = ShownBand(p, c, b);
  BandValues v{shown.freq, shown.eqFactor, shown.eqGain};
  switch (step) {
    case BandStep::kGain:
      logf("SetEqGainUp index(%d) up(%d)\n", b, up ? 1 : 0);
      // One step is one slider unit, 0.1 dB: a shown 1.0 dB steps up to 1.1 dB.
      v.gain = static_cast<float>(std::clamp(SliderOf(shown.eqGain) + (up ? 1 : -1), kBandSliderMin, kBandSliderMax)) /
               10.0f;
      break;
    case BandStep::kQ: {
      logf("SetEqQUp index(%d) up(%d)\n", b, up ? 1 : 0);
      const float edge = up ? kBandMaxQ : kBandMinQ;
      // A Q already at the limit in that direction gives no edit.
      if (std::fabs(shown.eqFactor - edge) < kQEdgeTolerance) return {};
      v.q = SnapTenths(std::clamp(shown.eqFactor + (up ? kQStep : -kQStep), kBandMinQ, kBandMaxQ));
      break;
    }
    case BandStep::kFreq: {
      logf("SetEqFreqUp index(%d) up(%d)\n", b, up ? 1 : 0);
      const std::optional<int> f = StepFrequencyLog(shown.freq, up);
      // At the end of the frequency scale nothing is done.
      if (!f) return {};
      v.freq = *f;
      break;
    }
  }
  logf("SetChEqEdit band=%d\n", b);
  // Every step is applied through SetBand, so flattening, spreading and bypass apply as for a
  // typed edit.
  return SetBand(m, link, c, b, v);
}

BandEnableEdit ToggleBandEnable(EqualizerManager& m, DeviceLink& link, int c, int b) {
  SceneProfile& p = m.LiveProfile();
  EqBand* band = p.Band(c, b);
  if (!band) return {};
  logf("OnEqEnable mEqIndex %d\n", b);
  const int shownSlider = SliderOf(ShownBand(p, c, b).eqGain);
  BandEnableEdit edit;
  // An enabled band with a non-zero shown gain is disabled. A disabled band shows 0, so it is
  // enabled only when its stored gain is not flat.
  if (band->enable == 1 && shownSlider != 0) {
    band->enable = 0;
  } else if (band->enable != 1 && std::fabs(band->eqGain - static_cast<float>(shownSlider) / 10.0f) > kGainEpsilon) {
    band->enable = 1;
  } else {
    edit.enabled = band->enable == 1 && shownSlider != 0;
    edit.slider = shownSlider;
    return edit;
  }
  edit.enabled = band->enable == 1;
  edit.slider = SliderOf(ShownBand(p, c, b).eqGain);
  SendBand(m, link, c, b);
  // The reach is computed after c's send; members and the partner copy c's enable flag, and each
  // is sent.
  const Reach r = ReachOf(m, c);
  auto follow = [&](int j) {
    if (EqBand* other = p.Band(j, b)) {
      other->enable = band->enable;
      SendBand(m, link, j, b);
    }
  };
  for (int j : r.members) follow(j);
  if (IsValidOutput(r.partner)) follow(r.partner);
  edit.changed = Outputs(c, r);
  return edit;
}

ChangedOutputs SetBandType(EqualizerManager& m, DeviceLink& link, int c, int b, int type) {
  SceneProfile& p = m.LiveProfile();
  EqBand* band = p.Band(c, b);
  // No band, an out-of-range type or the same type changes nothing.
  if (!band || type < 0 || type > kMaxBandType || band->type == type) return {};
  logf("eq type %d\n", type);
  band->type = static_cast<uint8_t>(type);
  const Reach r = ReachOf(m, c);
  auto follow = [&](int j) {
    if (EqBand* other = p.Band(j, b)) {
      other->type = band->type;
      SendBand(m, link, j, b);
    }
  };
  for (int j : r.members) follow(j);
  if (IsValidOutput(r.partner)) follow(r.partner);
  // Unlike SetBand's flow, the type is not copied as a whole band; only the type field follows,
  // and c is sent after the others.
  SendBand(m, link, c, b);
  return Outputs(c, r);
}

ChangedOutputs ResetOutputEq(EqualizerManager& m, DeviceLink& link, int c) {
  SceneProfile& p = m.LiveProfile();
  if (!IsValidOutput(c)) return {};
  logf("on %s\n", "EqualizerManager::SetOutputEqReset");
  const Reach r = ReachOf(m, c);
  // c and the partner are reset locally and through PEQ_Reset_Ctrl. Members get no device reset,
  // so each of their bands is sent.
  ResetBands(p, c);
  for (int j : r.members) {
    ResetBands(p, j);
    for (int b = 0; b < p.BandCount(j); ++b) SendBand(m, link, j, b);
  }
  if (IsValidOutput(r.partner)) ResetBands(p, r.partner);
  // Flat bands under a set bypass would leave the button reading "restore" over nothing to restore.
  const ChangedOutputs outs = Outputs(c, r);
  // Bypass is cleared on every output in the reach.
  for (int j : outs) FollowBypass(m, link, j, 0);
  std::vector<uint8_t> reset{static_cast<uint8_t>(c)};
  if (IsValidOutput(r.partner)) reset.push_back(static_cast<uint8_t>(r.partner));
  link.PEQ_Reset_Ctrl(static_cast<uint8_t>(p.scene), 0, reset, false);
  // The reads are queued after the reset command, so the replies replace the locally reset bands
  // with the device's own.
  for (uint8_t j : reset) QueueBandRead(m, link, j);
  return outs;
}

BypassQuestion BypassButtonQuestion(const SceneProfile& p, int c) {
  int sliders = 0;
  float gains = 0.0f;
  for (int b = 0; b < p.BandCount(c); ++b) {
    // sliders sums the shown gains and gains the stored ones. A shown boost offers bypass; stored
    // gains hidden by disable or bypass offer restore; otherwise no question is asked.
    sliders += std::abs(SliderOf(ShownBand(p, c, b).eqGain));
    gains += std::fabs(p.Band(c, b)->eqGain);
  }
  if (sliders != 0) return BypassQuestion::kBypassAll;
  return gains != 0.0f ? BypassQuestion::kRestoreAll : BypassQuestion::kNone;
}

ChangedOutputs SetOutputEqBypass(EqualizerManager& m, DeviceLink& link, int c, bool on) {
  if (!IsValidOutput(c)) return {};
  logf("on %s\n", "EqualizerManager::SetOutputBypass");
  const int partner = PartnerOf(m.LiveProfile(), c);
  ChangedOutputs outs{c};
  // Bypass is not band data, so members of every class take it, and the partner is included
  // without a class check.
  for (int j : GroupMembers(m, c, partner, false)) outs.push_back(j);
  if (IsValidOutput(partner)) outs.push_back(partner);
  for (int j : outs) {
    // Every listed output is stored and sent even when its bypass already had that value.
    m.LiveProfile().outputs.at(j)->bypass = on ? 1 : 0;
    SendEqBypass(m, link, j);
  }
  return outs;
}

ChangedOutputs ReplaceBands(EqualizerManager& m, DeviceLink& link, int c,
                            std::span<const std::optional<EqBand>> bands) {
  SceneProfile& p = m.LiveProfile();
  if (!IsValidOutput(c)) return {};
  const Reach r = ReachOf(m, c);
  const ChangedOutputs outs = Outputs(c, r);
  // c is reset first, so an empty entry leaves that band at its reset values; entries past c's
  // band count are ignored.
  ResetBands(p, c);
  for (int b = 0; b < p.BandCount(c) && b < static_cast<int>(bands.size()); ++b) {
    if (bands[static_cast<size_t>(b)]) *p.Band(c, b) = SnapBand(*bands[static_cast<size_t>(b)]);
  }
  for (int j : outs) {
    if (j != c) {
      for (int b = 0; b < p.BandCount(j); ++b) CopyBand(p, c, j, b);
    }
    for (int b = 0; b < p.BandCount(j); ++b) SendBand(m, link, j, b);
    // Bypass is cleared on every output after its bands have been sent.
    FollowBypass(m, link, j, 0);
  }
  return outs;
}

bool CurveSendThrottle::Admit(bool final) {
  const int64_t now = clock_.now_ms();
  // The first event and every final event are always admitted. Otherwise an event is refused until
  // more than kIntervalMs has passed since the last admitted one, including an event at exactly
  // kIntervalMs.
  if (!final && lastMs_ && now - *lastMs_ <= kIntervalMs) return false;
  lastMs_ = now;
  pending_ = false;
  return true;
}

BandEdit DragBand(EqualizerManager& m, DeviceLink& link, CurveSendThrottle& throttle, int c, int b,
                  const CurveBandDrag& drag, bool final) {
  SceneProfile& p = m.LiveProfile();
  if (!p.Band(c, b)) return {};
  logf("%s cmd %d index %d\n", "EqualizerCallback", 0, b);
  const EqBand shown = ShownBand(p, c, b);
  // The small tolerances make a hover or a selecting click count as no change.
  const bool unchanged = drag.freq == shown.freq && std::fabs(drag.q - shown.eqFactor) < kDragQTolerance &&
                         std::fabs(drag.gain - shown.eqGain) < kDragGainTolerance && drag.type == shown.type;
  const bool pendingBefore = throttle.pending();
  // An unchanged event is ignored unless it is the final one and a throttled send is pending, in
  // which case it goes on to flush the stored values.
  if (unchanged && !(final && pendingBefore)) return {};
  const Reach r = ReachOf(m, c);
  BandEdit edit;
  if (!unchanged) {
    // A bypassed output is flattened only when the drag gives a boost or cut.
    if (Bypassed(p, c) && drag.gain != 0.0f) FlattenBypassed(m, link, c, r.partner, r.members);
    EqBand& band = *p.Band(c, b);
    band.freq = std::clamp(drag.freq, kBandMinFreq, kBandMaxFreq);
    band.eqFactor = SnapTenths(std::clamp(drag.q, kBandMinQ, kBandMaxQ));
    band.type = static_cast<uint8_t>(std::clamp(drag.type, 0, kMaxBandType));
    // The handle stops at the protection's largest boost.
    const float top = band.type == kBandTypePeakingCode ? MaxBandGain(m.Protection(), p, c) : kBandMaxGainDb;
    band.eqGain = SnapTenths(std::clamp(drag.gain, kBandMinGainDb, top));
    band.enable = 1;
    for (int j : r.members) {
      CopyBand(p, c, j, b);
      SendBand(m, link, j, b);
    }
    // The partner's band is stored now but sent only when a send is admitted.
    if (IsValidOutput(r.partner)) CopyBand(p, c, r.partner, b);
    const uint8_t bypass = BypassAfter(p, c, band.eqGain);
    edit.bypassChanged = bypass != p.outputs.at(c)->bypass;
    // c's bypass is stored at once; its send waits for an admitted event.
    p.outputs.at(c)->bypass = bypass;
  }
  edit.bypass = Bypassed(p, c);
  edit.changed = Outputs(c, r);
  if (!throttle.Admit(final)) {
    // A refused send keeps the stored values, and the bypass change is remembered for the next
    // admitted send.
    throttle.MarkPending(edit.bypassChanged);
    return edit;
  }
  // The device learns the bypass now; the members and the partner follow c's.
  SendBand(m, link, c, b);
  // The bypass is sent when this event or any earlier throttled one changed it.
  if (throttle.TakeBypassPending() || edit.bypassChanged) SendEqBypass(m, link, c);
  const uint8_t bypass = p.outputs.at(c)->bypass;
  for (int j : r.members) FollowBypass(m, link, j, bypass);
  if (IsValidOutput(r.partner)) {
    SendBand(m, link, r.partner, b);
    FollowBypass(m, link, r.partner, bypass);
  }
  edit.sent = true;
  return edit;
}

CornerDrag DragCorner(EqualizerManager& m, DeviceLink& link, CurveSendThrottle& throttle, int c, CrossoverSide side,
                      int hz, bool final) {
  ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return {};
  logf("%s cmd %d index %d\n", "EqualizerCallback", side == CrossoverSide::kHighPass ? 1 : 2, -1);
  CornerDrag drag;
  // The high-pass handle stops at the protection's floor.
  if (side == CrossoverSide::kHighPass) hz = std::max(hz, HighPassFloor(m.Protection(), m.LiveProfile(), c));
  // A throttled event moves only c's stored corner, clamped and kept beside its other corner the
  // same way. Nothing is sent, and members and the partner wait for an admitted event.
  if (!throttle.Admit(final)) {
    FilterConfig& f = side == CrossoverSide::kHighPass ? ch->crossover.hp : ch->crossover.lp;
    const int other = side == CrossoverSide::kHighPass ? ch->crossover.lp.fs : ch->crossover.hp.fs;
    const int fs = std::clamp(hz, kFilterMinFreq, kFilterMaxFreq);
    f.fs = side == CrossoverSide::kHighPass ? std::min(fs, other) : std::max(fs, other);
    drag.fs = f.fs;
    drag.changed = {c};
    return drag;
  }
  // An admitted event goes through the full frequency edit, which spreads the corner and sends it.
  const CrossoverEdit edit = SetCrossoverFrequency(m, link, c, side, hz);
  drag.changed = edit.changed;
  drag.fs = edit.fs;
  drag.sent = true;
  return drag;
}

}  // namespace rm
