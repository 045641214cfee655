/*
 * Compares two live profiles setting by setting and, for each one that differs, emits the command
 * the edit operations would send, queued with the last argument false. A single Walk serves
 * pushing and counting: DeltaSink either runs each command on the link or only counts it, so
 * PushProfileDifferences, CountProfileDifferences and AmplifierSettingsDiffer always agree. Values
 * are compared as they would be sent (grid-rounded bands, trim and volume send values,
 * whole-microsecond delays), so a difference the amplifier cannot hold sends nothing.
 */
#include "model/sync/profile_delta.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "model/profile/source_table.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"
#include "model/edit/source_ops.h"

namespace rm {

namespace {

constexpr uint8_t kLowPassFilter = 1;
constexpr uint8_t kHighPassFilter = 2;
// End of the output range of the array commands: they cover outputs 0 through kOutputCount - 1.
constexpr uint8_t kLastOutput = kOutputCount - 1;

// Sends, or only counts, each differing command: one walk serves both, so the count cannot drift
// from what is sent.
class DeltaSink {
 public:
  explicit DeltaSink(DeviceLink* link) : link_(link) {}
  template <class F>
  void send(F&& command) {
    // Counted before the null check, so a counting-only sink gives the same total a real push
    // would send.
    ++count_;
    if (link_) command(*link_);
  }
  int count() const { return count_; }

 private:
  DeviceLink* link_;
  int count_ = 0;
};

template <class T, class F>
std::vector<T> PerOutput(const SceneProfile& p, F&& value) {
  std::vector<T> out;
  // One value per output, in output order, cast to T so the two vectors compare as the values the
  // device would be sent.
  for (int c = 0; c < kOutputCount; ++c) out.push_back(static_cast<T>(value(p, c)));
  return out;
}

// What the amplifier is sent for a band, on its grid (whole Hz, Q and gain in tenths): a disabled
// band plays flat.
EqBand SentBand(const EqBand& band) {
  EqBand sent = LimitedForSend(band);
  // Enable itself is not compared afterwards: turning off a band whose gain was already 0 sends
  // nothing.
  if (!sent.enable) sent.eqGain = 0.0f;
  return sent;
}

bool SameOnTheGrid(const EqBand& a, const EqBand& b) {
  // Q and gain are compared in rounded tenths: 1.04 and 0.96 both become 10 and match; frequency
  // and type are compared exactly.
  const auto tenths = [](float v) { return std::lround(static_cast<double>(v) * 10.0); };
  return a.freq == b.freq && a.type == b.type && tenths(a.eqFactor) == tenths(b.eqFactor) &&
         tenths(a.eqGain) == tenths(b.eqGain);
}

// A per-output array command goes out whole (outputs 0-9) when any output's value differs, as the
// edit operations send these arrays.
template <class T, class F, class Send>
void PerOutputArray(DeltaSink& sink, const SceneProfile& from, const SceneProfile& to, F&& value, Send&& send) {
  const std::vector<T> a = PerOutput<T>(from, value);
  const std::vector<T> b = PerOutput<T>(to, value);
  // One differing output sends the target's values of every output.
  if (a != b) sink.send([&](DeviceLink& link) { send(link, b); });
}

void Walk(DeltaSink& sink, const SceneProfile& from, const SceneProfile& to) {
  // Every scene-scoped command below is addressed to the target's scene.
  const auto scene = static_cast<uint8_t>(to.scene);
  if (from.currentSource != to.currentSource) {
    sink.send(
        [&](DeviceLink& l) { l.Source_Switch_Ctrl(static_cast<uint8_t>(kSourceCodeBase + to.currentSource), false); });
  }
  if (from.mainVolume != to.mainVolume) {
    sink.send(
        [&](DeviceLink& l) { l.Main_Volume_Ctrl(static_cast<float>(MainVolumeSendValue(to.mainVolume)), false); });
  }
  if (from.mainMute != to.mainMute)
    sink.send([&](DeviceLink& l) { l.Mute_Ctrl(static_cast<uint8_t>(to.mainMute), false); });
  if (from.acc != to.acc) sink.send([&](DeviceLink& l) { l.Set_Acc(static_cast<uint8_t>(to.acc), false); });
  if (from.bridge != to.bridge) {
    std::array<uint8_t, kBridgePairCount> flags{};
    // Any nonzero bridge value goes out as 1.
    for (int i = 0; i < kBridgePairCount; ++i) flags[static_cast<size_t>(i)] = *to.bridge.at(i) != 0 ? 1 : 0;
    sink.send([&](DeviceLink& l) { l.Output_Bridge_Ctrl(scene, 0, flags, false); });
  }
  for (int c = 0; c < kOutputCount; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    const CrossoverConfig& xa = from.outputs.at(c)->crossover;
    const CrossoverConfig& xb = to.outputs.at(c)->crossover;
    if (!(xa.lp == xb.lp)) {
      sink.send([&](DeviceLink& l) {
        l.Filter_Ctrl(scene, 0, ch, kLowPassFilter, static_cast<uint16_t>(xb.lp.fs), static_cast<uint8_t>(xb.lp.slope),
                      static_cast<uint8_t>(xb.lp.type), false);
      });
    }
    if (!(xa.hp == xb.hp)) {
      sink.send([&](DeviceLink& l) {
        l.Filter_Ctrl(scene, 0, ch, kHighPassFilter, static_cast<uint16_t>(xb.hp.fs), static_cast<uint8_t>(xb.hp.slope),
                      static_cast<uint8_t>(xb.hp.type), false);
      });
    }
    // Only bands both profiles have are compared; bands past the shorter count send nothing.
    const int bands = std::min(from.BandCount(c), to.BandCount(c));
    for (int b = 0; b < bands; ++b) {
      const EqBand sa = SentBand(*from.Band(c, b));
      const EqBand sb = SentBand(*to.Band(c, b));
      if (SameOnTheGrid(sa, sb)) continue;
      sink.send([&, b](DeviceLink& l) {
        l.EQ_Ctrl(scene, 0, ch, static_cast<uint8_t>(b), static_cast<uint16_t>(sb.freq), sb.eqFactor, sb.eqGain,
                  sb.type, false);
      });
    }
    const CompressorSettings* ca = from.compressor.at(c);
    const CompressorSettings* cb = to.compressor.at(c);
    // Compared only where both profiles hold a compressor entry for the output; the attack is
    // clamped to 0-65535 for its 16-bit field, so 70000 goes out as 65535.
    if (ca && cb && (ca->threshold != cb->threshold || ca->attack != cb->attack || ca->release != cb->release)) {
      const CompressorEntry entry{cb->threshold, static_cast<uint16_t>(std::clamp(cb->attack, 0, 0xFFFF)),
                                  static_cast<float>(cb->release)};
      // Addressed to the target's current source, with the output as both ends of the range.
      sink.send([&](DeviceLink& l) {
        l.Compressor_Ctrl2(scene, static_cast<uint8_t>(to.currentSource), ch, ch,
                           std::span<const CompressorEntry>(&entry, 1), false);
      });
    }
  }
  PerOutputArray<int32_t>(
      sink, from, to, [](const SceneProfile& p, int c) { return p.outputRole.value_or(c, 0); },
      [&](DeviceLink& l, const std::vector<int32_t>& v) { l.CH_Type_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  PerOutputArray<float>(
      sink, from, to, [](const SceneProfile& p, int c) { return TrimSendValue(p.outputs.at(c)->gain); },
      [&](DeviceLink& l, const std::vector<float>& v) { l.Trim_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  PerOutputArray<int32_t>(
      sink, from, to, [](const SceneProfile& p, int c) { return p.outputs.at(c)->mute; },
      [&](DeviceLink& l, const std::vector<int32_t>& v) { l.Mute_Ch_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  PerOutputArray<int32_t>(
      sink, from, to, [](const SceneProfile& p, int c) { return p.outputs.at(c)->phase; },
      [&](DeviceLink& l, const std::vector<int32_t>& v) { l.Phase_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  PerOutputArray<int32_t>(
      sink, from, to, [](const SceneProfile& p, int c) { return p.outputs.at(c)->solo; },
      [&](DeviceLink& l, const std::vector<int32_t>& v) { l.Solo_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  // Delays in whole microseconds, as the amplifier keeps them.
  PerOutputArray<long>(
      sink, from, to, [](const SceneProfile& p, int c) { return std::lround(p.outputs.at(c)->delay * 1000.0); },
      [&](DeviceLink& l, const std::vector<long>&) {
        // The rounded vector only decides whether to send; the command carries the target's
        // unrounded delays.
        const auto delays = PerOutput<float>(to, [](const SceneProfile& p, int c) { return p.outputs.at(c)->delay; });
        l.Delay_Ctrl(scene, 0, 0, kLastOutput, delays, false);
      });
  PerOutputArray<int32_t>(
      sink, from, to, [](const SceneProfile& p, int c) { return p.outputs.at(c)->bypass; },
      [&](DeviceLink& l, const std::vector<int32_t>& v) { l.PEQ_Bypass_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  PerOutputArray<int32_t>(
      sink, from, to, [](const SceneProfile& p, int c) { return p.outputs.at(c)->compressorOn; },
      [&](DeviceLink& l, const std::vector<int32_t>& v) { l.Compressor_Ch_Ctrl(scene, 0, 0, kLastOutput, v, false); });
  if (from.lockOn != to.lockOn)
    sink.send([&](DeviceLink& l) { l.CH_Lock_Ctrl(scene, static_cast<uint8_t>(to.lockOn != 0), false); });
  // A change sends the target's whole pair list: each output whose partner has a higher index adds
  // one pair, so partners 0-1 and 1-0 give the single pair (0, 1).
  if (from.linkOn != to.linkOn || from.linkPartner != to.linkPartner) {
    std::vector<ChannelPair> pairs;
    for (int c = 0; c < kOutputCount; ++c) {
      const int partner = to.linkPartner.value_or(c, kNoPartner);
      if (partner > c) pairs.push_back(ChannelPair{static_cast<uint8_t>(c), static_cast<uint8_t>(partner)});
    }
    sink.send([&](DeviceLink& l) { l.CH_Link_Ctrl(scene, static_cast<uint8_t>(to.linkOn != 0), pairs, false); });
  }
  for (int s = 0; s < kSourceCount; ++s) {
    const auto* ra = from.mixMask.row(s);
    const auto* rb = to.mixMask.row(s);
    // Sources whose mask row is missing in either profile are skipped.
    if (!ra || !rb || *ra == *rb) continue;
    std::vector<int32_t> masks;
    for (int c = 0; c < kOutputCount; ++c) masks.push_back(static_cast<int32_t>(rb->value_or(c, 0)));
    sink.send([&, s](DeviceLink& l) { l.Mix_Ch_Ctrl(scene, static_cast<uint8_t>(s), 0, kLastOutput, masks, false); });
  }
  for (int s = 0; s < kSourceCount; ++s) {
    const auto* la = from.inputMix.level.at(s);
    const auto* lb = to.inputMix.level.at(s);
    if (!la || !lb) continue;
    // Each source has InputCount(s) + 2 level rows; with 4 inputs rows 0-5 are compared, each as
    // one output vector.
    for (int j = 0; j < InputCount(s) + 2; ++j) {
      std::vector<int32_t> a, b;
      for (int c = 0; c < kOutputCount; ++c) {
        a.push_back(la->value_or(j, c, 0));
        b.push_back(lb->value_or(j, c, 0));
      }
      if (a == b) continue;
      sink.send([&, s, j](DeviceLink& l) {
        l.Input_Mix_Trim_Ctrl(scene, static_cast<uint8_t>(s), static_cast<uint8_t>(j), 0, kLastOutput, b, false);
      });
    }
  }
}

}  // namespace

int PushProfileDifferences(DeviceLink& link, const SceneProfile& from, const SceneProfile& to) {
  DeltaSink sink(&link);
  Walk(sink, from, to);
  return sink.count();
}

int CountProfileDifferences(const SceneProfile& from, const SceneProfile& to) {
  DeltaSink sink(nullptr);
  Walk(sink, from, to);
  return sink.count();
}

// Runs the full count-only walk; any command it would queue means the profiles differ.
bool AmplifierSettingsDiffer(const SceneProfile& a, const SceneProfile& b) { return CountProfileDifferences(a, b) > 0; }

}  // namespace rm
