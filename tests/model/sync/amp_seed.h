/*
 * Programs a fixed, index-derived set of non-default amplifier settings and supplies the formulas
 * that tests use to check the values read back. Seed's static functions compute each value from an
 * output, band, source or scene index, so the same expression serves both writing and expecting.
 * SeedAmplifier opens the link, then writes the global settings, the per-output arrays, each
 * output's filters and EQ bands, each source's mixer, the bridges, links and lock, and finally the
 * scene names and saves. Every call is chained through `ok`, so after the first failure the
 * remaining setters are skipped. The link is closed at the end either way.
 */
#pragma once
// Non-default amplifier state, written with the link's own setters before the controller connects,
// and the model values each setting must read back as.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"

namespace rm::sync_test {

struct Seed {
  static constexpr uint8_t kSourceCode = 0x53;  // source 2
  static constexpr int kMainVolumeDb = -12;
  static constexpr uint8_t kAcc = 7;
  // Quarter-millisecond steps from 0.5, e.g. output 2 gives 0.5 + 0.5 = 1.0.
  static float delay(int c) { return 0.5f + 0.25f * static_cast<float>(c); }
  // Always lands in 1..24: output 0 gives 3 % 24 + 1 = 4, and output 5 gives 28 % 24 + 1 = 5.
  static int32_t role(int c) { return (c * 5 + 3) % 24 + 1; }
  // The output's gain; Trim_Ctrl carries it as an attenuation, which a one-byte trim report hands
  // back negated, as the gain.
  static float trim(int c) { return -static_cast<float>(c + 2); }
  // Positive for every output, e.g. output 0 has trim -2 and attenuation 2.
  static float attenuation(int c) { return -trim(c); }
  static int32_t mute(int c) { return c % 2; }
  static int32_t phase(int c) { return (c + 1) % 2; }
  static int32_t solo(int c) { return c == 3 ? 1 : 0; }
  static int32_t bypass(int c) { return c % 3 == 0 ? 1 : 0; }
  static int32_t hp_fs(int c) { return 40 + 10 * c; }
  static int32_t hp_slope(int c) { return 1 + c % 4; }
  static int32_t hp_type(int c) { return c % 4; }
  static int32_t lp_fs(int c) { return 5000 + 100 * c; }
  static int32_t lp_slope(int c) { return 2 + c % 3; }
  static int32_t lp_type(int c) { return (c + 1) % 4; }
  static int32_t band_freq(int c, int b) { return 100 + 37 * b + c; }
  // The protocol carries Q to one decimal.
  static float band_q(int b) { return 1.5f + 0.5f * static_cast<float>(b % 4); }
  // Whole-dB steps from -3.5 up to 2.5, e.g. output 1, band 2 gives -3.5 + 3 = -0.5.
  static float band_gain(int c, int b) { return -3.5f + static_cast<float>((b + c) % 7); }
  static uint8_t band_type(int b) { return static_cast<uint8_t>(b % 2); }
  // Masked to one byte, e.g. source 1, output 2 gives 7 + 6 + 1 = 14.
  static int32_t mix_mask(int s, int c) { return (s * 7 + c * 3 + 1) & 0xFF; }
  // Always between -1 and -20, e.g. source 0, input 0, output 0 gives -1.
  static int32_t mix_level(int s, int j, int o) { return -((s + j * 3 + o) % 20) - 1; }
  static uint8_t vice_source(int s, int k) { return static_cast<uint8_t>((s + k + 1) % 9); }
  static uint8_t vice_ch(int s, int k) { return static_cast<uint8_t>((s + 2 * k) % 8); }
  static uint8_t vice_gain(int s, int k) { return static_cast<uint8_t>(20 + s + k); }
  static uint8_t bridge(int k) { return k == 1 || k == 3 ? 1 : 0; }
  // Scene 3 is named "Scene 33".
  static std::string name(int n) { return "Scene " + std::to_string(n * 11); }
  static bool saved(int n) { return n == 3 || n == 7; }
};

// Writes the seed into the amplifier through an opened link (direct path); false on any failure.
inline bool SeedAmplifier(DeviceLink& link) {
  // A failed open leaves `ok` false, so none of the setters below is sent.
  bool ok = link.open().opened;
  // Builds a vector with one entry per output; its element type follows f's return type, float or
  // int32_t.
  auto per_output = [](auto f) {
    using T = decltype(f(0));
    std::vector<T> v;
    for (int c = 0; c < kOutputCount; ++c) v.push_back(f(c));
    return v;
  };
  ok = ok && link.Source_Switch_Ctrl(Seed::kSourceCode, true);
  // The volume is sent as 6 minus the dB value, so -12 dB goes out as 18.0.
  ok = ok && link.Main_Volume_Ctrl(static_cast<float>(6 - Seed::kMainVolumeDb), true);
  ok = ok && link.Mute_Ctrl(1, true);
  ok = ok && link.Amp_Mute_Ctrl(0, true);
  ok = ok && link.Set_Acc(Seed::kAcc, true);
  ok = ok && link.Set_Usb_Power_Pin(0, true);
  ok = ok && link.Rem_Out_Ctrl(0, 1, true);
  ok = ok && link.Spk_Ohm_Ctrl(1, true);
  ok = ok && link.Noise_Gate_Ctrl(1, true);
  // Each per-output setting goes in a single call that carries the whole vector.
  ok = ok && link.Delay_Ctrl(0, 0, 0, 9, per_output(Seed::delay), true);
  ok = ok && link.CH_Type_Ctrl(0, 0, 0, 9, per_output(Seed::role), true);
  ok = ok && link.Trim_Ctrl(0, 0, 0, 9, per_output(Seed::attenuation), true);
  ok = ok && link.Mute_Ch_Ctrl(0, 0, 0, 9, per_output(Seed::mute), true);
  ok = ok && link.Phase_Ctrl(0, 0, 0, 9, per_output(Seed::phase), true);
  ok = ok && link.Solo_Ctrl(0, 0, 0, 9, per_output(Seed::solo), true);
  ok = ok && link.PEQ_Bypass_Ctrl(0, 0, 0, 9, per_output(Seed::bypass), true);
  for (int c = 0; c < kOutputCount; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    // High-pass values go with selector 2 and low-pass values with selector 1.
    ok = ok && link.Filter_Ctrl(0, 0, ch, 2, static_cast<uint16_t>(Seed::hp_fs(c)),
                                static_cast<uint8_t>(Seed::hp_slope(c)), static_cast<uint8_t>(Seed::hp_type(c)), true);
    ok = ok && link.Filter_Ctrl(0, 0, ch, 1, static_cast<uint16_t>(Seed::lp_fs(c)),
                                static_cast<uint8_t>(Seed::lp_slope(c)), static_cast<uint8_t>(Seed::lp_type(c)), true);
    // The band count comes from ClassBandCount per output, so outputs may have different numbers
    // of bands.
    for (int b = 0; b < ClassBandCount(c); ++b) {
      ok = ok && link.EQ_Ctrl(0, 0, ch, static_cast<uint8_t>(b), static_cast<uint16_t>(Seed::band_freq(c, b)),
                              Seed::band_q(b), Seed::band_gain(c, b), Seed::band_type(b), true);
    }
  }
  for (int s = 0; s < kSourceCount; ++s) {
    const auto src = static_cast<uint8_t>(s);
    ok = ok && link.Mix_Ch_Ctrl(0, src, 0, 9, per_output([s](int c) { return Seed::mix_mask(s, c); }), true);
    // The bound is inclusive, giving InputCount(s) + 2 rows; e.g. a source with 4 inputs writes
    // rows 0 through 5.
    for (int j = 0; j <= InputCount(s) + 1; ++j) {
      ok = ok && link.Input_Mix_Trim_Ctrl(0, src, static_cast<uint8_t>(j), 0, 9,
                                          per_output([s, j](int o) { return Seed::mix_level(s, j, o); }), true);
    }
    // The cross-source entries belong to the source's inputs N and N + 1.
    for (int k = 0; k < 2; ++k) {
      ok = ok && link.Cross_Source_Mix_Ctrl(0, src, static_cast<uint8_t>(InputCount(s) + k), Seed::vice_source(s, k),
                                            Seed::vice_ch(s, k), Seed::vice_gain(s, k), true);
    }
  }
  // Five entries, which come out as 0, 1, 0, 1, 0.
  const std::vector<uint8_t> bridge{Seed::bridge(0), Seed::bridge(1), Seed::bridge(2), Seed::bridge(3),
                                    Seed::bridge(4)};
  ok = ok && link.Output_Bridge_Ctrl(0, 0, bridge, true);
  // An empty pair list is sent with CH_Link_Ctrl.
  const std::vector<ChannelPair> pairs{};
  ok = ok && link.CH_Link_Ctrl(0, 1, pairs, true);
  ok = ok && link.CH_Lock_Ctrl(0, 1, true);
  // Saved last, so the saved slots hold the whole seed.
  for (int n = 1; n <= 10; ++n) {
    ok = ok && link.SetSceneName(static_cast<uint8_t>(n), Seed::name(n));
    if (Seed::saved(n)) ok = ok && link.SaveScene(static_cast<uint8_t>(n), 0);  // stores the live settings
  }
  // Runs whether or not a setter failed, so the link is not left open.
  link.close(false);
  return ok;
}

}  // namespace rm::sync_test
