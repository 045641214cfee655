// Golden payload bytes of the command catalogue: every layout, every class, and the worked examples
// and edge cases the protocol fixes. Each row names the operation call, the link configuration it
// runs under, and the frame that must reach the transport (payloads written out by hand).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "catalogue_rig.h"
#include "link/dsp_subcommands.h"
#include "support/log_capture.h"

namespace rm {
namespace {

using test::Bytes;
using test::CatalogueRig;
using test::expected_report;
using test::hex;
using test::to_hex;

// Default configuration except for the output channel count. The mix_mask rows rely on it: 10
// outputs send a two-byte mask, 8 outputs only its low byte.
LinkConfig with_outputs(int32_t outputs) {
  LinkConfig c;
  c.output_channel_count = outputs;
  return c;
}

// Default configuration except for trim_format. The trim_format_1 row shows format 1 sending two
// bytes per value where format 0 sends one.
LinkConfig with_trim_format(int32_t format) {
  LinkConfig c;
  c.trim_format = format;
  return c;
}

// One golden row. The class, subcommand and op triple fixes the frame header, and it also finds
// the catalogue entry in the coverage test. The rig is built with config before call runs.
struct EncodingCase {
  const char* name;
  std::function<bool(DeviceLink&)> call;  // sends on the direct path
  uint8_t cls;
  uint8_t sub;
  uint8_t op;
  // Space-separated hex bytes of the payload alone, without header, length or checksum, which
  // expected_report adds. "" is an empty payload.
  const char* payload;
  LinkConfig config = {};
};

const std::array<float, 1> kDelay125{1.25f};
const std::array<float, 1> kDelay2041{2.041f};
const std::array<float, 2> kDelays{0.021f, 10.5f};
const std::array<float, 4> kTrims{-3.0f, -6.0f, 0.0f, -1.5f};
const std::array<float, 1> kTrimHalf{-1.5f};
// Bits 0 and 9 set. Under ten outputs it encodes as "02 01", under eight only the low byte "01".
const std::array<int32_t, 1> kMask0And9{0x0201};
const std::array<int32_t, 3> kMutes{1, 0, 1};
const std::array<ChannelPair, 2> kPairs{{{0, 1}, {2, 3}}};
const std::array<CompressorEntry, 1> kComp2{{{-20.5f, 10, 1500.0f}}};
// Two bands, enough for the band range 3~4 in input_eq_gain_byte_whole but one short for the range
// 0~2 in the refused rows. 0x4E20 (20000) appears in the payload as "4E 20".
const std::array<InputEqBand, 2> kInputBands{{{1000, 1.4f, -18.0f}, {0x4E20, 0.5f, 6.0f}}};
const std::array<uint8_t, 2> kPeqReset{0, 1};
const std::array<uint8_t, 5> kBridge{1, 0, 0, 1, 0};
const std::array<uint8_t, 3> kRemap{4, 5, 6};
const std::array<int32_t, 2> kMixTrims{-6, 0};
const std::array<int32_t, 2> kMixTrims2{-1, -2};
const std::array<float, 2> kDistances{1.5f, 0.0f};
const std::array<uint8_t, 3> kProfile{1, 2, 3};
const std::array<int32_t, 2> kInputGains{-12, 3};
// Holds 0, 1, 2, … so any reordering, dropped byte or change of a byte shows in the payload. Its
// SPEAKER_SETTING_BLOCK size is 52, as the 00 to 33 run in speaker_block_unchanged spells out.
const std::array<uint8_t, SPEAKER_SETTING_BLOCK> kSpeakerBlock = [] {
  std::array<uint8_t, SPEAKER_SETTING_BLOCK> b{};
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}();

// Each row runs on a fresh rig and must write exactly one report. The rows are grouped by area,
// and as a whole they must reach every Layout and every class (see CommandEncodingCoverage). A
// row's name becomes its test name, so names must be unique valid identifiers.
const EncodingCase kCases[] = {
    // Output channels
    {"main_volume_20", [](DeviceLink& l) { return l.Main_Volume_Ctrl(20.0f, true); }, CMD_DSP, 2, OP_SET, "14"},
    {"main_volume_truncates_toward_zero", [](DeviceLink& l) { return l.Main_Volume_Ctrl(-10.7f, true); }, CMD_DSP, 2,
     OP_SET, "F6"},
    {"subwoofer_volume_signed", [](DeviceLink& l) { return l.Subwoofer_Volume_Ctrl(-2, true); }, CMD_DSP, 3, OP_SET,
     "FE"},
    {"filter_type_before_frequency", [](DeviceLink& l) { return l.Filter_Ctrl(0, 1, 2, 1, 80, 24, 3, true); }, CMD_DSP,
     5, OP_SET, "00 01 02 01 03 00 50 18"},
    {"eq_worked_example", [](DeviceLink& l) { return l.EQ_Ctrl(0, 0, 0, 0, 1000, 2.5f, -3.5f, 0, true); }, CMD_DSP, 6,
     OP_SET, "00 00 00 00 03 E8 02 05 0E 05"},
    {"eq_gain_minus_18_keeps_only_type",
     [](DeviceLink& l) { return l.EQ_Ctrl(1, 2, 3, 4, 100, 0.5f, -18.0f, 3, true); }, CMD_DSP, 6, OP_SET,
     "01 02 03 04 00 64 00 05 60 00"},
    {"eq_gain_plus_12_5", [](DeviceLink& l) { return l.EQ_Ctrl(0, 0, 5, 20, 16000, 2.5f, 12.5f, 0, true); }, CMD_DSP, 6,
     OP_SET, "00 00 05 14 3E 80 02 05 1E 05"},
    // 2.3 x 10 is 23 in single precision (22.99... in double): the tenths digit must be 3.
    {"eq_q_tenths_in_single_precision", [](DeviceLink& l) { return l.EQ_Ctrl(0, 0, 0, 1, 63, 2.3f, 0.0f, 7, true); },
     CMD_DSP, 6, OP_SET, "00 00 00 01 00 3F 02 03 F2 00"},
    // Q 30.5: trunc(305) is 49 in its low byte, so the tenths digit is 9, not 5.
    // -16.2 + 18 is 1.7999992 in single precision: the nearest tenth is 1.8, not 1.7.
    {"eq_gain_to_nearest_tenth", [](DeviceLink& l) { return l.EQ_Ctrl(0, 0, 0, 0, 1000, 2.8f, -16.2f, 0, true); },
     CMD_DSP, 6, OP_SET, "00 00 00 00 03 E8 02 08 01 08"},
    {"eq_q_tenths_from_low_byte", [](DeviceLink& l) { return l.EQ_Ctrl(0, 0, 0, 2, 500, 30.5f, 0.0f, 0, true); },
     CMD_DSP, 6, OP_SET, "00 00 00 02 01 F4 1E 09 12 00"},
    {"delay_one_channel", [](DeviceLink& l) { return l.Delay_Ctrl(0, 0, 3, 3, kDelay125, true); }, CMD_DSP, 7, OP_SET,
     "00 00 03 03 01 00 FA"},
    // 2.041f x 1000 is 2040.99... : the nearest microsecond is 2041.
    {"delay_to_nearest_microsecond", [](DeviceLink& l) { return l.Delay_Ctrl(0, 0, 1, 1, kDelay2041, true); }, CMD_DSP,
     7, OP_SET, "00 00 01 01 02 00 29"},
    {"delay_two_channels", [](DeviceLink& l) { return l.Delay_Ctrl(2, 1, 0, 1, kDelays, true); }, CMD_DSP, 7, OP_SET,
     "02 01 00 01 00 00 15 0A 01 F4"},
    {"trim_format_0", [](DeviceLink& l) { return l.Trim_Ctrl(0, 0, 2, 5, kTrims, true); }, CMD_DSP, 8, OP_SET,
     "00 00 02 05 FD FA 00 FF"},
    {"trim_format_1_second_byte", [](DeviceLink& l) { return l.Trim_Ctrl(0, 0, 0, 0, kTrimHalf, true); }, CMD_DSP, 8,
     OP_SET, "00 00 00 00 FF CE", with_trim_format(1)},
    {"mute_ch", [](DeviceLink& l) { return l.Mute_Ch_Ctrl(0, 0, 0, 2, kMutes, true); }, CMD_DSP, 9, OP_SET,
     "00 00 00 02 01 00 01"},
    {"per_channel_last_before_first_sends_header", [](DeviceLink& l) { return l.Mute_Ch_Ctrl(0, 0, 5, 4, {}, true); },
     CMD_DSP, 9, OP_SET, "00 00 05 04"},
    {"phase", [](DeviceLink& l) { return l.Phase_Ctrl(1, 0, 7, 7, std::span(kMutes).first(1), true); }, CMD_DSP, 10,
     OP_SET, "01 00 07 07 01"},
    {"ch_link_pairs", [](DeviceLink& l) { return l.CH_Link_Ctrl(0, 1, kPairs, true); }, CMD_DSP, 14, OP_SET,
     "00 01 02 00 01 02 03"},
    {"ch_link_no_pairs", [](DeviceLink& l) { return l.CH_Link_Ctrl(3, 0, {}, true); }, CMD_DSP, 14, OP_SET, "03 00 00"},
    {"ch_trim_link", [](DeviceLink& l) { return l.CH_Trim_Link_Ctrl(0, 1, std::span(kPairs).first(1), true); }, CMD_DSP,
     48, OP_SET, "00 01 01 00 01"},
    {"ch_lock", [](DeviceLink& l) { return l.CH_Lock_Ctrl(0, 1, true); }, CMD_DSP, 15, OP_SET, "00 01"},
    {"bypass_drops_channel", [](DeviceLink& l) { return l.DSP_Bypass_Ctrl(0, 2, 9, 1, true); }, CMD_DSP, 16, OP_SET,
     "00 02 01"},
    {"peq_reset_counted", [](DeviceLink& l) { return l.PEQ_Reset_Ctrl(0, 0, kPeqReset, true); }, CMD_DSP, 17, OP_SET,
     "00 00 02 00 01"},
    {"spk_dist_hundredths", [](DeviceLink& l) { return l.Spk_Dist_Ctrl(0, 0, 0, 1, kDistances, true); }, CMD_DSP, 67,
     OP_SET, "00 00 00 01 00 96 00 00"},
    {"output_bridge", [](DeviceLink& l) { return l.Output_Bridge_Ctrl(0, 0, kBridge, true); }, CMD_DSP, 76, OP_SET,
     "00 00 05 01 00 00 01 00"},
    {"compressor_14_bytes",
     [](DeviceLink& l) { return l.Compressor_Ctrl(0, 1, 2, 1, -40.5f, 2.5f, 1.2f, 10, 200, true); }, CMD_DSP, 62,
     OP_SET, "00 01 02 01 3B 05 02 05 01 02 00 0A 00 C8"},
    {"compressor2_entry", [](DeviceLink& l) { return l.Compressor_Ctrl2(0, 0, 4, 4, kComp2, true); }, CMD_DSP, 74,
     OP_SET, "00 00 04 04 EC FB 00 0A 01 05"},
    // Sources, inputs and mixer
    {"source_switch", [](DeviceLink& l) { return l.Source_Switch_Ctrl(0x53, true); }, CMD_DSP, 1, OP_SET, "53"},
    {"mix_mask_10_outputs", [](DeviceLink& l) { return l.Mix_Ch_Ctrl(0, 0, 3, 3, kMask0And9, true); }, CMD_DSP, 11,
     OP_SET, "00 00 03 03 02 01", with_outputs(10)},
    {"mix_mask_8_outputs", [](DeviceLink& l) { return l.Mix_Ch_Ctrl(0, 0, 3, 3, kMask0And9, true); }, CMD_DSP, 11,
     OP_SET, "00 00 03 03 01", with_outputs(8)},
    {"remap_list", [](DeviceLink& l) { return l.Remap_Ch_Ctrl(0, 1, 2, kRemap, true); }, CMD_DSP, 12, OP_SET,
     "00 01 02 04 05 06"},
    {"remap_empty", [](DeviceLink& l) { return l.Remap_Ch_Ctrl(0, 1, 2, {}, true); }, CMD_DSP, 12, OP_SET, "00 01 02"},
    {"input_trim_signed", [](DeviceLink& l) { return l.Input_Trim_Ctrl(0, 4, 0, 1, kInputGains, true); }, CMD_DSP, 32,
     OP_SET, "00 04 00 01 F4 03"},
    {"input_eq_gain_byte_whole", [](DeviceLink& l) { return l.Input_EQ_Ctrl(0, 2, 1, 3, 4, kInputBands, true); },
     CMD_DSP, 35, OP_SET, "00 02 01 03 04 03 E8 01 04 00 00 4E 20 00 05 18 00"},
    {"input_mix_trim", [](DeviceLink& l) { return l.Input_Mix_Trim_Ctrl(0, 2, 1, 3, 4, kMixTrims, true); }, CMD_DSP, 36,
     OP_SET, "00 02 01 03 04 FA 00"},
    {"input_threshold", [](DeviceLink& l) { return l.Input_Ch_Threshold_Ctrl(-60, true); }, CMD_DSP, 38, OP_SET, "C4"},
    {"input_mix_trim2_output_after_range",
     [](DeviceLink& l) { return l.Input_Mix_Trim_Ctrl2(0, 2, 0, 1, 5, kMixTrims2, true); }, CMD_DSP, 40, OP_SET,
     "00 02 00 01 05 FF FE"},
    {"sel_remote_16_bit", [](DeviceLink& l) { return l.Sel_Remote_CH_Ctrl(0x0102, true); }, CMD_DSP, 50, OP_SET,
     "01 02"},
    {"mix_type2", [](DeviceLink& l) { return l.Mix_Type2_Ctrl(0, 3, 1, true); }, CMD_DSP, DSP_MIX_TYPE2, OP_SET,
     "00 03 01"},
    {"cross_source_mix", [](DeviceLink& l) { return l.Cross_Source_Mix_Ctrl(0, 1, 2, 3, 4, 0x40, true); }, CMD_DSP, 71,
     OP_SET, "00 01 02 03 04 40"},
    {"cross_source_mix_cs47048_channel_last",
     [](DeviceLink& l) { return l.Cross_Source_Mix_Ctrl_CS47048(0, 4, 2, 1, 5, true); }, CMD_DSP, 77, OP_SET,
     "00 04 01 05 02"},
    // DSP-wide and calibration
    {"mem_write_little_endian", [](DeviceLink& l) { return l.Set_MemData(0x12345678u, 0xAABBCCDDu, true); }, CMD_DSP,
     66, OP_SET, "78 56 34 12 DD CC BB AA"},
    {"mem_read_zero_data", [](DeviceLink& l) { return l.Get_MemData(0x00001234u); }, CMD_DSP, 66, OP_GET,
     "34 12 00 00 00 00 00 00"},
    {"irc_ctrl_mask_16_bit", [](DeviceLink& l) { return l.IRC_Ctrl(1, 0x03FF, 2, true); }, CMD_DSP, 19, OP_SET,
     "01 03 FF 02"},
    {"setup_mode", [](DeviceLink& l) { return l.Setup_Mode_Ctrl(2); }, CMD_DSP, 58, OP_SET, "02"},
    {"speaker_block_unchanged", [](DeviceLink& l) { return l.CS_Auto_Setting_Ctrl(kSpeakerBlock, true); }, CMD_DSP, 61,
     OP_SET,
     "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 "
     "24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30 31 32 33"},
    // Requests
    {"get_main_volume", [](DeviceLink& l) { return l.Get_Main_Volume(); }, CMD_DSP, 2, OP_GET, ""},
    {"get_eq_band_range", [](DeviceLink& l) { return l.Get_EQ(0, 0, 4, 7, 13); }, CMD_DSP, 6, OP_GET, "00 00 04 07 0D"},
    {"get_delay_range", [](DeviceLink& l) { return l.Get_Delay(1, 0, 0, 9); }, CMD_DSP, 7, OP_GET, "01 00 00 09"},
    {"get_ch_link", [](DeviceLink& l) { return l.Get_CH_Link(2); }, CMD_DSP, 14, OP_GET, "02"},
    {"get_input_noise", [](DeviceLink& l) { return l.Get_Input_Noise(0, 7, true); }, CMD_DSP, 39, OP_GET, "00 07"},
    {"get_mix_source2", [](DeviceLink& l) { return l.Get_Mix_Source2(0, 4, 1); }, CMD_DSP, 71, OP_GET,
     "00 04 01 00 00 00"},
    {"get_mix_source2_cs47048", [](DeviceLink& l) { return l.Get_Mix_Source2_CS47048(0, 4, 1); }, CMD_DSP, 77, OP_GET,
     "00 04 00 00 01"},
    {"get_ouput_bridge", [](DeviceLink& l) { return l.Get_Ouput_Bridge(0, 0, 5); }, CMD_DSP, 76, OP_GET, "00 00 05"},
    {"irc_get_spectrum", [](DeviceLink& l) { return l.IRC_Get_Spectrum(3, 0, 9); }, CMD_DSP, 26, OP_GET, "03 00 09"},
    // Microcontroller
    {"get_flash_version", [](DeviceLink& l) { return l.Get_Flash_Version(); }, CMD_MCU, 0x0B, OP_GET, ""},
    {"set_pwd", [](DeviceLink& l) { return l.SetPWD("12", "r"); }, CMD_MCU, 0x0D, OP_SET, "02 31 32 01 72"},
    {"set_pwd_empty", [](DeviceLink& l) { return l.SetPWD("", ""); }, CMD_MCU, 0x0D, OP_SET, "00 00"},
    {"power_off_time_1500", [](DeviceLink& l) { return l.Set_Power_Off_Time(1500, true); }, CMD_MCU, 0x91, OP_SET,
     "05 DC"},
    {"set_acc", [](DeviceLink& l) { return l.Set_Acc(7, true); }, CMD_MCU, 0x92, OP_SET, "07"},
    {"factory_default", [](DeviceLink& l) { return l.Factory_Default(); }, CMD_MCU, 0x90, OP_SET, ""},
    // Scenes in flash
    {"save_scene", [](DeviceLink& l) { return l.SaveScene(3, 1); }, CMD_FLASH, 0x08, OP_SET, "03 01"},
    {"scene_name", [](DeviceLink& l) { return l.SetSceneName(3, "AB"); }, CMD_FLASH, 0x0B, OP_SET, "03 02 41 42"},
    {"scene_name_empty", [](DeviceLink& l) { return l.SetSceneName(4, ""); }, CMD_FLASH, 0x0B, OP_SET, "04 00"},
    {"scene_profile_piece", [](DeviceLink& l) { return l.SetSceneProfile(3, 0x0120, kProfile); }, CMD_FLASH, 0x0C,
     OP_SET, "03 01 20 03 01 02 03"},
    {"get_scene_profile", [](DeviceLink& l) { return l.GetSceneProfile(3, 0x0120, 53); }, CMD_FLASH, 0x0C, OP_GET,
     "03 01 20 35"},
    {"valid_scenes_request", [](DeviceLink& l) { return l.Get_Valid_Scenes(); }, CMD_FLASH, 0x0F, OP_GET, ""},
    // Karaoke
    {"ktv_echo_delay_16_bit", [](DeviceLink& l) { return l.KTV_Ctrl(KtvEffect::EchoDelay, 300, true); }, CMD_KTV, 5,
     OP_SET, "01 2C"},
    {"ktv_bass_gain_signed", [](DeviceLink& l) { return l.KTV_Ctrl(KtvEffect::BassGain, -3, true); }, CMD_KTV, 9,
     OP_SET, "FD"},
    {"ktv_mic_volume", [](DeviceLink& l) { return l.KTV_Ctrl(KtvEffect::MicVolume, 12, true); }, CMD_KTV, 1, OP_SET,
     "0C"},
    {"ktv_request", [](DeviceLink& l) { return l.KTV_Get(KtvEffect::TrebleGain); }, CMD_KTV, 10, OP_GET, ""},
};

class CommandEncoding : public ::testing::TestWithParam<EncodingCase> {};

// The rig is built with the row's configuration, so configure() has run before the call. Frames
// are compared as hex strings, so a mismatch prints both reports readably rather than as raw
// vectors.
TEST_P(CommandEncoding, WritesGoldenFrame) {
  const EncodingCase& c = GetParam();
  CatalogueRig<ManualClock> rig(c.config);
  EXPECT_TRUE(c.call(*rig.link));
  const auto written = rig.written_reports();
  // Stops before written[0] is read when no report, or more than one, went out.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(to_hex(written[0]), to_hex(expected_report(c.cls, c.sub, c.op, hex(c.payload))));
}

// The lambda turns each row's name into the test name, e.g.
// Catalogue/CommandEncoding.WritesGoldenFrame/eq_worked_example.
INSTANTIATE_TEST_SUITE_P(Catalogue, CommandEncoding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The golden rows above cover every payload layout and every class the program sends.
TEST(CommandEncodingCoverage, EveryLayoutAndClassHasAGoldenRow) {
  // Collects the layout and class of the catalogue entry that each golden row hits.
  std::set<Layout> layouts;
  std::set<uint8_t> classes;
  for (const EncodingCase& c : kCases) {
    const CommandRow* found = nullptr;
    // The scan has no break, so if two entries shared a triple, the last one would count.
    for (const CommandRow& row : command_table()) {
      if (row.cls == c.cls && row.subcmd == c.sub && row.optype == c.op) found = &row;
    }
    // A row whose triple matches no catalogue entry stops the test, because its layout cannot be
    // counted.
    ASSERT_NE(found, nullptr) << c.name << " is not a catalogue command";
    layouts.insert(found->layout);
    classes.insert(found->cls);
  }
  // Equality rather than inclusion: a layout that no row reaches fails the test, and so does one
  // that rows reach but this list leaves out.
  const std::set<Layout> all_layouts{Layout::None,        Layout::Fixed,        Layout::Channels, Layout::LinkPairs,
                                     Layout::CountedList, Layout::TrailingList, Layout::EqBand,   Layout::InputEqBands,
                                     Layout::Block,       Layout::Strings,      Layout::MemWords};
  EXPECT_EQ(layouts, all_layouts);
  EXPECT_EQ(classes, (std::set<uint8_t>{CMD_DSP, CMD_FLASH, CMD_MCU, CMD_KTV}));
}

// The two frames the protocol gives in full, byte for byte.
TEST(CommandEncodingFrames, WorkedExamplesMatchWholeReports) {
  // One rig, so both reports land in the order of the two calls.
  CatalogueRig<ManualClock> rig;
  rig.link->Main_Volume_Ctrl(20.0f, true);
  rig.link->EQ_Ctrl(0, 0, 0, 0, 1000, 2.5f, -3.5f, 0, true);
  const auto written = rig.written_reports();
  ASSERT_EQ(written.size(), 2u);
  // Length 04 is one payload byte plus 3. The checksum 2A is 0x100 minus the low byte of
  // 04+01+02+BB+14, which is 0xD6. resize pads the report with zeros to 65 bytes.
  Bytes volume = hex("00 AA 55 04 01 02 BB 14 2A");
  volume.resize(65, 0);
  // Length 0D is ten payload bytes plus 3. The report is written out by hand rather than built
  // with expected_report, so it checks that helper too.
  Bytes eq = hex("00 AA 55 0D 01 06 BB 00 00 00 00 03 E8 02 05 0E 05 2C");
  eq.resize(65, 0);
  EXPECT_EQ(to_hex(written[0]), to_hex(volume));
  EXPECT_EQ(to_hex(written[1]), to_hex(eq));
}

// ---- Arguments that cannot form a valid frame send nothing ----------------------------------

struct RefusedCase {
  const char* name;
  std::function<bool(DeviceLink&)> call;
};

// Three values for the channel range 0~3, which needs four.
const std::array<float, 3> kThreeTrims{-1.0f, -2.0f, -3.0f};
// 51 bytes, one short of the 52-byte speaker block.
const std::array<uint8_t, 51> kShortBlock{};
// With the 3-byte header that remap_empty shows, this makes a 58-byte payload. The 65-byte report
// leaves room for 57: 7 bytes of report id, sync, length, class, subcommand and op, then 1
// checksum byte.
const std::array<uint8_t, 55> kLongRemap{};

// Each row breaks exactly one limit. The password "0123456789abc" has 13 bytes against a limit of
// 12, and the remark has 21 against 20.
const RefusedCase kRefused[] = {
    {"fewer_values_than_channels", [](DeviceLink& l) { return l.Trim_Ctrl(0, 0, 0, 3, kThreeTrims, true); }},
    {"fewer_bands_than_range", [](DeviceLink& l) { return l.Input_EQ_Ctrl(0, 0, 0, 0, 2, kInputBands, true); }},
    {"speaker_block_not_52_bytes", [](DeviceLink& l) { return l.CS_Auto_Setting_Ctrl(kShortBlock, true); }},
    {"payload_over_57_bytes", [](DeviceLink& l) { return l.Remap_Ch_Ctrl(0, 0, 0, kLongRemap, true); }},
    {"password_over_12_bytes", [](DeviceLink& l) { return l.SetPWD("0123456789abc", ""); }},
    {"remark_over_20_bytes", [](DeviceLink& l) { return l.SetPWD("1", "0123456789abcdefghijk"); }},
};

class RefusedCommand : public ::testing::TestWithParam<RefusedCase> {};

// Both checks are needed: a call that returned false after writing a partial frame would still
// fail the write count.
TEST_P(RefusedCommand, SendsNothingAndFails) {
  CatalogueRig<ManualClock> rig;
  EXPECT_FALSE(GetParam().call(*rig.link));
  EXPECT_EQ(rig.transport.write_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RefusedCommand, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Log lines of the operations --------------------------------------------------------------

struct LogCase {
  const char* name;
  std::function<void(DeviceLink&)> call;
  std::vector<std::string> present;
  // Text that must not appear anywhere in the captured log, such as the password and remark values
  // themselves.
  std::vector<std::string> absent = {};
};

// Each present line is matched as a substring of the whole captured text. It must therefore carry
// its exact spacing, number precision and trailing newline as written. The payload dump uses
// lowercase hex, unlike to_hex.
const LogCase kLogCases[] = {
    {"main_volume", [](DeviceLink& l) { l.Main_Volume_Ctrl(20.0f, true); }, {"Main_Volume_Ctrl gain:(20.0) \n"}},
    {"eq_line_and_payload_dump",
     [](DeviceLink& l) { l.EQ_Ctrl(0, 0, 0, 0, 1000, 2.5f, -3.5f, 0, true); },
     {"EQ_Ctrl: gain(-3.50) ,freqValue(1000) ,qValue(2.500000) type(0) @ band(0) @channel(0) @scene(0)\n",
      "begain to write data to devices:\n", "00 00 00 00 03 e8 02 05 0e 05 \n"}},
    {"trim_one_line",
     [](DeviceLink& l) { l.Trim_Ctrl(0, 0, 2, 5, kTrims, true); },
     {"Trim_Ctrl: scene(0), ch 2~5: -3.00, -6.00, 0.00, -1.50, \n"}},
    {"delay_per_channel",
     [](DeviceLink& l) { l.Delay_Ctrl(1, 0, 0, 1, kDelays, true); },
     {"Delay_Ctrl: scene(1), channel(0), delay(0.021)\n", "Delay_Ctrl: scene(1), channel(1), delay(10.500)\n"}},
    {"link_pairs",
     [](DeviceLink& l) { l.CH_Link_Ctrl(0, 1, kPairs, true); },
     {"CH_Link_Ctrl scene(0), link(1), ch_count(2)\n", "from ch(0) to ch(1)\n", "from ch(2) to ch(3)\n"}},
    {"compressor2",
     [](DeviceLink& l) { l.Compressor_Ctrl2(0, 0, 4, 4, kComp2, true); },
     {"Compressor_Ctrl2: scene(0), channel(4), threshold(-20.5) -20 -5, attack(10), release(1500)\n"}},
    {"mix_mask",
     [](DeviceLink& l) { l.Mix_Ch_Ctrl(0, 0, 3, 3, kMask0And9, true); },
     {"Mix_Ch_Ctrl: scene(0), source(0), output_channel(3), input_ch(0x201)\n"}},
    {"cross_mix_cs47048",
     [](DeviceLink& l) { l.Cross_Source_Mix_Ctrl_CS47048(0, 4, 2, 1, 5, true); },
     {"Cross_Source_Mix_Ctrl_CS47048: scene(0x0), source(0x4), ch(0x2), vice_source(0x1), vice_ch(0x5)\n"}},
    {"power_off_time", [](DeviceLink& l) { l.Set_Power_Off_Time(1500, true); }, {"Set_Power_Off_Time = 1500ms\n"}},
    {"get_eq",
     [](DeviceLink& l) { l.Get_EQ(0, 1, 4, 7, 13); },
     {"Get_EQ: band(7) band_end(13) @channel(4) @source(1), scene(0)\n"}},
    {"irc_ctrl_sync_mode",
     [](DeviceLink& l) { l.IRC_Ctrl(1, 0x3FF, 2, true); },
     {"IRC_Ctrl: on(1), ircch=0x3ff, irc_eqmode = 2, syncMode(1)\n"}},
    {"mem_read",
     [](DeviceLink& l) { l.Get_MemData(0x12345678u); },
     {"Get_MemData: addr(0x12345678), data(0x00000000)\n", "addr 78, 56, 34, 12\n", "data 00, 00, 00, 00\n"}},
    {"scene_name", [](DeviceLink& l) { l.SetSceneName(2, "Club"); }, {"SetSceneName scene(2), len(4), (name)Club\n"}},
    {"password_lengths_only",
     [](DeviceLink& l) { l.SetPWD("s3cr3t", "hint"); },
     {"SetPWD len(6), remark len(4)\n"},
     {"s3cr3t", "hint"}},
};

class OperationLog : public ::testing::TestWithParam<LogCase> {};

// The capture is opened before the rig exists, so lines written while the link is built and opened
// are captured too. The rig lives in its own block so the link is destroyed before the text is
// read.
TEST_P(OperationLog, WritesItsLines) {
  const LogCase& c = GetParam();
  test::LogCapture capture;
  ASSERT_TRUE(capture.opened());
  {
    CatalogueRig<ManualClock> rig;
    c.call(*rig.link);
  }
  const std::string text = capture.text();
  // On failure, prints the missing line, a "--" separator and the whole captured log.
  for (const std::string& line : c.present) EXPECT_NE(text.find(line), std::string::npos) << line << "\n--\n" << text;
  // Reports only the secret, not the log that contains it.
  for (const std::string& secret : c.absent) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// Names each case after its row, e.g. Catalogue/OperationLog.WritesItsLines/password_lengths_only.
INSTANTIATE_TEST_SUITE_P(Catalogue, OperationLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rm
