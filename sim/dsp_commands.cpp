// CMD_DSP commands whose layout is not a plain per-channel family: crossover filters, EQ bands,
// links, mixer trims, compressors, cross-source mixing, bridging, calibration and readings.
#include <algorithm>

#include "sim/amp_device.h"
#include "sim/payload_reader.h"

namespace rm::sim {

namespace {

// Keeps only the low eight bits, so a 16-bit value is split with u8(v >> 8) and u8(v): 1000
// (0x03E8) gives 0x03, then 0xE8.
uint8_t u8(int v) { return static_cast<uint8_t>(v & 0xFF); }

// An empty payload from a range builder means no requested item exists.
void reply_or_refuse(const Request& r, Outcome& out, std::vector<uint8_t> payload) {
  // The refusal is a STATUS_NOT_READY acknowledgement. Any non-empty payload goes back as an
  // update report, so builders must return empty only when nothing in the requested range exists.
  out.replies.push_back(payload.empty() ? ack(r, STATUS_NOT_READY) : update(r, std::move(payload)));
}

}  // namespace

void AmpDevice::dsp_source_config(const Request& r, Outcome& out) {
  // The payload is the number of sources followed by one code per source, counting up from 0x51.
  // The first three are 0x51, 0x52 and 0x53, and 0x51 is also the factory source setting.
  std::vector<uint8_t> payload = {SOURCES};
  for (int s = 0; s < SOURCES; ++s) payload.push_back(u8(0x51 + s));
  out.replies.push_back(update(r, std::move(payload)));
}

// Payload: scene, source, channel, which filter, type, frequency (two bytes, high first), slope. A
// request for a channel with no entry is still acknowledged READY, but nothing is stored.
void AmpDevice::dsp_filter_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const uint8_t source = in.u8();
  const int channel = in.u8();
  const uint8_t which = in.u8();
  const uint8_t type = in.u8();
  const uint16_t freq = in.u16();
  const uint8_t slope = in.u8();
  uint8_t* e = p.entry(*find_channel_family(5), source, channel);
  if (!in.ok() || (which != 1 && which != 2)) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // Filter 2 is the high-pass (first half of the stored entry), filter 1 the low-pass.
  if (e) {
    // Filter 2 writes bytes 0 to 3 and filter 1 writes bytes 4 to 7. The frequency is stored high
    // byte first: 80 Hz gives 0x00, 0x50.
    uint8_t* half = which == 2 ? e : e + 4;
    half[0] = type;
    half[1] = u8(freq >> 8);
    half[2] = u8(freq);
    half[3] = slope;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

// Payload: scene, source, channel, band, frequency (two bytes), Q integer, Q tenths, gain, gain
// tenths. Only a payload that is too short is refused.
void AmpDevice::dsp_eq_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  in.u8();  // source: output EQs are shared by all sources
  const int channel = in.u8();
  const int band = in.u8();
  const uint16_t freq = in.u16();
  const uint8_t q_int = in.u8();
  const uint8_t q_tenths = in.u8();
  const uint8_t gain = in.u8();
  const uint8_t gain_tenths = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // eq_band yields null for a band the channel does not have. The request is then acknowledged
  // READY without storing anything.
  if (uint8_t* b = p.eq_band(channel, band)) {
    // Q arrives with its tenths digit and is kept in hundredths, as replies carry it.
    const uint8_t stored[EQ_BAND_BYTES] = {u8(freq >> 8),       u8(freq), q_int, u8((q_tenths % 10) * 10), gain,
                                           u8(gain_tenths % 10)};
    // Only the last digit of each tenths byte survives. Q sent as 2 and 7 is stored as 2 and 70,
    // and a tenths byte of 17 is kept as 7.
    std::copy(std::begin(stored), std::end(stored), b);
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_eq_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const int channel = in.u8();
  const int first = in.u8();
  // A channel at or past OUTPUTS counts as having zero bands, so clip_range makes the request
  // unanswerable and it is refused instead of read.
  const int bands = channel < OUTPUTS ? output_bands(channel) : 0;
  const ClippedRange range = clip_range(first, in.u8(), bands, 5, EQ_BAND_BYTES);
  const int last = range.last;
  if (!range.answerable) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  Profile& p = scene_profile(scene);
  // The reply echoes the requested first band but the clipped last band. The five header bytes
  // pushed here match the 5 passed to clip_range.
  std::vector<uint8_t> payload = {scene, source, u8(channel), u8(first), u8(last)};
  for (int b = first; b <= last; ++b) {
    const uint8_t* e = p.eq_band(channel, b);
    payload.insert(payload.end(), e, e + EQ_BAND_BYTES);
  }
  out.replies.push_back(update(r, std::move(payload)));
}

// Bands from first through last are written only while at least one whole band (EQ_BAND_BYTES)
// remains. A trailing partial band is ignored, and bands that do not exist still use up their
// bytes.
void AmpDevice::dsp_input_eq_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const int source = in.u8();
  const int channel = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  for (int b = first; b <= last && in.remaining() >= EQ_BAND_BYTES; ++b) {
    const uint16_t freq = in.u16();
    const uint8_t q_int = in.u8();
    const uint8_t q_tenths = in.u8();
    const uint8_t gain = in.u8();
    const uint8_t gain_tenths = in.u8();
    if (uint8_t* e = p.input_eq_band(source, channel, b)) {
      const uint8_t stored[EQ_BAND_BYTES] = {u8(freq >> 8),       u8(freq), q_int, u8((q_tenths % 10) * 10), gain,
                                             u8(gain_tenths % 10)};
      std::copy(std::begin(stored), std::end(stored), e);
    }
  }
  // After a complete header, the request is acknowledged READY even if no band was written.
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_input_eq_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const int channel = in.u8();
  const int first = in.u8();
  // An unknown source or input channel is treated as having zero bands, so it is refused rather
  // than answered with empty data.
  const bool exists = source < SOURCES && channel < INPUTS;
  const ClippedRange range = clip_range(first, in.u8(), exists ? INPUT_BANDS : 0, 5, EQ_BAND_BYTES);
  const int last = range.last;
  if (!range.answerable) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  Profile& p = scene_profile(scene);
  std::vector<uint8_t> payload = {scene, source, u8(channel), u8(first), u8(last)};
  for (int b = first; b <= last; ++b) {
    const uint8_t* e = p.input_eq_band(source, channel, b);
    payload.insert(payload.end(), e, e + EQ_BAND_BYTES);
  }
  out.replies.push_back(update(r, std::move(payload)));
}

// Every byte after scene, source and output names an input whose bit is set in a 16-bit mask.
// Duplicates change nothing. Inputs of 16 or more are dropped, and no inputs at all stores a zero
// mask.
void AmpDevice::dsp_remap_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const uint8_t source = in.u8();
  const int output = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  uint16_t mask = 0;
  while (in.remaining() > 0) {
    const int input = in.u8();
    // Example: inputs 0 and 3 give mask 0x0009, which is stored below as 0x00, 0x09 (high byte
    // first).
    if (input < 16) mask = static_cast<uint16_t>(mask | (1u << input));
  }
  if (uint8_t* e = p.entry(*find_channel_family(12), source, output)) {
    e[0] = u8(mask >> 8);
    e[1] = u8(mask);
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

namespace {

// Subcommand 14 uses link slot 0, 48 uses slot 1, and every other subcommand shares slot 2.
size_t link_index(uint8_t sub) { return sub == 14 ? 0 : sub == 48 ? 1 : 2; }

}  // namespace

void AmpDevice::dsp_link_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const uint8_t link = in.u8();
  const int pairs = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // The slot is cleared before writing, so each set replaces all earlier pairs. A set with link 0
  // leaves only zeros.
  auto& l = p.links[link_index(r.sub)];
  l.fill(0);
  l[0] = link ? 1 : 0;
  // Each recorded pair is kept as one byte: from channel in the high nibble, to channel in the low.
  for (int k = 0; k < pairs && in.remaining() >= 2; ++k) {
    const uint8_t from = in.u8();
    const uint8_t to = in.u8();
    // Pairs past LINK_PAIRS, and all pairs when link is 0, are read but dropped. Each channel
    // number keeps only its low four bits: from 2, to 5 gives 0x25, and from 18 is kept as 2.
    if (link && k < LINK_PAIRS) l[static_cast<size_t>(1 + k)] = u8((from & 0x0F) << 4 | (to & 0x0F));
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_link_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  // The whole stored slot follows the scene byte, so unused pair bytes are sent as zeros.
  const auto& l = scene_profile(scene).links[link_index(r.sub)];
  std::vector<uint8_t> payload = {scene};
  payload.insert(payload.end(), l.begin(), l.end());
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::dsp_lock_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const uint8_t lock = in.u8();
  // A payload too short for the lock byte changes nothing and is refused.
  if (in.ok()) p.lock = lock;
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_lock_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  out.replies.push_back(update(r, {scene, scene_profile(scene).lock}));
}

void AmpDevice::dsp_bypass_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  in.u8();  // source
  const uint8_t bypass = in.u8();
  if (in.ok()) p.bypass = bypass;
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_bypass_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const int first = in.u8();
  const ClippedRange range = clip_range(first, in.u8(), OUTPUTS, 4, 1);
  const int last = range.last;
  if (!range.answerable) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  std::vector<uint8_t> payload = {scene, source, u8(first), u8(last)};
  // Bypass is stored once per scene, not per output. Every output in the clipped range reports the
  // same byte, whatever source was asked for.
  for (int c = first; c <= last; ++c) payload.push_back(scene_profile(scene).bypass);
  out.replies.push_back(update(r, std::move(payload)));
}

// Payload: scene, source, channel count, then that many channel numbers. Each listed output gets
// all its bands back from reset_band. Channels at or past OUTPUTS are skipped.
void AmpDevice::dsp_eq_reset_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  in.u8();  // source
  const int count = in.u8();
  // The loop stops when the payload runs out, so a count larger than the list of channels resets
  // only the channels present.
  for (int k = 0; k < count && in.remaining() > 0; ++k) {
    const int c = in.u8();
    for (int b = 0; c < OUTPUTS && b < output_bands(c); ++b) {
      const auto reset = reset_band(b, output_bands(c));
      std::copy(reset.begin(), reset.end(), p.eq_band(c, b));
    }
  }
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_eq_reset_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  // The reply echoes only the first payload byte; it reports no reset state.
  out.replies.push_back(update(r, {in.u8()}));
}

// Sets the trims from one input to a range of outputs. The subcommand handled below sets the trims
// from a range of inputs to one output. Both write the same per-source matrix through mix_trim_at.
void AmpDevice::dsp_mix_trim_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const int source = in.u8();
  const int input = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  for (int o = first; o <= last && in.remaining() > 0; ++o) {
    const uint8_t trim = in.u8();
    // Positions that mix_trim_at does not know use up their byte but store nothing.
    if (uint8_t* e = p.mix_trim_at(source, input, o)) *e = trim;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_mix_trim2_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const int source = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  const int output = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  for (int i = first; i <= last && in.remaining() > 0; ++i) {
    const uint8_t trim = in.u8();
    if (uint8_t* e = p.mix_trim_at(source, i, output)) *e = trim;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_mix_trim_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const int input = in.u8();
  const int first = in.u8();
  const ClippedRange range = clip_range(first, in.u8(), OUTPUTS, 5, 1);
  const int last = range.last;
  if (!range.answerable) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  Profile& p = scene_profile(scene);
  std::vector<uint8_t> payload = {scene, source, u8(input), u8(first), u8(last)};
  for (int o = first; o <= last; ++o) {
    const uint8_t* e = p.mix_trim_at(source, input, o);
    // Positions without a stored trim are reported as 0, so the reply always has one byte per
    // output in the clipped range.
    payload.push_back(e ? *e : 0);
  }
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::dsp_noise_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int first = in.u8();
  const int last = in.u8();
  reply_or_refuse(r, out, readings_.noise_reply(first, last));
}

void AmpDevice::dsp_mix_type_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const int source = in.u8();
  const uint8_t type = in.u8();
  // Subcommand 54 writes mix_type and any other subcommand writes mix_type2. A source at or past
  // SOURCES is acknowledged READY but not stored.
  if (in.ok() && source < SOURCES) (r.sub == 54 ? p.mix_type : p.mix_type2)[static_cast<size_t>(source)] = type;
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_mix_type_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const Profile& p = scene_profile(scene);
  // An unknown source reads as type 0 instead of being refused.
  const uint8_t type = source < SOURCES ? (r.sub == 54 ? p.mix_type : p.mix_type2)[source] : 0;
  out.replies.push_back(update(r, {scene, source, type}));
}

void AmpDevice::dsp_effects_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const uint8_t on = in.u8();
  if (in.ok()) p.effects_on = on;
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_effects_get(const Request& r, Outcome& out) {
  // Answers from live_, not from a scene profile, and reads nothing from the request.
  out.replies.push_back(update(r, {live_.effects_on}));
}

void AmpDevice::dsp_irc_bypass_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const uint8_t value = in.u8();
  if (in.ok()) p.irc_bypass = value;
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_auto_setting_set(const Request& r, Outcome& out) {
  // The payload is stored whole and unchecked, replacing the previous block; any length is
  // accepted.
  settings_.auto_setting = r.payload;
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_compressor_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  in.u8();  // source
  const int channel = in.u8();
  uint8_t block[COMPRESSOR_BYTES];
  // Reads exactly COMPRESSOR_BYTES after the header. A shorter payload makes in.ok() false and is
  // refused, even when the channel exists.
  for (auto& b : block) b = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  if (uint8_t* e = p.compressor_at(channel)) std::copy(std::begin(block), std::end(block), e);
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_compressor_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  // Only the first channel is checked. Last is echoed as sent, even if it names a channel without
  // a block.
  const uint8_t* e = scene_profile(scene).compressor_at(first);
  if (!e) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // One settings block, that of the first channel: where later channels' blocks would go is not
  // agreed with the host, so a request should name one channel.
  std::vector<uint8_t> payload = {scene, source, u8(first), u8(last)};
  payload.insert(payload.end(), e, e + COMPRESSOR_BYTES);
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::dsp_distort_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  in.u8();  // scene
  const uint8_t source = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  // Subcommand 64 reads clip data over the INPUTS inputs; any other subcommand reads it over the
  // OUTPUTS outputs.
  reply_or_refuse(r, out, readings_.clip_reply(source, first, last, r.sub == 64 ? INPUTS : OUTPUTS));
}

void AmpDevice::dsp_memory_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  // Address and data are each four bytes, low byte first. Any address is accepted and kept in the
  // map.
  const uint32_t address = in.u32_le();
  const uint32_t data = in.u32_le();
  if (in.ok()) settings_.memory[address] = data;
  out.replies.push_back(ack(r, in.ok() ? STATUS_READY : STATUS_NOT_READY));
}

void AmpDevice::dsp_memory_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint32_t address = in.u32_le();
  const auto it = settings_.memory.find(address);
  // Unwritten words read as a pattern derived from the address, like uninitialised DSP memory.
  const uint32_t data = it != settings_.memory.end() ? it->second : (address * 2654435761u);
  std::vector<uint8_t> payload;
  for (uint32_t word : {address, data})
    for (int i = 0; i < 4; ++i) payload.push_back(u8(static_cast<int>(word >> (8 * i))));
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::dsp_cross_mix_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const int source = in.u8();
  const int channel = in.u8();
  const uint8_t vice_source = in.u8();
  const uint8_t vice_channel = in.u8();
  const uint8_t vice_gain = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // A set stores source, channel and gain. The set below writes only source and channel, leaving a
  // previous gain in place.
  if (uint8_t* e = p.cross_mix_at(source, channel)) {
    e[0] = vice_source;
    e[1] = vice_channel;
    e[2] = vice_gain;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_cross_mix_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const uint8_t channel = in.u8();
  const uint8_t* e = scene_profile(scene).cross_mix_at(source, channel);
  out.replies.push_back(update(r, {scene, source, channel, e ? e[0] : u8(0), e ? e[1] : u8(0), e ? e[2] : u8(0)}));
}

void AmpDevice::dsp_cross_mix2_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  const int source = in.u8();
  const uint8_t vice_source = in.u8();
  const uint8_t vice_channel = in.u8();
  // In this layout the target channel comes last, after the mixed-in source and channel.
  const int channel = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  if (uint8_t* e = p.cross_mix_at(source, channel)) {
    e[0] = vice_source;
    e[1] = vice_channel;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_cross_mix2_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  // The two bytes between source and channel are skipped. The reply mirrors the set layout with
  // the channel last, and a missing entry reads as zeros.
  in.u8();
  in.u8();
  const uint8_t channel = in.u8();
  const uint8_t* e = scene_profile(scene).cross_mix_at(source, channel);
  out.replies.push_back(update(r, {scene, source, e ? e[0] : u8(0), e ? e[1] : u8(0), channel}));
}

void AmpDevice::dsp_bridge_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  Profile& p = scene_profile(in.u8());
  in.u8();  // source
  const int count = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  p.bridge.fill(0);
  // The stored count is capped at BRIDGE_VALUES. Every value sent is still read, and those past
  // the cap are dropped. Example: with a count of 12 and a cap of 8, eight values are kept.
  p.bridge_count = u8(std::min(count, BRIDGE_VALUES));
  for (int k = 0; k < count && in.remaining() > 0; ++k) {
    const uint8_t v = in.u8();
    if (k < BRIDGE_VALUES) p.bridge[static_cast<size_t>(k)] = v;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_bridge_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t scene = in.u8();
  const uint8_t source = in.u8();
  const Profile& p = scene_profile(scene);
  std::vector<uint8_t> payload = {scene, source, p.bridge_count};
  // Only the stored count of values follows, so the reply length follows the last set.
  payload.insert(payload.end(), p.bridge.begin(), p.bridge.begin() + p.bridge_count);
  out.replies.push_back(update(r, std::move(payload)));
}

void AmpDevice::dsp_irc_ack(const Request& r, Outcome& out) {
  // Only subcommand 30 with a payload selects a module, taken from its first byte. Every
  // subcommand is acknowledged READY.
  if (r.sub == 30 && !r.payload.empty()) calibration_.select_module(r.payload[0]);
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_irc_ctrl_set(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const uint8_t on = in.u8();
  const uint16_t mask = in.u16();
  const uint8_t eq_mode = in.u8();
  if (!in.ok()) {
    out.replies.push_back(ack(r, STATUS_NOT_READY));
    return;
  }
  // Payload: action, output mask (two bytes, high first), EQ mode. Mask and mode are only used to
  // start a run, and any action other than 0 to 3 is refused.
  switch (on) {
    case 0:  // stop
      calibration_.stop();
      break;
    case 1:  // start
      // The run follows the plan in options_.calibration, so a test sets failures, silence and
      // stray channels there before starting.
      calibration_.start(mask, eq_mode, options_.calibration);
      break;
    case 2:  // apply: the correction EQ of every measured output replaces its first bands
      if (calibration_.result_ready()) {
        for (int c : calibration_.channels())
          for (int b = 0; b < CAL_EQ_BANDS && b < output_bands(c); ++b) {
            const auto band = calibration_.correction_band(c, b);
            std::copy(band.begin(), band.end(), live_.eq_band(c, b));
          }
      }
      // The result is cleared even when none was ready, so a second apply copies nothing.
      calibration_.clear_result();
      break;
    case 3:  // discard
      calibration_.clear_result();
      break;
    default: out.replies.push_back(ack(r, STATUS_NOT_READY)); return;
  }
  out.replies.push_back(ack(r, STATUS_READY));
}

void AmpDevice::dsp_irc_ctrl_get(const Request& r, Outcome& out) {
  // Each status request advances the run by one step. Once the run has fallen silent, poll returns
  // empty and no reply at all is sent, so the host sees a timeout.
  std::vector<uint8_t> status = calibration_.poll();
  if (!status.empty()) out.replies.push_back(update(r, std::move(status)));
}

void AmpDevice::dsp_irc_distance_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int first = in.u8();
  const int last = in.u8();
  reply_or_refuse(r, out, calibration_.distance_reply(first, last));
}

void AmpDevice::dsp_irc_bytes_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int first = in.u8();
  const int last = in.u8();
  // The subcommand is passed on to select which per-channel value is reported.
  reply_or_refuse(r, out, calibration_.channel_bytes_reply(r.sub, first, last));
}

void AmpDevice::dsp_irc_curve_get(const Request& r, Outcome& out) {
  PayloadReader in(r.payload);
  const int channel = in.u8();
  const int first = in.u8();
  const int last = in.u8();
  // Outputs at or past OUTPUTS are refused before the run is asked. Subcommand 26 asks for the
  // spectrum and any other subcommand asks for the correction curve.
  const bool known = channel < OUTPUTS;
  reply_or_refuse(r, out,
                  !known        ? std::vector<uint8_t>{}
                  : r.sub == 26 ? calibration_.spectrum_reply(channel, first, last)
                                : calibration_.correction_reply(channel, first, last));
}

}  // namespace rm::sim
