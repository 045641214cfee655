/*
 * Turns CMD_DSP reply payloads into plain values or heap records and hands them to the poster for
 * a window slot. Each decoder reads fixed offsets through the ReplyReader. Range decoders pass a
 * start offset, the header's first and last numbers and an entry width to for_each_entry, which
 * calls back with each channel or band number and its byte offset. Fixed-point fields are first
 * built as whole integer step counts and then converted once by from_steps. Most results go to the
 * Main slot; calibration goes to Calibration, memory reads go to Memory, and noise goes to
 * whichever slot the config picks.
 */
#include "link/dsp_reply_decoders.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/log.h"
#include "link/messages.h"
#include "link/payload_layouts.h"
#include "link/reply_reader.h"
#include "link/update_records.h"

namespace rm::dsp_reply {

namespace {

// A value from a count of steps: steps / per_unit, in double, rounded once to float.
float from_steps(int64_t steps, int per_unit) {
  // For example, 3 * 1000 + 250 = 3250 steps at 1000 per unit gives 3.25, computed in double and
  // then narrowed to float.
  return static_cast<float>(static_cast<double>(steps) / static_cast<double>(per_unit));
}

// Records are value-initialised, so every field not filled by a reply is zero.
template <class T>
std::unique_ptr<T> make_record() {
  return std::make_unique<T>();
}

// Sends a bare integer to the Main slot, tagged with the reply's subcommand so the receiver can
// tell which setting it is.
void post_value(const ReplyContext& c, int64_t v) {
  c.poster.post_value(WindowSlot::Main, WM_READ_DSP_VALUE, c.subcmd, v);
}
void post(const ReplyContext& c, std::unique_ptr<Record> record) {
  c.poster.post_record(WindowSlot::Main, WM_READ_DSP_VALUE, c.subcmd, std::move(record));
}
// Calibration records use a separate slot and message, so the main window never sees them.
void post_irc(const ReplyContext& c, std::unique_ptr<Record> record) {
  c.poster.post_record(WindowSlot::Calibration, WM_READ_IRC_VALUE, c.subcmd, std::move(record));
}

// An EQ band entry at offset: frequency, Q whole, Q hundredths, gain byte, gain tenths. Values are
// formed in double from whole steps and rounded once to float, so a tenth comes back as the float
// nearest to it (the value an exact encoder sends the same bytes for).
struct BandFields {
  int32_t freq;
  float q;
  uint8_t gain_byte;
  uint8_t gain_tenths;
};
// The frequency is one 16-bit field. Q is whole times 100 plus hundredths, so bytes 1 and 41 give
// 141 steps, which is 1.41.
BandFields band_at(const ReplyReader& p, size_t offset) {
  return {p.u16(offset), from_steps(p.u8(offset + 2) * 100 + p.u8(offset + 3), 100), p.u8(offset + 4),
          p.u8(offset + 5)};
}
// Band gain: (whole byte + tenths digit / 10) - 18.
float band_gain(int whole, uint8_t tenths) { return from_steps((whole - 18) * 10 + tenths, 10); }

// Output bands carry the band type in the gain byte's top three bits; input bands have no type.
void eq_bands(const ReplyContext& c, const ReplyReader& p, bool typed) {
  // Byte 0 is the scene and byte 2 the channel. Bytes 3 and 4 give the first and last band, and
  // the 6-byte band entries start at offset 5.
  p.for_each_entry(5, p.u8(3), p.u8(4), 6, [&](unsigned band, size_t at) {
    const BandFields f = band_at(p, at);
    auto r = make_record<EqBandUpdate>();
    r->scene = p.u8(0);
    r->channel = p.u8(2);
    r->band = band;
    r->freq = f.freq;
    r->Q = f.q;
    if (typed) {
      // For example, gain byte 0x4C gives type 2 (top bits 010) and whole gain 12; with tenths 5
      // that is (12 - 18) * 10 + 5 = -55 steps, which is -5.5.
      r->gain = band_gain(f.gain_byte & 0x1F, f.gain_tenths);
      r->type = f.gain_byte >> 5;
    } else {
      // Without a type, all eight bits count as whole gain.
      r->gain = band_gain(f.gain_byte, f.gain_tenths);
    }
    post(c, std::move(r));
  });
}

// A calibration reading per channel: entries of width bytes after first and last; fill writes it.
template <class Fill>
void irc_channels(const ReplyContext& c, const ReplyReader& p, size_t width, Fill&& fill) {
  // Byte 0 is the first channel, byte 1 the last, and entries start at offset 2. Only fill differs
  // between the calibration readings.
  p.for_each_entry(2, p.u8(0), p.u8(1), width, [&](unsigned ch, size_t at) {
    auto r = make_record<IrcChannelValue>();
    r->channel = ch;
    fill(*r, at);
    post_irc(c, std::move(r));
  });
}

// Clip flags of channels first ... last after the source byte.
std::array<uint8_t, BLOCK_CHANNELS> distort_values(const ReplyReader& p) {
  // The array starts zeroed, so channels outside first ... last read 0. Each value is stored at
  // its channel number, not at its distance from first.
  std::array<uint8_t, BLOCK_CHANNELS> values{};
  p.for_each_entry(3, p.u8(1), p.u8(2), 1, [&](unsigned ch, size_t at) {
    if (ch < BLOCK_CHANNELS) values[ch] = p.u8(at);
  });
  return values;
}

// Indexed by the status byte. The three constants below must stay equal to the positions of their
// names here (7, 8 and 11).
constexpr std::array<const char*, 13> IRC_STATUS_NAMES = {
    "IRC_RET_START_TEST",     "IRC_RET_SPK_STATUS_TEST",  "IRC_RET_LEVEL_TEST",       "IRC_RET_DELAY_TEST",
    "IRC_RET_TRIM_TEST",      "IRC_RET_EQ_TEST",          "IRC_RET_SPEAKER_RTA_TEST", "IRC_RET_SPEAKER_RTA_UPDATE",
    "IRC_RET_EQ_DATA_UPDATE", "IRC_RET_TEST_DATA_UPDATE", "IRC_RET_TEST_DONE",        "IRC_RET_TEST_FAIL",
    "IRC_RET_TEST_EXIT",
};
constexpr std::array<const char*, 6> IRC_FAIL_NAMES = {
    "IRC_FAIL_NO_VAR", "IRC_FAIL_NO_MIC", "IRC_FAIL_NO_SPEAKER", "IRC_FAIL_DELAY", "IRC_FAIL_TRIM", "IRC_FAIL_EQ",
};
constexpr uint8_t IRC_RET_SPEAKER_RTA_UPDATE = 7;
constexpr uint8_t IRC_RET_EQ_DATA_UPDATE = 8;
constexpr uint8_t IRC_RET_TEST_FAIL = 11;

}  // namespace

void source_config(const ReplyContext&, const ReplyReader& p) {
  // Nothing is posted. The loop stops at the stated count or at the end of the payload, whichever
  // comes first.
  const uint8_t n = p.u8(0);
  logf("DSP_SOURCE_CONFIG update total source=%d -->\n", n);
  for (unsigned i = 0; i < n && p.has(1 + i, 1); ++i) logf("source%d = %d\n", i, p.u8(1 + i));
}

void value(const ReplyContext& c, const ReplyReader& p) { post_value(c, p.u8(0)); }
void signed_value(const ReplyContext& c, const ReplyReader& p) { post_value(c, p.s8(0)); }
// The first byte is the high one: bytes 0x01 and 0x2C give 300.
void word_value(const ReplyContext& c, const ReplyReader& p) { post_value(c, p.u8(0) * 256 + p.u8(1)); }

void filter(const ReplyContext& c, const ReplyReader& p) {
  // Each 8-byte entry holds the high-pass type, frequency and slope, then the same three fields
  // for the low-pass.
  p.for_each_entry(4, p.u8(2), p.u8(3), 8, [&](unsigned ch, size_t at) {
    auto r = make_record<FilterUpdate>();
    r->scene = p.u8(0);
    r->channel = ch;
    r->hp_type = p.u8(at);
    r->hp_freq = p.u16(at + 1);
    r->hp_slope = p.u8(at + 3);
    r->lp_type = p.u8(at + 4);
    r->lp_freq = p.u16(at + 5);
    r->lp_slope = p.u8(at + 7);
    post(c, std::move(r));
  });
}

void eq_band(const ReplyContext& c, const ReplyReader& p) { eq_bands(c, p, true); }
void input_eq(const ReplyContext& c, const ReplyReader& p) { eq_bands(c, p, false); }

void delay(const ReplyContext& c, const ReplyReader& p) {
  p.for_each_entry(4, p.u8(2), p.u8(3), 3, [&](unsigned ch, size_t at) {
    auto r = make_record<DelayUpdate>();
    r->scene = p.u8(0);
    r->channel = ch;
    // A whole-milliunit byte followed by a 16-bit thousandths field: 3 and 250 give 3.25.
    r->delay = from_steps(p.u8(at) * 1000 + p.u16(at + 1), 1000);
    post(c, std::move(r));
  });
}

void trim(const ReplyContext& c, const ReplyReader& p) {
  // The entry width depends on the device config. Two-byte trims are stored as magnitudes and
  // negated here (bytes 6 and 50 give -6.5); one-byte trims are read as signed.
  const bool two_bytes = entry_width(Entry::Trim, c.config) == 2;
  p.for_each_entry(4, p.u8(2), p.u8(3), two_bytes ? 2 : 1, [&](unsigned ch, size_t at) {
    auto r = make_record<TrimUpdate>();
    r->scene = p.u8(0);
    r->channel = ch;
    r->trim = two_bytes ? -from_steps(p.u8(at) * 100 + p.u8(at + 1), 100) : static_cast<float>(p.s8(at));
    post(c, std::move(r));
  });
}

void channel_value(const ReplyContext& c, const ReplyReader& p) {
  p.for_each_entry(4, p.u8(2), p.u8(3), 1, [&](unsigned ch, size_t at) {
    auto r = make_record<ChannelValueUpdate>();
    r->scene = p.u8(0);
    r->channel = ch;
    r->value = p.u8(at);
    post(c, std::move(r));
  });
}

void mix(const ReplyContext& c, const ReplyReader& p) {
  // The input mask is one byte or a 16-bit field, depending on the width the config gives for
  // masks.
  const bool wide = entry_width(Entry::Mask, c.config) == 2;
  p.for_each_entry(4, p.u8(2), p.u8(3), wide ? 2 : 1, [&](unsigned ch, size_t at) {
    auto r = make_record<MixUpdate>();
    r->scene = p.u8(0);
    r->source = p.u8(1);
    r->channel = ch;
    r->input_mask = wide ? p.u16(at) : p.u8(at);
    post(c, std::move(r));
  });
}

void link(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<LinkUpdate>();
  r->scene = p.u8(0);
  r->link = p.u8(1);
  // One byte per channel pair, at most the record's array size. For example, 12 link channels give
  // 6 bytes from offset 2. A short payload stops early, and the remaining pairs stay zero.
  const int32_t pairs = std::clamp<int32_t>(c.config.link_channel_count / 2, 0, static_cast<int32_t>(r->pairs.size()));
  for (int32_t i = 0; i < pairs && p.has(2 + i, 1); ++i) r->pairs[i] = p.u8(2 + i);
  post(c, std::move(r));
}

void lock(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<LockUpdate>();
  r->scene = p.u8(0);
  r->lock = p.u8(1);
  post(c, std::move(r));
}

// Each status needs its own bytes, so the row's header is empty and the lengths are checked here.
void calibration_status(const ReplyContext& c, const ReplyReader& p) {
  // Statuses past the name table, or payloads too short for the byte a status needs, are dropped
  // without a log or a post.
  if (!p.has(0, 1)) return;
  const uint8_t status = p.u8(0);
  if (status >= IRC_STATUS_NAMES.size()) return;
  int64_t v = 0;
  if (status == IRC_RET_TEST_FAIL) {
    if (!p.has(4, 1)) return;
    const uint8_t reason = p.u8(4);
    if (reason >= IRC_FAIL_NAMES.size()) return;
    logf("IRC_RET_TEST_FAIL->%s\n", IRC_FAIL_NAMES[reason]);
    v = reason;
  } else if (status == IRC_RET_SPEAKER_RTA_UPDATE || status == IRC_RET_EQ_DATA_UPDATE) {
    if (!p.has(1, 1)) return;
    logf("%s\n", IRC_STATUS_NAMES[status]);
    v = p.u8(1);
  } else {
    if (!p.has(3, 1)) return;
    logf("%s\n", IRC_STATUS_NAMES[status]);
    v = p.u8(3);
  }
  // The status itself serves as the message identifier here, in place of c.subcmd. A failure posts
  // its reason code, and the two update statuses post byte 1.
  c.poster.post_value(WindowSlot::Calibration, WM_READ_IRC_VALUE, status, v);
}

void irc_distance(const ReplyContext& c, const ReplyReader& p) {
  // Whole units plus hundredths: bytes 3 and 25 give 3.25.
  irc_channels(c, p, 2,
               [&](IrcChannelValue& r, size_t at) { r.real = from_steps(p.u8(at) * 100 + p.u8(at + 1), 100); });
}
void irc_trim(const ReplyContext& c, const ReplyReader& p) {
  irc_channels(c, p, 1, [&](IrcChannelValue& r, size_t at) { r.real = static_cast<float>(p.u8(at)); });
}
void irc_small(const ReplyContext& c, const ReplyReader& p) {
  irc_channels(c, p, 1, [&](IrcChannelValue& r, size_t at) { r.small = p.u8(at); });
}
void irc_whole(const ReplyContext& c, const ReplyReader& p) {
  irc_channels(c, p, 1, [&](IrcChannelValue& r, size_t at) { r.whole = p.u8(at); });
}

void irc_eq(const ReplyContext& c, const ReplyReader& p) {
  // Byte 0 is the channel and bytes 1 and 2 the first and last band. Entries use the EQ band
  // layout, with the whole gain byte taken as gain and no type bits split off.
  p.for_each_entry(3, p.u8(1), p.u8(2), 6, [&](unsigned band, size_t at) {
    const BandFields f = band_at(p, at);
    auto r = make_record<IrcEqBand>();
    r->channel = p.u8(0);
    r->band = band;
    r->freq = static_cast<uint32_t>(f.freq);
    r->Q = f.q;
    r->gain = band_gain(f.gain_byte, f.gain_tenths);
    post_irc(c, std::move(r));
  });
}

void irc_spectrum(const ReplyContext& c, const ReplyReader& p) {
  p.for_each_entry(3, p.u8(1), p.u8(2), 5, [&](unsigned band, size_t at) {
    auto r = make_record<IrcSpectrumBand>();
    r->channel = p.u8(0);
    r->band = band;
    // A 16-bit whole frequency plus a hundredths byte. Gain is two signed bytes, so -3 and -50
    // give -350 steps, which is -3.5.
    r->freq = from_steps(p.u16(at) * 100 + p.u8(at + 2), 100);
    r->gain = from_steps(p.s8(at + 3) * 100 + p.s8(at + 4), 100);
    post_irc(c, std::move(r));
  });
}

void input_block(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<InputChannelBlock>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->first = p.u8(2);
  r->last = p.u8(3);
  p.for_each_entry(4, r->first, r->last, 1, [&](unsigned ch, size_t at) {
    // Indexed by channel number. Channels at or above BLOCK_CHANNELS are skipped but still advance
    // through the payload.
    if (ch < BLOCK_CHANNELS) r->values[ch] = p.s8(at);
  });
  post(c, std::move(r));
}

void input_mix_trim(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<InputMixTrimBlock>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->input_channel = p.u8(2);
  r->first_output = p.u8(3);
  r->last_output = p.u8(4);
  p.for_each_entry(5, r->first_output, r->last_output, 1, [&](unsigned ch, size_t at) {
    // Indexed from first_output, so first 4 and ch 6 give slot 2. Because k is unsigned, a channel
    // below first_output wraps to a large value and fails the bound.
    const unsigned k = ch - r->first_output;
    if (k < BLOCK_CHANNELS) r->trims[k] = p.s8(at);
  });
  post(c, std::move(r));
}

void input_noise(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<InputNoiseBlock>();
  r->first = p.u8(0);
  r->last = p.u8(1);
  p.for_each_entry(2, r->first, r->last, 2, [&](unsigned ch, size_t at) {
    // The whole byte is offset by 100, so bytes 70 and 5 give (70 - 100) * 10 + 5 = -295 steps,
    // which is -29.5.
    if (ch < BLOCK_CHANNELS) { r->noise[ch] = from_steps((p.u8(at) - 100) * 10 + p.u8(at + 1), 10); }
  });
  // With noise_to_main set, noise blocks go to the main window; otherwise they go to their own
  // slot.
  const WindowSlot target = c.config.noise_to_main != 0 ? WindowSlot::Main : WindowSlot::InputNoise;
  c.poster.post_record(target, WM_READ_DSP_VALUE, c.subcmd, std::move(r));
}

void spk_config(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<SpkConfigUpdate>();
  r->spk_cfg = p.u8(0);
  post(c, std::move(r));
}

void mix_type(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<MixTypeUpdate>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->mix_type = p.u8(2);
  post(c, std::move(r));
}

void q_fact(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<QFactBlock>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->first = p.u8(2);
  r->last = p.u8(3);
  p.for_each_entry(4, r->first, r->last, 1, [&](unsigned ch, size_t at) {
    if (ch < BLOCK_CHANNELS) r->modes[ch] = p.u8(at);
  });
  post(c, std::move(r));
}

void spk_dist(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<SpkDistBlock>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->first = p.u8(2);
  r->last = p.u8(3);
  p.for_each_entry(4, r->first, r->last, 2, [&](unsigned ch, size_t at) {
    if (ch < BLOCK_CHANNELS) r->distances[ch] = p.u16(at);
  });
  post(c, std::move(r));
}

void compressor(const ReplyContext& c, const ReplyReader& p) {
  // One settings block after the bypass byte, repeated in every channel's record.
  const float noise = from_steps((p.u8(5) - 100) * 10 + p.u8(6), 10);
  // Ratio and knee are whole plus tenths: bytes 4 and 5 give 4.5. Threshold, ratio and knee are
  // computed once, before the loop.
  const float ratio = from_steps(p.u8(7) * 10 + p.u8(8), 10);
  const float knee = from_steps(p.u8(9) * 10 + p.u8(10), 10);
  // Every channel from byte 2 to byte 3 gets identical settings from the single block. If last is
  // below first, nothing is posted.
  for (unsigned ch = p.u8(2); ch <= p.u8(3); ++ch) {
    auto r = make_record<CompressorUpdate>();
    r->scene = p.u8(0);
    r->channel = ch;
    r->bypass = p.u8(4);
    r->threshold = noise;
    r->ratio = ratio;
    r->soft_knee = knee;
    r->attack = p.u16(11);
    r->release = p.u16(13);
    post(c, std::move(r));
  }
}

void compressor2(const ReplyContext& c, const ReplyReader& p) {
  p.for_each_entry(4, p.u8(2), p.u8(3), 6, [&](unsigned ch, size_t at) {
    auto r = make_record<CompressorUpdate>();
    r->scene = p.u8(0);
    r->channel = ch;
    // Threshold comes from two signed bytes in tenths. Release is built as thousands plus
    // hundreds, so bytes 2 and 5 give 2500.
    r->threshold = from_steps(p.s8(at) * 10 + p.s8(at + 1), 10);
    r->attack = p.u16(at + 2);
    r->release = p.u8(at + 4) * 1000u + p.u8(at + 5) * 100u;
    post(c, std::move(r));
  });
}

void input_distort(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<InputDistortBlock>();
  r->source = p.u8(0);
  r->first = p.u8(1);
  r->last = p.u8(2);
  // Reads first and last again from bytes 1 and 2, with one flag byte per channel from offset 3.
  r->values = distort_values(p);
  post(c, std::move(r));
}

void output_distort(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<OutputDistortBlock>();
  r->source = p.u8(0);
  r->first = p.u8(1);
  r->last = p.u8(2);
  r->values = distort_values(p);
  post(c, std::move(r));
}

void mem_data(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<MemDataUpdate>();
  // Two little-endian 32-bit words, address then data. They go to the Memory slot under their own
  // message.
  r->address = p.u32_le(0);
  r->data = p.u32_le(4);
  c.poster.post_record(WindowSlot::Memory, WM_READ_MEM_DATA, c.subcmd, std::move(r));
}

void rem_out(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<RemOutUpdate>();
  r->rem_out1 = p.u8(0);
  r->rem_out2 = p.u8(1);
  post(c, std::move(r));
}

void cross_mix(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<CrossMixUpdate>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->ch = p.u8(2);
  r->vice_source = p.u8(3);
  r->vice_ch = p.u8(4);
  r->vice_gain = p.u8(5);
  post(c, std::move(r));
}

// This variant carries no gain and names the target channel last.
void cross_mix_cs47048(const ReplyContext& c, const ReplyReader& p) {
  // vice_gain is not in this payload and stays zero from value-initialisation.
  auto r = make_record<CrossMixUpdate>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  r->vice_source = p.u8(2);
  r->vice_ch = p.u8(3);
  r->ch = p.u8(4);
  post(c, std::move(r));
}

void bridge(const ReplyContext& c, const ReplyReader& p) {
  auto r = make_record<BridgeBlock>();
  r->scene = p.u8(0);
  r->source = p.u8(1);
  // The count byte is capped at BRIDGE_VALUES and then by the payload length. count records how
  // many values were actually stored, so receivers must use it rather than the requested count.
  const size_t wanted = std::min<size_t>(p.u8(2), BRIDGE_VALUES);
  size_t stored = 0;
  while (stored < wanted && p.has(3 + stored, 1)) {
    r->values[stored] = p.u8(3 + stored);
    ++stored;
  }
  r->count = static_cast<uint8_t>(stored);
  post(c, std::move(r));
}

}  // namespace rm::dsp_reply
