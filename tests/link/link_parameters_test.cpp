// Every parameter kind through the real command catalogue: a setter sent on the direct path is
// acknowledged, and the matching request posts the value back in its update record.
#include <gtest/gtest.h>

#include <functional>

#include "link_rig.h"

namespace rm::sim::test {
namespace {

using Messages = std::vector<PostedMessage>;

// One row per parameter kind. set writes a known value, get asks for it back, and check inspects
// only the messages posted by get, because the test discards everything set posted. name also
// labels the row in test output and names the generated test.
struct LinkCase {
  const char* name;
  std::function<bool(DeviceLink&)> set;
  std::function<bool(DeviceLink&)> get;
  std::function<void(const Messages&)> check;
};

// gtest calls PrintTo to show a parameter in failure messages. Printing only the name keeps the
// output to the row's label, since the std::function members have nothing readable to print.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// The span points into the initializer list's own array, which lives only until the end of the
// calling full-expression. Each use therefore builds the list inside the setter call and passes it
// straight in, never storing the span.
template <class T>
std::span<const T> list(std::initializer_list<T> l) {
  return std::span<const T>(l.begin(), l.size());
}

// Comparing against a one-element vector means a missing reply and a doubled reply both fail. Both
// the value and the count of DSP values posted under sub must match.
std::function<void(const Messages&)> dsp_value(uint64_t sub, int64_t expected) {
  return [=](const Messages& m) { EXPECT_EQ(values(m, WM_READ_DSP_VALUE, sub), std::vector<int64_t>{expected}); };
}
// Same check as dsp_value, but on the MCU message, where the power, accessory and USB settings
// come back.
std::function<void(const Messages&)> mcu_value(uint64_t sub, int64_t expected) {
  return [=](const Messages& m) { EXPECT_EQ(values(m, WM_READ_MCU_VALUE, sub), std::vector<int64_t>{expected}); };
}
// ChannelValueUpdate records of sub for channels first... with the given values.
std::function<void(const Messages&)> channel_values(uint64_t sub, uint32_t first, std::vector<uint32_t> expected) {
  // Records are checked in posted order, and the k-th must carry channel first + k. For the phase
  // row, first 4 with {1, 1} expects channels 4 and 5, both 1.
  return [=](const Messages& m) {
    const auto r = records<ChannelValueUpdate>(m, WM_READ_DSP_VALUE, static_cast<int64_t>(sub));
    // ASSERT inside a void lambda only leaves this lambda. That is enough to stop the loop from
    // indexing expected past its end when fewer or more records arrived.
    ASSERT_EQ(r.size(), expected.size());
    for (size_t k = 0; k < r.size(); ++k) {
      EXPECT_EQ(r[k]->channel, first + k);
      EXPECT_EQ(r[k]->value, expected[k]);
    }
  };
}
// Expects exactly one block for the source and checks only the listed channels, indexed by channel
// number. A channel outside the written range can also be listed with the value it should still
// hold.
std::function<void(const Messages&)> input_block(uint64_t sub, uint32_t source, std::vector<std::pair<int, int>> at) {
  return [=](const Messages& m) {
    const auto r = records<InputChannelBlock>(m, WM_READ_DSP_VALUE, static_cast<int64_t>(sub));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->source, source);
    for (auto [c, v] : at) EXPECT_EQ(r[0]->values[static_cast<size_t>(c)], v) << "channel " << c;
  };
}

const std::vector<LinkCase>& cases() {
  // Several rows expect a reported form rather than the sent value. main_volume sends 16 and reads
  // -10, and a fresh amplifier's 20 reads -14 in the fault tests. Both fit reported = 6 − sent.
  static const std::vector<LinkCase> table = {
      {"main_volume", [](DeviceLink& l) { return l.Main_Volume_Ctrl(16.f, true); },
       [](DeviceLink& l) { return l.Get_Main_Volume(); }, dsp_value(2, -10)},
      {"subwoofer_volume", [](DeviceLink& l) { return l.Subwoofer_Volume_Ctrl(-5, true); },
       [](DeviceLink& l) { return l.Get_Subwoofer_Volume(); }, dsp_value(3, -5)},
      {"mute", [](DeviceLink& l) { return l.Mute_Ctrl(1, true); }, [](DeviceLink& l) { return l.Get_Mute(); },
       dsp_value(4, 1)},
      {"amp_mute", [](DeviceLink& l) { return l.Amp_Mute_Ctrl(1, true); },
       [](DeviceLink& l) { return l.Get_Amp_Mute(); }, dsp_value(63, 1)},
      {"filters",
       [](DeviceLink& l) {
         return l.Filter_Ctrl(0, 0, 1, 2, 80, 3, 2, true) && l.Filter_Ctrl(0, 0, 1, 1, 8000, 2, 1, true);
       },
       [](DeviceLink& l) { return l.Get_Filter(0, 0, 1, 1); },
       [](const Messages& m) {
         // Get_Filter over channels 1..1 yields one record, and any extra record for another
         // channel fails the size check.
         const auto r = records<FilterUpdate>(m, WM_READ_DSP_VALUE, 5);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->channel, 1u);
         EXPECT_EQ(r[0]->hp_type, 2u);
         EXPECT_EQ(r[0]->hp_freq, 80u);
         EXPECT_EQ(r[0]->hp_slope, 3u);
         EXPECT_EQ(r[0]->lp_type, 1u);
         EXPECT_EQ(r[0]->lp_freq, 8000u);
         EXPECT_EQ(r[0]->lp_slope, 2u);
       }},
      {"eq_band", [](DeviceLink& l) { return l.EQ_Ctrl(0, 0, 2, 3, 1000, 2.5f, -3.5f, 1, true); },
       [](DeviceLink& l) { return l.Get_EQ(0, 0, 2, 3, 3); },
       [](const Messages& m) {
         // EXPECT_FLOAT_EQ allows a few ULPs here. Exact, step-by-step equality is what the
         // exact-values test covers.
         const auto r = records<EqBandUpdate>(m, WM_READ_DSP_VALUE, 6);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->channel, 2u);
         EXPECT_EQ(r[0]->band, 3u);
         EXPECT_EQ(r[0]->freq, 1000);
         EXPECT_FLOAT_EQ(r[0]->Q, 2.5f);
         EXPECT_FLOAT_EQ(r[0]->gain, -3.5f);
         EXPECT_EQ(r[0]->type, 1);
       }},
      {"delay",
       [](DeviceLink& l) {
         // Two values for channels 2..3, read back in channel order. The delay field has 1000
         // steps per unit, so 1.25 is step 1250 and 5.5 is step 5500.
         return l.Delay_Ctrl(0, 0, 2, 3, list({1.25f, 5.5f}), true);
       },
       [](DeviceLink& l) { return l.Get_Delay(0, 0, 2, 3); },
       [](const Messages& m) {
         const auto r = records<DelayUpdate>(m, WM_READ_DSP_VALUE, 7);
         ASSERT_EQ(r.size(), 2u);
         EXPECT_FLOAT_EQ(r[0]->delay, 1.25f);
         EXPECT_FLOAT_EQ(r[1]->delay, 5.5f);
       }},
      {"trim",
       [](DeviceLink& l) {
         // Trims go out as attenuations and come back as negated gains, so 3 and 6 return as -3
         // and -6.
         return l.Trim_Ctrl(0, 0, 2, 5, list({3.f, 6.f, 0.f, 1.5f}), true);
       },
       [](DeviceLink& l) { return l.Get_Trim(0, 0, 2, 5); },
       [](const Messages& m) {
         const auto r = records<TrimUpdate>(m, WM_READ_DSP_VALUE, 8);
         ASSERT_EQ(r.size(), 4u);
         EXPECT_FLOAT_EQ(r[0]->trim, -3.f);
         EXPECT_FLOAT_EQ(r[1]->trim, -6.f);
         EXPECT_FLOAT_EQ(r[2]->trim, 0.f);
         // The trim step is one whole dB, so the sent 1.5 comes back as -1, not -1.5 or -2.
         EXPECT_FLOAT_EQ(r[3]->trim, -1.f);
       }},
      {"channel_mute",
       [](DeviceLink& l) {
         // Three values for channels 0..2, which tests that a zero between two ones stays in its
         // own channel.
         return l.Mute_Ch_Ctrl(0, 0, 0, 2, list<int32_t>({1, 0, 1}), true);
       },
       [](DeviceLink& l) { return l.Get_Mute_Ch(0, 0, 0, 2); }, channel_values(9, 0, {1, 0, 1})},
      {"phase",
       [](DeviceLink& l) {
         // The range starts at 4, so the channel numbers in the records must start at 4 as well,
         // not at 0.
         return l.Phase_Ctrl(0, 0, 4, 5, list<int32_t>({1, 1}), true);
       },
       [](DeviceLink& l) { return l.Get_Phase(0, 0, 4, 5); }, channel_values(10, 4, {1, 1})},
      {"channel_type", [](DeviceLink& l) { return l.CH_Type_Ctrl(0, 0, 9, 9, list<int32_t>({24}), true); },
       [](DeviceLink& l) { return l.Get_CH_Type(0, 0, 9, 9); }, channel_values(13, 9, {24})},
      {"eq_bypass", [](DeviceLink& l) { return l.PEQ_Bypass_Ctrl(0, 0, 1, 1, list<int32_t>({1}), true); },
       [](DeviceLink& l) { return l.Get_PEQ_Bypass(0, 0, 1, 1); }, channel_values(18, 1, {1})},
      {"solo", [](DeviceLink& l) { return l.Solo_Ctrl(0, 0, 3, 3, list<int32_t>({1}), true); },
       [](DeviceLink& l) { return l.Get_Ch_Solo(0, 0, 3, 3); }, channel_values(52, 3, {1})},
      {"compressor_on",
       [](DeviceLink& l) {
         // The two channels get different values, so a setter that copies one value across the
         // range would fail on channel 7.
         return l.Compressor_Ch_Ctrl(0, 0, 6, 7, list<int32_t>({1, 0}), true);
       },
       [](DeviceLink& l) { return l.Get_Compressor_Ch_On(0, 0, 6, 7); }, channel_values(73, 6, {1, 0})},
      {"channel_link",
       [](DeviceLink& l) {
         // Each pair is packed into one byte with the first channel in the high nibble and the
         // second in the low nibble. So {2, 3} reads back as 0x23 and {0, 1} as 0x01.
         return l.CH_Link_Ctrl(0, 1, list<ChannelPair>({{0, 1}, {2, 3}}), true);
       },
       [](DeviceLink& l) { return l.Get_CH_Link(0); },
       [](const Messages& m) {
         const auto r = records<LinkUpdate>(m, WM_READ_DSP_VALUE, 14);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->link, 1u);
         EXPECT_EQ(r[0]->pairs[0], 0x01);
         EXPECT_EQ(r[0]->pairs[1], 0x23);
       }},
      {"lock", [](DeviceLink& l) { return l.CH_Lock_Ctrl(0, 1, true); }, [](DeviceLink& l) { return l.Get_CH_Lock(0); },
       [](const Messages& m) {
         // Lock has no channel range: one record holds the single flag.
         const auto r = records<LockUpdate>(m, WM_READ_DSP_VALUE, 15);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->lock, 1u);
       }},
      {"hpf_q_mode",
       [](DeviceLink& l) {
         // Different modes for channels 0 and 1 show that each position in the block keeps its own
         // value.
         return l.HPF_Q_Fact_Ctrl(0, 0, 0, 1, list<int32_t>({2, 3}), true);
       },
       [](DeviceLink& l) { return l.Get_HPF_Q_Fact_Mode(0, 0, 0, 1); },
       [](const Messages& m) {
         const auto r = records<QFactBlock>(m, WM_READ_DSP_VALUE, 55);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->modes[0], 2);
         EXPECT_EQ(r[0]->modes[1], 3);
       }},
      {"speaker_distance", [](DeviceLink& l) { return l.Spk_Dist_Ctrl(0, 0, 3, 3, list({3.0f}), true); },
       [](DeviceLink& l) { return l.Get_Spk_Dist(0, 0, 3, 3); },
       [](const Messages& m) {
         // Distances travel in hundredths and are indexed by channel number, so 3.0 on channel 3
         // reads back as 300 in distances[3].
         const auto r = records<SpkDistBlock>(m, WM_READ_DSP_VALUE, 67);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->distances[3], 300);
       }},
      {"impedance", [](DeviceLink& l) { return l.Spk_Ohm_Ctrl(1, true); },
       [](DeviceLink& l) { return l.Get_Spk_Ohm(); }, dsp_value(75, 1)},
      {"speaker_config", [](DeviceLink& l) { return l.Spk_Config_Ctrl(3, true); },
       [](DeviceLink& l) { return l.Get_Speaker_Config(); },
       [](const Messages& m) {
         const auto r = records<SpkConfigUpdate>(m, WM_READ_DSP_VALUE, 53);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->spk_cfg, 3u);
       }},
      {"bridge",
       [](DeviceLink& l) {
         // Five flags starting at output 0. The request asks for a count of 5, and the block
         // reports that count back.
         return l.Output_Bridge_Ctrl(0, 0, list<uint8_t>({1, 0, 1, 0, 0}), true);
       },
       [](DeviceLink& l) { return l.Get_Ouput_Bridge(0, 0, 5); },
       [](const Messages& m) {
         const auto r = records<BridgeBlock>(m, WM_READ_DSP_VALUE, 76);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->count, 5);
         EXPECT_EQ(r[0]->values[0], 1);
         // Index 1 is checked to stay 0 between two set flags. Indexes 3 and 4 are sent but not
         // checked.
         EXPECT_EQ(r[0]->values[2], 1);
         EXPECT_EQ(r[0]->values[1], 0);
       }},
      {"compressor", [](DeviceLink& l) { return l.Compressor_Ctrl(0, 0, 2, 0, -50.5f, 4.f, 1.5f, 20, 500, true); },
       [](DeviceLink& l) { return l.Get_Compressor(0, 0, 2, 2); },
       [](const Messages& m) {
         // The float fields move in tenths, so a 1e-4 tolerance accepts the nearest float to each
         // step.
         const auto r = records<CompressorUpdate>(m, WM_READ_DSP_VALUE, 62);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->bypass, 0u);
         EXPECT_NEAR(r[0]->threshold, -50.5f, 1e-4);
         EXPECT_NEAR(r[0]->ratio, 4.f, 1e-4);
         EXPECT_NEAR(r[0]->soft_knee, 1.5f, 1e-4);
         EXPECT_EQ(r[0]->attack, 20u);
         EXPECT_EQ(r[0]->release, 500u);
       }},
      {"compressor2",
       [](DeviceLink& l) {
         // The release is given in milliseconds. The exact-values test shows it travels in 100 ms
         // steps, so 1500 ms is 15 steps and comes back as 1500.
         return l.Compressor_Ctrl2(0, 0, 1, 1, list<CompressorEntry>({{-20.5f, 10, 1500.f}}), true);
       },
       [](DeviceLink& l) { return l.Get_Compressor2(0, 0, 1, 1); },
       [](const Messages& m) {
         const auto r = records<CompressorUpdate>(m, WM_READ_DSP_VALUE, 74);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_NEAR(r[0]->threshold, -20.5f, 1e-4);
         EXPECT_EQ(r[0]->attack, 10u);
         EXPECT_EQ(r[0]->release, 1500u);
       }},
      {"source", [](DeviceLink& l) { return l.Source_Switch_Ctrl(0x55, true); },
       [](DeviceLink& l) { return l.Get_Source(); }, dsp_value(1, 0x55)},
      {"mix_mask", [](DeviceLink& l) { return l.Mix_Ch_Ctrl(0, 2, 3, 3, list<int32_t>({0x201}), true); },
       [](DeviceLink& l) { return l.Get_Mix_Ch(0, 2, 3, 3); },
       [](const Messages& m) {
         // The mask 0x201 sets bits 0 and 9, so a mask truncated to one byte would read back as
         // 0x01.
         const auto r = records<MixUpdate>(m, WM_READ_DSP_VALUE, 11);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->source, 2u);
         EXPECT_EQ(r[0]->channel, 3u);
         EXPECT_EQ(r[0]->input_mask, 0x201u);
       }},
      {"input_trim",
       [](DeviceLink& l) {
         // Source 4, channels 4..5, with -3 and 3, so the sign must survive. Channel 3, outside
         // the range, is checked to read 0.
         return l.Input_Trim_Ctrl(0, 4, 4, 5, list<int32_t>({-3, 3}), true);
       },
       [](DeviceLink& l) { return l.Get_Input_Trim(0, 4, 4, 5); }, input_block(32, 4, {{4, -3}, {5, 3}, {3, 0}})},
      {"input_mute",
       [](DeviceLink& l) {
         return l.Mute_Input_Ch_Ctrl(0, 4, 0, 1, list<int32_t>({1, 0}), true);
       },
       [](DeviceLink& l) { return l.Get_Mute_Input_Ch(0, 4, 0, 1); }, input_block(33, 4, {{0, 1}, {1, 0}})},
      {"input_phase", [](DeviceLink& l) { return l.Input_Phase_Ctrl(0, 5, 7, 7, list<int32_t>({1}), true); },
       [](DeviceLink& l) { return l.Get_Phase_Input_Ch(0, 5, 7, 7); }, input_block(34, 5, {{7, 1}})},
      {"input_eq",
       [](DeviceLink& l) {
         // 1.4 has no exact float, so Q is compared within 1e-4.
         return l.Input_EQ_Ctrl(0, 1, 2, 3, 3, list<InputEqBand>({{100, 1.4f, 6.5f}}), true);
       },
       [](DeviceLink& l) { return l.Get_Input_EQ(0, 1, 2, 3, 3); },
       [](const Messages& m) {
         const auto r = records<EqBandUpdate>(m, WM_READ_DSP_VALUE, 35);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->freq, 100);
         EXPECT_NEAR(r[0]->Q, 1.4f, 1e-4);
         EXPECT_NEAR(r[0]->gain, 6.5f, 1e-4);
       }},
      {"input_mix_trim",
       [](DeviceLink& l) {
         // The two trims differ in sign and land at trims[0] and trims[1] in the order sent.
         return l.Input_Mix_Trim_Ctrl(0, 1, 2, 4, 5, list<int32_t>({-2, 3}), true);
       },
       [](DeviceLink& l) { return l.Get_Input_Mix_CH_Trim(0, 1, 2, 4, 5); },
       [](const Messages& m) {
         const auto r = records<InputMixTrimBlock>(m, WM_READ_DSP_VALUE, 36);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->trims[0], -2);
         EXPECT_EQ(r[0]->trims[1], 3);
       }},
      {"input_mix_trim_by_input",
       [](DeviceLink& l) {
         // The request names 3 and 7 and reads back -3, the setter's second value rather than its
         // first. trims[0] is the first entry of the requested range.
         return l.Input_Mix_Trim_Ctrl2(0, 1, 2, 3, 7, list<int32_t>({-4, -3}), true);
       },
       [](DeviceLink& l) { return l.Get_Input_Mix_CH_Trim(0, 1, 3, 7, 7); },
       [](const Messages& m) {
         const auto r = records<InputMixTrimBlock>(m, WM_READ_DSP_VALUE, 36);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->trims[0], -3);
       }},
      {"input_threshold", [](DeviceLink& l) { return l.Input_Ch_Threshold_Ctrl(-60, true); },
       [](DeviceLink& l) { return l.Get_Input_Threshold(0, 0, true); }, dsp_value(38, -60)},
      {"remote_channel", [](DeviceLink& l) { return l.Sel_Remote_CH_Ctrl(0x0102, true); },
       [](DeviceLink& l) { return l.Get_Sel_Remote_CH(); }, dsp_value(50, 0x0102)},
      {"mix_type", [](DeviceLink& l) { return l.Mix_Type_Ctrl(0, 3, 2, true); },
       [](DeviceLink& l) { return l.Get_Mix_Type(0, 3); },
       [](const Messages& m) {
         const auto r = records<MixTypeUpdate>(m, WM_READ_DSP_VALUE, 54);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->source, 3u);
         EXPECT_EQ(r[0]->mix_type, 2u);
       }},
      {"mix_type2", [](DeviceLink& l) { return l.Mix_Type2_Ctrl(0, 3, 1, true); },
       [](DeviceLink& l) { return l.Get_Mix_Type2(0, 3); },
       [](const Messages& m) {
         // mix_type2 answers on subcommand 0x83, its own, rather than mix_type's 54, although both
         // post a MixTypeUpdate.
         const auto r = records<MixTypeUpdate>(m, WM_READ_DSP_VALUE, 0x83);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->mix_type, 1u);
       }},
      {"mix_source", [](DeviceLink& l) { return l.Mix_Source_Switch_Ctrl(0x57, true); },
       [](DeviceLink& l) { return l.Get_Mix_Source(); }, dsp_value(68, 0x57)},
      {"remote_outputs", [](DeviceLink& l) { return l.Rem_Out_Ctrl(0, 1, true); },
       [](DeviceLink& l) { return l.Get_Rem_Out(); },
       [](const Messages& m) {
         const auto r = records<RemOutUpdate>(m, WM_READ_DSP_VALUE, 69);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->rem_out1, 0);
         EXPECT_EQ(r[0]->rem_out2, 1);
       }},
      {"cross_source_mix", [](DeviceLink& l) { return l.Cross_Source_Mix_Ctrl(0, 1, 2, 3, 4, 5, true); },
       [](DeviceLink& l) { return l.Get_Mix_Source2(0, 1, 2); },
       [](const Messages& m) {
         // Each of the four fields gets a distinct number from 2 to 5, so a swap between any two
         // fields shows.
         const auto r = records<CrossMixUpdate>(m, WM_READ_DSP_VALUE, 71);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->ch, 2);
         EXPECT_EQ(r[0]->vice_source, 3);
         EXPECT_EQ(r[0]->vice_ch, 4);
         EXPECT_EQ(r[0]->vice_gain, 5);
       }},
      {"cross_source_mix_cs47048", [](DeviceLink& l) { return l.Cross_Source_Mix_Ctrl_CS47048(0, 1, 2, 3, 4, true); },
       [](DeviceLink& l) { return l.Get_Mix_Source2_CS47048(0, 1, 2); },
       [](const Messages& m) {
         // This variant takes no gain and answers on subcommand 77 instead of 71, so only ch,
         // vice_source and vice_ch are checked.
         const auto r = records<CrossMixUpdate>(m, WM_READ_DSP_VALUE, 77);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->ch, 2);
         EXPECT_EQ(r[0]->vice_source, 3);
         EXPECT_EQ(r[0]->vice_ch, 4);
       }},
      {"noise_gate", [](DeviceLink& l) { return l.Noise_Gate_Ctrl(1, true); },
       [](DeviceLink& l) { return l.Get_Noise_Gate(); }, dsp_value(78, 1)},
      {"factory_preset_mode", [](DeviceLink& l) { return l.Factory_Preset_Ctrl(2); },
       [](DeviceLink& l) { return l.Get_Factory_Preset(); }, dsp_value(57, 2)},
      {"setup_mode", [](DeviceLink& l) { return l.Setup_Mode_Ctrl(1); },
       [](DeviceLink& l) { return l.Get_Setup_Mode(); }, dsp_value(58, 1)},
      {"dsp_effects", [](DeviceLink& l) { return l.Auto_Effection_Ctrl(0, 0, true); },
       [](DeviceLink& l) { return l.Get_AUTO_ON(); }, dsp_value(59, 0)},
      {"memory", [](DeviceLink& l) { return l.Set_MemData(0x10, 0x12345678, true); },
       [](DeviceLink& l) { return l.Get_MemData(0x10); },
       [](const Messages& m) {
         // Memory replies go to WM_READ_MEM_DATA. With four different bytes in 0x12345678, any
         // change to their order gives another value.
         const auto r = records<MemDataUpdate>(m, WM_READ_MEM_DATA, 66);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->address, 0x10u);
         EXPECT_EQ(r[0]->data, 0x12345678u);
       }},
      {"power_off_delay", [](DeviceLink& l) { return l.Set_Power_Off_Time(1500, true); },
       [](DeviceLink& l) { return l.Get_Delay_Power_Off_Time(); }, mcu_value(0x91, 1500)},
      {"acc_delay", [](DeviceLink& l) { return l.Set_Acc(0xFD, true); }, [](DeviceLink& l) { return l.Get_Acc(); },
       mcu_value(0x92, -3)},
      {"usb_power_pin", [](DeviceLink& l) { return l.Set_Usb_Power_Pin(1, true); },
       [](DeviceLink& l) { return l.Get_Usb_Power_Pin(); }, mcu_value(0x95, 1)},
      {"password", [](DeviceLink& l) { return l.SetPWD("ab", "r"); }, [](DeviceLink& l) { return l.Get_Password(); },
       [](const Messages& m) {
         // The lengths travel beside the bytes, so each length is checked before the characters it
         // covers.
         const auto r = records<password>(m, WM_READ_MCU_VALUE, 0x0D);
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]->len, 2u);
         EXPECT_EQ(r[0]->pwd[0], 'a');
         EXPECT_EQ(r[0]->pwd[1], 'b');
         EXPECT_EQ(r[0]->remark_len, 1u);
         EXPECT_EQ(r[0]->remark[0], 'r');
       }},
      {"karaoke_echo_delay", [](DeviceLink& l) { return l.KTV_Ctrl(KtvEffect::EchoDelay, 300, true); },
       [](DeviceLink& l) { return l.KTV_Get(KtvEffect::EchoDelay); },
       [](const Messages& m) { EXPECT_EQ(values(m, WM_READ_KTV_VALUE, 5), std::vector<int64_t>{300}); }},
      {"karaoke_bass", [](DeviceLink& l) { return l.KTV_Ctrl(KtvEffect::BassGain, -3, true); },
       [](DeviceLink& l) { return l.KTV_Get(KtvEffect::BassGain); },
       [](const Messages& m) { EXPECT_EQ(values(m, WM_READ_KTV_VALUE, 9), std::vector<int64_t>{-3}); }},
  };
  // The table is built once on first call, and the reference stays valid for ValuesIn. In the
  // acc_delay row, 0xFD is read back as a signed byte, 0xFD − 0x100 = −3.
  return table;
}

class LinkSetThenGet : public ::testing::TestWithParam<LinkCase> {};

// Each row gets a fresh rig, so no value set by an earlier row can satisfy a later check.
TEST_P(LinkSetThenGet, RequestPostsWhatTheSetterSent) {
  const LinkCase& c = GetParam();
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  ASSERT_TRUE(c.set(rig.link));
  // Drops what the setter posted, such as its acknowledgement, so check sees only the request's
  // output.
  rig.take();
  ASSERT_TRUE(c.get(rig.link));
  c.check(rig.take());
  // A zero count of unsupported commands means the virtual amplifier recognised every command the
  // row sent. A row whose values happen to match still fails if a command was unknown.
  EXPECT_EQ(rig.amp.with_device([](AmpDevice& d) { return d.unsupported_commands(); }), 0u);
}

// gtest requires test names made only of letters, digits and underscores, and unique, so every
// row's name must keep that form.
INSTANTIATE_TEST_SUITE_P(EveryKind, LinkSetThenGet, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rm::sim::test
