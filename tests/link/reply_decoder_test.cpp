// Reply decoders: one row per reply, written by hand from the protocol, with the messages and link
// fields it must produce. Short, over-long and out-of-range replies are rows like any other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue_rig.h"
#include "link/messages.h"
#include "link/reply_decoder.h"
#include "link/update_records.h"
#include "support/decode_reply.h"
#include "support/log_capture.h"

namespace rm {
namespace {

using test::Bytes;
using test::hex;
using Messages = std::vector<PostedMessage>;

// Adds a decode helper to the shared decoder rig. The rows below rely on its decoder, poster and
// link members, and on its constructor taking a LinkConfig.
struct DecoderRig : test::DecoderRig {
  using test::DecoderRig::DecoderRig;

  // body = subcommand, op type, payload; payload_length < 0 means all of it. The body is copied into
  // a buffer of exactly its size, so a read past it is a read past the allocation.
  Messages decode(uint8_t cls, const Bytes& body, int payload_length = -1) {
    // Bytes 0 and 1 of the body are the subcommand and op type, so by default the payload is the
    // rest; for example, a 9-byte delay body gives n = 7. Every body must hold at least those two
    // bytes.
    const size_t n = payload_length < 0 ? body.size() - 2 : static_cast<size_t>(payload_length);
    std::vector<uint8_t> exact(body.begin(), body.end());
    exact.shrink_to_fit();
    // Only n payload bytes are announced to the decoder, even when the buffer holds more, so a row
    // can place bytes past the payload and check that they are ignored.
    test::decode_reply(decoder, cls, exact.data(), n);
    // Whatever the poster has collected is handed back, and each check treats it as the messages
    // of this one decode.
    return poster.take();
  }
};

// One table row: the reply class, its body as hex text, and a check that sees both the posted
// messages and the link, so rows can assert on link fields the decoder sets.
struct DecodeCase {
  const char* name;
  uint8_t cls;
  std::string body;
  std::function<void(const Messages&, LinkCore&)> check;
  // The default of -1 means the whole payload; a row sets a smaller value to cut the payload short
  // inside the buffer.
  int payload_length = -1;
  // Default-constructed config unless the row needs a different output count, trim format or noise
  // routing.
  LinkConfig config = {};
};

// Each of the three builders below changes a single field of an otherwise default LinkConfig, so a
// row varies only the setting it tests.
LinkConfig outputs(int32_t n) {
  LinkConfig c;
  c.output_channel_count = n;
  return c;
}
LinkConfig trim_format(int32_t f) {
  LinkConfig c;
  c.trim_format = f;
  return c;
}
LinkConfig noise_to_main() {
  LinkConfig c;
  c.noise_to_main = 1;
  return c;
}

// Each copy gets a leading space, so the result can be appended straight onto a header string that
// ends without one, e.g. "4C DD 00 00 19" + " 01 01 ...".
std::string repeat(const char* byte, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) (s += ' ') += byte;
  return s;
}

// Expects one message and returns its record of type T (fails the test when absent).
template <class T>
const T* only(const Messages& m, WindowSlot slot, uint32_t id, uint64_t wparam) {
  // EXPECT rather than ASSERT because gtest's ASSERT macros return from the function, and that
  // only compiles in a void function; a null return makes the caller's ASSERT_TRUE stop the row.
  EXPECT_EQ(m.size(), 1u);
  if (m.size() != 1) return nullptr;
  EXPECT_EQ(m[0].target, slot);
  EXPECT_EQ(m[0].id, id);
  EXPECT_EQ(m[0].wparam, wparam);
  // record<T>() yields null when the message carries a different record type, which the next check
  // reports.
  const T* r = m[0].record<T>();
  EXPECT_NE(r, nullptr);
  return r;
}

void expect_value(const Messages& m, WindowSlot slot, uint32_t id, uint64_t wparam, int64_t value) {
  // A void function, so ASSERT may stop here; without it, m[0] would be read from an empty vector.
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].target, slot);
  EXPECT_EQ(m[0].id, id);
  EXPECT_EQ(m[0].wparam, wparam);
  // Plain values travel as an int64_t alternative in lparam, unlike the record-carrying rows.
  EXPECT_TRUE(std::holds_alternative<int64_t>(m[0].lparam));
  EXPECT_EQ(m[0].value(), value);
}

// Used as the check of rows whose reply must post nothing; the link is not inspected.
void expect_nothing(const Messages& m, LinkCore&) { EXPECT_TRUE(m.empty()); }

const DecodeCase kCases[] = {
    // ---- CMD_DSP ----
    {"eq_bands_2_and_3_of_channel_1", CMD_DSP, "06 DD 05 00 01 02 03  03 E8 01 29 2E 05  00 64 00 32 12 00",
     [](const Messages& m, LinkCore&) {
       // The header names bands 2 through 3 of channel 1 in scene 5, so two 6-byte band entries
       // follow and two updates are posted in that order.
       ASSERT_EQ(m.size(), 2u);
       for (size_t i = 0; i < 2; ++i) {
         EXPECT_EQ(m[i].target, WindowSlot::Main);
         EXPECT_EQ(m[i].id, WM_READ_DSP_VALUE);
         EXPECT_EQ(m[i].wparam, 6u);
       }
       const auto* a = m[0].record<EqBandUpdate>();
       const auto* b = m[1].record<EqBandUpdate>();
       ASSERT_TRUE(a && b);
       EXPECT_EQ(a->scene, 5u);
       EXPECT_EQ(a->channel, 1u);
       EXPECT_EQ(a->band, 2u);
       EXPECT_EQ(a->freq, 1000);
       EXPECT_FLOAT_EQ(a->Q, 1.41f);
       EXPECT_FLOAT_EQ(a->gain, -3.5f);
       EXPECT_EQ(a->type, 1);
       EXPECT_EQ(b->channel, 1u);
       EXPECT_EQ(b->band, 3u);
       EXPECT_EQ(b->freq, 100);
       EXPECT_FLOAT_EQ(b->Q, 0.5f);
       EXPECT_FLOAT_EQ(b->gain, 0.0f);
       EXPECT_EQ(b->type, 0);
     }},
    {"eq_range_beyond_payload_decodes_whole_bands_only", CMD_DSP,
     "06 DD 00 00 01 00 07  03 E8 01 00 12 00  07 D0 02 00 12 00  0F A0 01",
     [](const Messages& m, LinkCore&) {
       // The header asks for bands 0 to 7, but the payload holds two whole 6-byte bands plus three
       // stray bytes, so only two updates come out; the second band starts 07 D0, which is 2000.
       ASSERT_EQ(m.size(), 2u);
       EXPECT_EQ(m[1].record<EqBandUpdate>()->freq, 2000);
     }},
    {"eq_shorter_than_header", CMD_DSP, "06 DD 00 00 01 02", expect_nothing},
    {"input_eq_band_whole_gain_byte", CMD_DSP, "23 DD 00 02 01 03 03  03 E8 01 04 18 05",
     [](const Messages& m, LinkCore&) {
       // wparam 35 is subcommand 0x23; the row checks the gain reads 6.5.
       const auto* r = only<EqBandUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 35);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->channel, 1u);
       EXPECT_EQ(r->band, 3u);
       EXPECT_FLOAT_EQ(r->Q, 1.04f);
       EXPECT_FLOAT_EQ(r->gain, 6.5f);
       EXPECT_EQ(r->type, 0);
     }},
    {"delay_entry_2_5_ms", CMD_DSP, "07 DD 00 00 02 02  02 01 F4",
     [](const Messages& m, LinkCore&) {
       // One delay entry after a 4-byte header whose range starts and ends at channel 2.
       const auto* r = only<DelayUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 7);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->channel, 2u);
       EXPECT_FLOAT_EQ(r->delay, 2.5f);
     }},
    // The second entry lies in the buffer but outside the payload length handed over.
    {"payload_length_bounds_the_entries", CMD_DSP, "07 DD 00 00 00 01  01 00 00  02 00 00",
     [](const Messages& m, LinkCore&) { EXPECT_EQ(m.size(), 1u); }, 7},
    {"over_long_reply_decodes_the_named_range", CMD_DSP, "07 DD 00 00 00 00  01 00 00  02 00 00",
     [](const Messages& m, LinkCore&) { EXPECT_EQ(m.size(), 1u); }},
    {"volume_sign_extended", CMD_DSP, "02 DD F6",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_DSP_VALUE, 2, -10); }},
    {"volume_ack_posts_nothing", CMD_DSP, "02 EE 0A", expect_nothing},
    {"other_op_type_ignored", CMD_DSP, "04 BB 01", expect_nothing},
    {"value_reply_without_payload", CMD_DSP, "04 DD", expect_nothing},
    {"unsupported_subcommand", CMD_DSP, "25 DD 00", expect_nothing},
    {"trim_format_0_signed", CMD_DSP, "08 DD 00 00 00 01 FD 00",
     [](const Messages& m, LinkCore&) {
       // Under the default trim format each channel takes one signed byte: FD gives -3 and 00
       // gives 0, over the range 0 to 1.
       ASSERT_EQ(m.size(), 2u);
       EXPECT_FLOAT_EQ(m[0].record<TrimUpdate>()->trim, -3.0f);
       EXPECT_FLOAT_EQ(m[1].record<TrimUpdate>()->trim, 0.0f);
     }},
    {"trim_format_1_two_bytes", CMD_DSP, "08 DD 00 00 00 00 01 32",
     [](const Messages& m, LinkCore&) {
       // The same subcommand under trim format 1 reads two bytes per channel, so this row passes
       // trim_format(1) as its config.
       const auto* r = only<TrimUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 8);
       ASSERT_TRUE(r);
       EXPECT_FLOAT_EQ(r->trim, -1.5f);
     },
     -1, trim_format(1)},
    {"mix_mask_two_bytes_with_10_outputs", CMD_DSP, "0B DD 00 02 03 03 02 01",
     [](const Messages& m, LinkCore&) {
       // With 10 outputs the mask needs two bytes, read high byte first: 02 01 gives 0x201.
       const auto* r = only<MixUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 11);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->source, 2u);
       EXPECT_EQ(r->channel, 3u);
       EXPECT_EQ(r->input_mask, 0x201u);
     },
     -1, outputs(10)},
    {"mix_mask_one_byte_with_8_outputs", CMD_DSP, "0B DD 00 02 03 04 01 05",
     [](const Messages& m, LinkCore&) {
       // With 8 outputs each channel takes one mask byte, so range 3 to 4 yields two updates
       // carrying masks 01 and 05.
       ASSERT_EQ(m.size(), 2u);
       EXPECT_EQ(m[0].record<MixUpdate>()->input_mask, 1u);
       EXPECT_EQ(m[1].record<MixUpdate>()->input_mask, 5u);
       EXPECT_EQ(m[1].record<MixUpdate>()->channel, 4u);
     },
     -1, outputs(8)},
    {"filter_entry", CMD_DSP, "05 DD 00 00 02 02  01 00 50 18 02 1F 40 0C",
     [](const Messages& m, LinkCore&) {
       // Frequencies are big-endian words, 00 50 = 80 and 1F 40 = 8000; the slopes 0x18 and 0x0C
       // are 24 and 12.
       const auto* r = only<FilterUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 5);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->channel, 2u);
       EXPECT_EQ(r->hp_type, 1u);
       EXPECT_EQ(r->hp_freq, 80u);
       EXPECT_EQ(r->hp_slope, 24u);
       EXPECT_EQ(r->lp_type, 2u);
       EXPECT_EQ(r->lp_freq, 8000u);
       EXPECT_EQ(r->lp_slope, 12u);
     }},
    {"link_takes_half_the_link_channels", CMD_DSP, "0E DD 00 01  01 00 01 00 00 07",
     [](const Messages& m, LinkCore&) {
       // The pairs array is zero beyond the entries taken from the payload; the trailing 07 does
       // not appear in it.
       const auto* r = only<LinkUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 14);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->link, 1u);
       const std::array<uint8_t, 8> pairs{1, 0, 1, 0, 0, 0, 0, 0};
       EXPECT_EQ(r->pairs, pairs);
     }},
    {"input_trim_block_indexed_by_channel", CMD_DSP, "20 DD 00 01 04 05 FD 03",
     [](const Messages& m, LinkCore&) {
       // Values are placed at their channel index in a fixed array, so channels 4 and 5 hold -3
       // and 3 and every other slot stays 0.
       const auto* r = only<InputChannelBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 32);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->first, 4u);
       EXPECT_EQ(r->last, 5u);
       for (size_t c = 0; c < r->values.size(); ++c) { EXPECT_EQ(r->values[c], c == 4 ? -3 : c == 5 ? 3 : 0) << c; }
     }},
    {"block_clipped_at_16_channels", CMD_DSP, "21 DD 00 01 0E 11 01 02 03 04",
     [](const Messages& m, LinkCore&) {
       // The range 14 to 17 runs past 16 channels, so only 01 and 02 land, in slots 14 and 15, and
       // 03 04 are dropped.
       const auto* r = only<InputChannelBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 33);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->values[14], 1);
       EXPECT_EQ(r->values[15], 2);
     }},
    {"input_mix_trim_indexed_from_first_output", CMD_DSP, "24 DD 00 02 01 03 04 FA 00",
     [](const Messages& m, LinkCore&) {
       // Unlike the channel blocks, these trims are indexed from the first output named, so FA
       // (-6) for output 3 lands in trims[0].
       const auto* r = only<InputMixTrimBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 36);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->input_channel, 1u);
       EXPECT_EQ(r->trims[0], -6);
       EXPECT_EQ(r->trims[3], 0);
     }},
    {"input_noise_to_noise_window", CMD_DSP, "27 DD 00 01 3C 05 64 00",
     [](const Messages& m, LinkCore&) {
       // Noise blocks go to the InputNoise window by default; the next row shows the noise_to_main
       // config sending them to Main.
       const auto* r = only<InputNoiseBlock>(m, WindowSlot::InputNoise, WM_READ_DSP_VALUE, 39);
       ASSERT_TRUE(r);
       EXPECT_FLOAT_EQ(r->noise[0], -39.5f);
       EXPECT_FLOAT_EQ(r->noise[1], 0.0f);
     }},
    {"input_noise_to_main_when_configured", CMD_DSP, "27 DD 00 00 3C 05",
     [](const Messages& m, LinkCore&) { only<InputNoiseBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 39); }, -1,
     noise_to_main()},
    {"qfact_block_by_channel", CMD_DSP, "37 DD 00 00 08 09 02 03",
     [](const Messages& m, LinkCore&) {
       // Modes are stored at their channel index: 02 and 03 for channels 8 and 9, slot 0
       // untouched.
       const auto* r = only<QFactBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 55);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->modes[8], 2);
       EXPECT_EQ(r->modes[9], 3);
       EXPECT_EQ(r->modes[0], 0);
     }},
    {"speaker_distance_block", CMD_DSP, "43 DD 00 00 01 01 00 96",
     [](const Messages& m, LinkCore&) {
       // The distance for channel 1 is the big-endian word 00 96, which is 150.
       const auto* r = only<SpkDistBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 67);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->distances[1], 150);
     }},
    {"output_distort_block", CMD_DSP, "41 DD 02 00 01 05 06",
     [](const Messages& m, LinkCore&) {
       // The first payload byte, 02, becomes the source, and reserved stays 0.
       const auto* r = only<OutputDistortBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 65);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->reserved, 0u);
       EXPECT_EQ(r->source, 2u);
       EXPECT_EQ(r->values[0], 5);
       EXPECT_EQ(r->values[1], 6);
     }},
    {"compressor_block_repeated_per_channel", CMD_DSP, "3E DD 01 00 02 03 01  3B 05 02 05 01 02 00 0A 00 C8",
     [](const Messages& m, LinkCore&) {
       // The reply carries one set of compressor settings for channels 2 to 3, and the decoder
       // posts one identical update per channel, told apart only by channel; attack 00 0A is 10
       // and release 00 C8 is 200.
       ASSERT_EQ(m.size(), 2u);
       for (size_t i = 0; i < 2; ++i) {
         const auto* r = m[i].record<CompressorUpdate>();
         ASSERT_TRUE(r);
         EXPECT_EQ(r->channel, 2u + i);
         EXPECT_EQ(r->bypass, 1u);
         EXPECT_FLOAT_EQ(r->threshold, -40.5f);
         EXPECT_FLOAT_EQ(r->ratio, 2.5f);
         EXPECT_FLOAT_EQ(r->soft_knee, 1.2f);
         EXPECT_EQ(r->attack, 10u);
         EXPECT_EQ(r->release, 200u);
       }
     }},
    {"compressor2_entry", CMD_DSP, "4A DD 00 00 03 03  EC FB 00 0A 01 05",
     [](const Messages& m, LinkCore&) {
       // The second compressor layout has no ratio field, so ratio stays at its zero default.
       const auto* r = only<CompressorUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 74);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->channel, 3u);
       EXPECT_FLOAT_EQ(r->threshold, -20.5f);
       EXPECT_EQ(r->attack, 10u);
       EXPECT_EQ(r->release, 1500u);
       EXPECT_FLOAT_EQ(r->ratio, 0.0f);
     }},
    {"bridge_count_clipped_to_20", CMD_DSP, std::string("4C DD 00 00 19") + repeat("01", 25),
     [](const Messages& m, LinkCore&) {
       // The count byte 0x19 asks for 25 values and is clipped to 20, the last of which is still
       // read.
       const auto* r = only<BridgeBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 76);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->count, 20);
       EXPECT_EQ(r->values[19], 1);
     }},
    {"bridge_count_beyond_payload", CMD_DSP, "4C DD 00 00 05 01 00",
     [](const Messages& m, LinkCore&) {
       // The count asks for 5 but the payload holds only 2 bytes after it, so count becomes 2.
       const auto* r = only<BridgeBlock>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 76);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->count, 2);
     }},
    {"memory_words_little_endian", CMD_DSP, "42 DD 78 56 34 12 DD CC BB AA",
     [](const Messages& m, LinkCore&) {
       // Memory replies go to the Memory window with their own message id; both words are
       // little-endian, 78 56 34 12 reading as 0x12345678.
       const auto* r = only<MemDataUpdate>(m, WindowSlot::Memory, WM_READ_MEM_DATA, 66);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->address, 0x12345678u);
       EXPECT_EQ(r->data, 0xAABBCCDDu);
     }},
    {"cross_mix_cs47048_channel_last", CMD_DSP, "4D DD 00 04 01 05 02",
     [](const Messages& m, LinkCore&) {
       // The channel is the last byte of this layout, after source, channel and gain of the second
       // path.
       const auto* r = only<CrossMixUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 77);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->ch, 2);
       EXPECT_EQ(r->vice_source, 1);
       EXPECT_EQ(r->vice_ch, 5);
       EXPECT_EQ(r->vice_gain, 0);
     }},
    {"mix_type2_outside_the_table", CMD_DSP, "83 DD 00 03 01",
     [](const Messages& m, LinkCore&) {
       // Subcommand 0x83 still decodes although it lies outside the table the other subcommands
       // share.
       const auto* r = only<MixTypeUpdate>(m, WindowSlot::Main, WM_READ_DSP_VALUE, 0x83);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->source, 3u);
       EXPECT_EQ(r->mix_type, 1u);
     }},
    {"remote_channel_word", CMD_DSP, "32 DD 01 02",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_DSP_VALUE, 50, 258); }},
    {"calibration_progress", CMD_DSP, "13 DD 03 09 00 32 00",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Calibration, WM_READ_IRC_VALUE, 3, 50); }},
    {"calibration_rta_update_takes_p1", CMD_DSP, "13 DD 07 09",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Calibration, WM_READ_IRC_VALUE, 7, 9); }},
    {"calibration_fail_reason", CMD_DSP, "13 DD 0B 00 00 00 01",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Calibration, WM_READ_IRC_VALUE, 11, 1); }},
    {"calibration_fail_reason_out_of_range", CMD_DSP, "13 DD 0B 00 00 00 07", expect_nothing},
    {"calibration_unknown_status", CMD_DSP, "13 DD 0D 00 00 05 00", expect_nothing},
    {"calibration_progress_missing", CMD_DSP, "13 DD 03 09", expect_nothing},
    {"calibration_distance", CMD_DSP, "14 DD 00 00 01 32",
     [](const Messages& m, LinkCore&) {
       // Calibration replies go to the Calibration window under WM_READ_IRC_VALUE, with the
       // subcommand as wparam.
       const auto* r = only<IrcChannelValue>(m, WindowSlot::Calibration, WM_READ_IRC_VALUE, 20);
       ASSERT_TRUE(r);
       EXPECT_FLOAT_EQ(r->real, 1.5f);
     }},
    {"calibration_eq_band", CMD_DSP, "16 DD 02 00 00  03 E8 01 32 0F 05",
     [](const Messages& m, LinkCore&) {
       // The first payload byte after the subcommand and op type, 02, is the channel; the band
       // entry has the same 6-byte shape as the DSP EQ bands.
       const auto* r = only<IrcEqBand>(m, WindowSlot::Calibration, WM_READ_IRC_VALUE, 22);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->channel, 2u);
       EXPECT_EQ(r->freq, 1000u);
       EXPECT_FLOAT_EQ(r->Q, 1.5f);
       EXPECT_FLOAT_EQ(r->gain, -2.5f);
     }},
    {"calibration_spectrum_signed_gain", CMD_DSP, "1A DD 01 04 04  03 E8 32 FD F6",
     [](const Messages& m, LinkCore&) {
       // The gain's sign survives: the row expects -3.1 from the FD F6 bytes.
       const auto* r = only<IrcSpectrumBand>(m, WindowSlot::Calibration, WM_READ_IRC_VALUE, 26);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->band, 4u);
       EXPECT_FLOAT_EQ(r->freq, 1000.5f);
       EXPECT_FLOAT_EQ(r->gain, -3.1f);
     }},
    // ---- CMD_MCU ----
    {"handshake_sets_model", CMD_MCU, "08 DD 00 5E 01 1C",
     [](const Messages& m, LinkCore& link) {
       // Handshake bytes 5E, 01, 1C give model 94 and versions 1 and 28, and the decoder also
       // stores the model and sets link_ok on the link.
       const auto* r = only<McuInfo>(m, WindowSlot::Main, WM_READ_MCU_VALUE, 8);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->model, 94u);
       EXPECT_EQ(r->master_version, 1u);
       EXPECT_EQ(r->slave_version, 28u);
       EXPECT_EQ(link.model.load(), 94);
       EXPECT_EQ(link.link_ok.load(), 1);
     }},
    {"handshake_abnormal", CMD_MCU, "08 DD F0 5E 01 1C",
     [](const Messages& m, LinkCore& link) {
       // A nonzero first byte (F0) turns the handshake into an abnormal-status notice, leaving
       // model at -1 and link_ok at 0.
       expect_value(m, WindowSlot::Main, WM_DEVICE_STATUS_ABNORMAL, 0, 0);
       EXPECT_EQ(link.model.load(), -1);
       EXPECT_EQ(link.link_ok.load(), 0);
     }},
    {"flash_version", CMD_MCU, "0B DD 01 02 03 04",
     [](const Messages& m, LinkCore&) {
       // Flash version replies fill only flash_version, so model stays 0 in the same McuInfo
       // record.
       const auto* r = only<McuInfo>(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x0B);
       ASSERT_TRUE(r);
       const std::array<uint32_t, 4> version{1, 2, 3, 4};
       EXPECT_EQ(r->flash_version, version);
       EXPECT_EQ(r->model, 0u);
     }},
    {"bootloader_version_sets_link_field", CMD_MCU, "0C DD 07",
     [](const Messages& m, LinkCore& link) {
       // This reply posts nothing and only updates the link's bootloader_version.
       EXPECT_TRUE(m.empty());
       EXPECT_EQ(link.bootloader_version.load(), 7);
     }},
    {"password_and_remark", CMD_MCU, "0D DD 03 61 62 63 02 78 79",
     [](const Messages& m, LinkCore&) {
       // Length 3 then "abc", remark length 2 then "xy".
       const auto* r = only<password>(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x0D);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->len, 3u);
       EXPECT_EQ(std::string(r->pwd.begin(), r->pwd.begin() + 3), "abc");
       EXPECT_EQ(r->remark_len, 2u);
       EXPECT_EQ(std::string(r->remark.begin(), r->remark.begin() + 2), "xy");
     }},
    {"password_clipped_remark_found_after_sent_length", CMD_MCU,
     std::string("0D DD 0F") + repeat("31", 15) + " 02 78 79",
     [](const Messages& m, LinkCore&) {
       // The sent length 15 is cut to 12 stored bytes, yet the remark is still found after all 15
       // sent bytes, not after 12.
       const auto* r = only<password>(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x0D);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->len, 12u);
       EXPECT_EQ(r->remark_len, 2u);
       EXPECT_EQ(r->remark[0], 'x');
     }},
    {"device_info_clipped_to_16", CMD_MCU, std::string("41 DD 14") + repeat("AB", 20),
     [](const Messages& m, LinkCore&) {
       // A length byte of 0x14 (20) is clipped to 16, and the 16th byte is still copied.
       const auto* r = only<DeviceInfoBlock>(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x41);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->length, 16);
       EXPECT_EQ(r->bytes[15], 0xAB);
     }},
    {"power_off_delay", CMD_MCU, "91 DD 05 DC",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x91, 1500); }},
    {"acc_delay_signed", CMD_MCU, "92 DD FE",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x92, -2); }},
    {"ping_clears_link_ok", CMD_MCU, "93 DD",
     [](const Messages& m, LinkCore& link) {
       // A ping posts 0 and clears link_ok, so the link must see a fresh handshake before it
       // counts as up again.
       expect_value(m, WindowSlot::Main, WM_READ_MCU_VALUE, 0x93, 0);
       EXPECT_EQ(link.link_ok.load(), 0);
     }},
    {"mcu_start_up_notice", CMD_MCU, "60 DD", expect_nothing},
    {"mcu_unknown", CMD_MCU, "77 DD 01", expect_nothing},
    // ---- CMD_FLASH ----
    {"scene_saved", CMD_FLASH, "08 EE 0A 03",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Scene, WM_READ_SCENE_VALUE, 3, 0); }},
    {"scene_save_not_ready", CMD_FLASH, "08 EE 60 03", expect_nothing},
    {"scene_deleted", CMD_FLASH, "0A EE 0A 04",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Scene, WM_SCENE_DELETED, 4, 0); }},
    {"erased_scene_name_is_empty", CMD_FLASH, std::string("0B DD 03") + repeat("FF", 16),
     [](const Messages& m, LinkCore&) {
       // The index byte 03 is stored as 2, and a name of all FF bytes, erased flash, is posted as
       // all zeros.
       const auto* r = only<scene_name>(m, WindowSlot::Main, WM_READ_SCENE_VALUE, 11);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->index, 2);
       EXPECT_EQ(r->name, (std::array<uint8_t, 16>{}));
     }},
    {"scene_name_with_one_even_byte_kept", CMD_FLASH, std::string("0B DD 01") + repeat("FF", 15) + " FE",
     [](const Messages& m, LinkCore&) {
       // A single non-FF byte keeps the whole name as sent, FF bytes included; index byte 01
       // becomes 0.
       const auto* r = only<scene_name>(m, WindowSlot::Main, WM_READ_SCENE_VALUE, 11);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->index, 0);
       EXPECT_EQ(r->name[0], 0xFF);
       EXPECT_EQ(r->name[15], 0xFE);
     }},
    {"scene_name_short", CMD_FLASH, "0B DD 01 41 42", expect_nothing},
    {"current_scene", CMD_FLASH, "0E DD 04",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Scene, WM_READ_SCENE_ID, 14, 4); }},
    {"valid_scenes_mask", CMD_FLASH, "0F DD 01 03",
     [](const Messages& m, LinkCore&) {
       // The two mask bytes read high byte first: 01 03 gives 0x103.
       const auto* r = only<SceneValidUpdate>(m, WindowSlot::Main, WM_READ_SCENE_VALUE, 15);
       ASSERT_TRUE(r);
       EXPECT_EQ(r->valid_mask, 0x103u);
     }},
    // ---- CMD_KTV ----
    {"ktv_echo_delay_word", CMD_KTV, "05 DD 01 2C",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_KTV_VALUE, 5, 300); }},
    {"ktv_echo_delay_short", CMD_KTV, "05 DD 01", expect_nothing},
    {"ktv_bass_signed", CMD_KTV, "09 DD FD",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_KTV_VALUE, 9, -3); }},
    {"ktv_mic_volume", CMD_KTV, "01 DD 0C 00 00",
     [](const Messages& m, LinkCore&) { expect_value(m, WindowSlot::Main, WM_READ_KTV_VALUE, 1, 12); }},
    {"ktv_unknown", CMD_KTV, "0B DD 00", expect_nothing},
};

// Runs every row of kCases as its own named test.
class ReplyDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Each row builds a fresh rig from its own config, so link fields set by one row never reach the
// next.
TEST_P(ReplyDecoding, PostsWhatTheReplyCarries) {
  const DecodeCase& c = GetParam();
  DecoderRig rig(c.config);
  const Messages m = rig.decode(c.cls, hex(c.body), c.payload_length);
  c.check(m, rig.link);
}

// gtest test names may hold only letters, digits and underscores and must be unique, which is why
// every row name is written that way.
INSTANTIATE_TEST_SUITE_P(Decoders, ReplyDecoding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Firmware acknowledgements go to the upgrade hook ------------------------------------------

TEST(UpgradeAcknowledgements, ReachTheHookWithTheirPayload) {
  // Acknowledgements with op type EE sent to the MCU and flash classes go to upgrade_ack instead
  // of being posted.
  DecoderRig rig;
  std::vector<std::string> seen;
  // Each call is recorded as class/sub/op/length/first byte; payload[0] is read only when n is
  // nonzero.
  rig.decoder.upgrade_ack = [&](uint8_t cls, uint8_t sub, uint8_t op, const uint8_t* payload, size_t n) {
    seen.push_back(std::to_string(cls) + "/" + std::to_string(sub) + "/" + std::to_string(op) + "/" +
                   std::to_string(n) + "/" + std::to_string(n ? payload[0] : 0));
  };
  // The expected strings show CMD_MCU as 3 and CMD_FLASH as 2, with op EE printed as 238 and
  // status bytes 0A and 60 as 10 and 96.
  EXPECT_TRUE(rig.decode(CMD_MCU, hex("02 EE 0A")).empty());
  EXPECT_TRUE(rig.decode(CMD_MCU, hex("A3 EE 60")).empty());
  EXPECT_TRUE(rig.decode(CMD_FLASH, hex("05 EE 0A")).empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"3/2/238/1/10", "3/163/238/1/96", "2/5/238/1/10"}));
}

// ---- Log lines -----------------------------------------------------------------------------------

struct LogCase {
  // Each entry in lines is searched for as a substring of the whole log, so order and any other
  // lines in it are not checked.
  const char* name;
  uint8_t cls;
  const char* body;
  std::vector<std::string> lines;
};

// Subcommands without a name log their number in decimal, as 0x4E appears as 78.
const LogCase kLogCases[] = {
    {"dsp_named", CMD_DSP, "02 DD F6", {"dsp_ack_process 1, cmd(0x00000002), OP(dd), DSP_VOLUME\n"}},
    {"dsp_unnamed_78", CMD_DSP, "4E DD 01", {"dsp_ack_process 1, cmd(0x0000004e), OP(dd), 78\n"}},
    {"dsp_mix_type2", CMD_DSP, "83 DD 00 00 01", {"OP(dd), DSP_MIX_TYPE2\n"}},
    {"dsp_unsupported", CMD_DSP, "25 DD 00", {"DSP_INPUT_MIX_CH_PHASE\n", "!!! NOT SUPPORT MSG\n"}},
    {"dsp_volume_ack", CMD_DSP, "02 EE 0A", {"DSP_VOLUME OP_ACK\n"}},
    {"source_config",
     CMD_DSP,
     "00 DD 02 51 53",
     {"DSP_SOURCE_CONFIG update total source=2 -->\n", "source0 = 81\n", "source1 = 83\n"}},
    {"calibration_fail", CMD_DSP, "13 DD 0B 00 00 00 02", {"IRC_RET_TEST_FAIL->IRC_FAIL_NO_SPEAKER\n"}},
    {"handshake",
     CMD_MCU,
     "08 DD 00 5E 01 1C",
     {"MCU_HANDSHAKE\n", "model = 94, master verion = 1, slave verion = 28\n"}},
    {"flash_version", CMD_MCU, "0B DD 01 02 03 04", {"flashver = 01020304\n"}},
    {"ping", CMD_MCU, "93 DD", {"\nMCU_PING\n", "\n post WM_READ_MCU_VALUE + MCU_PING\n"}},
    {"mcu_unknown", CMD_MCU, "77 DD", {"!!! NOT SUPPORT MSG\n"}},
    {"scene_id", CMD_FLASH, "0E DD 04", {"FLASH_SCENE_ID current scene id = 4\n"}},
    {"scene_valid", CMD_FLASH, "0F DD 00 05", {"FLASH_SCENE_VALID valid scene = 5\n"}},
    {"ktv_echo_delay", CMD_KTV, "05 DD 01 2C", {"KTV ECHO_DELAY OP=0xdd, scene=1, src = 44, delay=0\n"}},
    {"ktv_bass", CMD_KTV, "09 DD FD", {"KTV_BASS_GAIN  low freq gain=-3\n"}},
};

class DecoderLog : public ::testing::TestWithParam<LogCase> {};

// The capture must be open before the rig exists so that every line the decode writes is caught.
TEST_P(DecoderLog, WritesItsLines) {
  const LogCase& c = GetParam();
  test::LogCapture capture;
  ASSERT_TRUE(capture.opened());
  DecoderRig rig;
  rig.decode(c.cls, hex(c.body));
  const std::string text = capture.text();
  for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n--\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The password reply may log its two lengths but no password or remark content.
TEST(DecoderLog, PasswordReplyLogsLengthsOnly) {
  test::LogCapture capture;
  ASSERT_TRUE(capture.opened());
  DecoderRig rig;
  rig.decode(CMD_MCU, hex("0D DD 06 73 33 63 72 33 74 04 68 69 6E 74"));
  const std::string text = capture.text();
  EXPECT_NE(text.find("password->len(6)"), std::string::npos) << text;
  EXPECT_NE(text.find("password->remark_len(4)"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
  // 73 is the hex form of the password's first byte, s; the whole log must not contain it.
  EXPECT_EQ(text.find("73"), std::string::npos) << text;
  EXPECT_EQ(text.find("hint"), std::string::npos) << text;
}

// ---- Decoders registered by DeviceLink receive framed replies -----------------------------------

TEST(DeviceLinkDecoders, FramedHandshakeReplyReachesTheMcuDecoder) {
  // Unlike the rows above, this test goes through the whole link: transport, framing and checksum,
  // then the decoder the link registered for the MCU class.
  test::CatalogueRig<ManualClock> rig;
  // AA 55, length 7, class 3, sub 08, op DD, payload 00 5E 01 1C, checksum.
  const Bytes frame = hex("AA 55 07 03 08 DD 00 5E 01 1C");
  Bytes report = frame;
  unsigned sum = 0;
  // The checksum covers every byte from the length byte on; here the sum is 362, 0x16A, so the
  // appended byte is 0x100 - 0x6A = 0x96.
  for (size_t i = 2; i < frame.size(); ++i) sum += frame[i];
  report.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
  rig.transport.push_input(report);
  // The frame fits in one report, so a single ReadReply reaches the handshake decoder, which sets
  // model 94 and link_ok on the link.
  EXPECT_TRUE(rig.link->ReadReply(READ_TIMEOUT_DEFAULT));
  EXPECT_EQ(rig.link->model.load(), 94);
  EXPECT_EQ(rig.link->link_ok.load(), 1);
  const auto m = rig.poster.take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].id, WM_READ_MCU_VALUE);
}

}  // namespace
}  // namespace rm
