/*
 * Queued device sends for output settings, each reading the live profile at the moment of the
 * call. Single-output sends address the range c to c. The all-output variants pack ten values and
 * address 0 to kLastOutput in one request. The filter, band and trim sends first call HoldLive for
 * the part they send; the delay, compressor and role sends do not.
 */
#include "model/edit/output_sends.h"

#include <array>

#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/protection/live_hold.h"
#include "model/units/device_grid.h"
#include "model/units/output_gain.h"

namespace rm {
namespace {

// The upper end of the all-output range: 9 for ten outputs.
constexpr uint8_t kLastOutput = kOutputCount - 1;

}  // namespace

// The live profile's scene number, narrowed to the byte the link takes.
uint8_t LiveScene(const EqualizerManager& m) { return static_cast<uint8_t>(m.LiveProfile().scene); }

void SendFilters(EqualizerManager& m, DeviceLink& link, int c) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  // A missing output sends nothing and holds nothing.
  if (!ch) return;
  HoldLive(m, c, LivePart::kHighPass);
  const CrossoverConfig& x = ch->crossover;
  const auto o = static_cast<uint8_t>(c);
  // The low-pass goes first, then the high-pass; fs is narrowed to 16 bits, and slope and type to
  // a byte each.
  link.Filter_Ctrl(LiveScene(m), 0, o, kLowPassFilter, static_cast<uint16_t>(x.lp.fs), static_cast<uint8_t>(x.lp.slope),
                   static_cast<uint8_t>(x.lp.type), false);
  link.Filter_Ctrl(LiveScene(m), 0, o, kHighPassFilter, static_cast<uint16_t>(x.hp.fs),
                   static_cast<uint8_t>(x.hp.slope), static_cast<uint8_t>(x.hp.type), false);
}

void SendBands(EqualizerManager& m, DeviceLink& link, int c) {
  HoldLive(m, c, LivePart::kBands);
  const SceneProfile& p = m.LiveProfile();
  for (int b = 0; b < p.BandCount(c); ++b) {
    // Each band passes through BandAsSent first, so the device gets the sent form rather than the
    // stored one; only the first BandCount bands are sent.
    const EqBand band = BandAsSent(*p.Band(c, b));
    link.EQ_Ctrl(LiveScene(m), 0, static_cast<uint8_t>(c), static_cast<uint8_t>(b), static_cast<uint16_t>(band.freq),
                 band.eqFactor, band.eqGain, band.type, false);
  }
}

void SendTrim(EqualizerManager& m, DeviceLink& link, int c) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return;
  HoldLive(m, c, LivePart::kGain);
  // A single trim value in the send's scale, addressed to the range c to c.
  const std::array<float, 1> trim{TrimSendValue(ch->gain)};
  link.Trim_Ctrl(LiveScene(m), 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c), trim, false);
}

void SendAllTrims(EqualizerManager& m, DeviceLink& link) {
  std::array<float, kOutputCount> trims{};
  for (int c = 0; c < kOutputCount; ++c) HoldLive(m, c, LivePart::kGain);
  // All outputs are held before any trim is read, so every value in the array is read after its
  // hold.
  for (int c = 0; c < kOutputCount; ++c)
    trims[static_cast<size_t>(c)] = TrimSendValue(m.LiveProfile().outputs.at(c)->gain);
  link.Trim_Ctrl(LiveScene(m), 0, 0, kLastOutput, trims, false);
}

void SendDelay(EqualizerManager& m, DeviceLink& link, int c) {
  const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
  if (!ch) return;
  // The delay goes out as stored, with no hold and no conversion.
  const std::array<float, 1> delay{ch->delay};
  link.Delay_Ctrl(LiveScene(m), 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c), delay, false);
}

void SendAllDelays(EqualizerManager& m, DeviceLink& link) {
  std::array<float, kOutputCount> delays{};
  for (int c = 0; c < kOutputCount; ++c) delays[static_cast<size_t>(c)] = m.LiveProfile().outputs.at(c)->delay;
  link.Delay_Ctrl(LiveScene(m), 0, 0, kLastOutput, delays, false);
}

void SendCompressorSwitches(EqualizerManager& m, DeviceLink& link) {
  std::array<int32_t, kOutputCount> on{};
  // The ten switches in output order, sent in one request.
  for (int c = 0; c < kOutputCount; ++c) on[static_cast<size_t>(c)] = m.LiveProfile().outputs.at(c)->compressorOn;
  link.Compressor_Ch_Ctrl(LiveScene(m), 0, 0, kLastOutput, on, false);
}

void SendRole(EqualizerManager& m, DeviceLink& link, int c) {
  const SceneProfile& p = m.LiveProfile();
  // The check runs before any role is read; an unset role goes out as 0.
  if (!IsValidOutput(c)) return;
  const std::array<int32_t, 1> role{p.outputRole.value_or(c, 0)};
  link.CH_Type_Ctrl(LiveScene(m), 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c), role, false);
}

}  // namespace rm
