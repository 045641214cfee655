/*
 * Turns each typed device call into a command payload and hands it to the link core, with logging
 * on the way. Every public method logs its arguments, builds a Payload in the order the device
 * expects, and passes it with a CommandId to send or to request. For send, the command row
 * supplies class, subcommand, op type, dispatch path and read time-out. Per-channel setters go
 * through send_channels, which encodes one entry per channel using the row's Entry kind and
 * refuses short value lists. Channel-pair setters go through send_link_pairs. The constructor
 * registers one reply function per command class, and all four share one ReplyDecoder.
 */
#include "link/device_link.h"

#include <type_traits>

#include "base/log.h"
#include "base/printable_text.h"
#include "link/log_line.h"
#include "link/update_records.h"

namespace rm {

namespace {

using C = CommandId;

// Calls fn(channel, value) for the channels first ... last that have a value.
template <class T, class Fn>
void each_channel(uint8_t first, uint8_t last, std::span<const T> values, Fn&& fn) {
  // The loop stops at whichever runs out first, the channel range or the values. For example,
  // first=2, last=5 with three values calls fn for channels 2, 3 and 4 with values[0..2], and last
  // < first makes no call at all. The counter is unsigned int rather than uint8_t, so with
  // last=255 it can reach 256 and end the loop instead of wrapping back to 0.
  for (unsigned ch = first, k = 0; ch <= last && k < values.size(); ++ch, ++k) fn(ch, values[k]);
}

// Every char of the view is copied as one byte, including any embedded zeros, because string_view
// carries its own length.
Payload bytes_of(std::string_view text) { return Payload(text.begin(), text.end()); }

}  // namespace

// The decoder is given a reference to this object and is created before any reply function is
// registered, so every function registered below already has a decoder to call.
DeviceLink::DeviceLink(HidTransport& transport, MessagePoster& poster, Clock& clock)
    : LinkCore(transport, poster, clock), decoder_(std::make_shared<ReplyDecoder>(*this)) {
  // Each decoder function holds the decoder, so a reply read while this object is being destroyed
  // still finds it; the base class stops its thread before the functions go.
  const auto decoder = decoder_;
  // Each command class gets its own entry point on the shared decoder. A DSP, microcontroller,
  // flash or karaoke reply body is handed to the matching *_ack_process together with its length.
  set_decoder(CMD_DSP, [decoder](const uint8_t* body, size_t n) { decoder->dsp_ack_process(body, n); });
  set_decoder(CMD_MCU, [decoder](const uint8_t* body, size_t n) { decoder->mcu_ack_process(body, n); });
  set_decoder(CMD_FLASH, [decoder](const uint8_t* body, size_t n) { decoder->flash_ack_process(body, n); });
  set_decoder(CMD_KTV, [decoder](const uint8_t* body, size_t n) { decoder->ktv_ack_process(body, n); });
}

// The hook is stored on the shared decoder rather than on this object, so the reply functions
// registered in the constructor reach it through the same pointer they already hold.
void DeviceLink::set_upgrade_ack_hook(ReplyDecoder::UpgradeAckHook hook) { decoder_->upgrade_ack = std::move(hook); }

// This is the single exit for every setter and for the few getters that take a direct flag. It
// returns false without sending when the payload fails the frame check, and otherwise returns
// whatever the chosen dispatch path returns.
bool DeviceLink::send(CommandId id, Payload payload, bool direct) {
  const CommandRow& row = command_row(id);
  // The size check comes before the switch, so none of the three dispatch paths ever receives a
  // payload that needs more than one frame.
  if (!fits_frame(payload)) {
    logf("%s: payload of %d bytes does not fit one frame, not sent\n", row.name, static_cast<int>(payload.size()));
    return false;
  }
  switch (row.dispatch) {
    // Flag rows pass the caller's direct choice through. Direct rows override it with true, so the
    // caller's flag has no effect on them.
    case Dispatch::Flag: return dispatch(row.cls, row.subcmd, row.optype, std::move(payload), direct, row.timeout_ms);
    case Dispatch::Direct: return dispatch(row.cls, row.subcmd, row.optype, std::move(payload), true, row.timeout_ms);
    case Dispatch::NoRead:
      // The payload length is narrowed to 8 bits here. This relies on fits_frame having already
      // rejected anything larger than one frame.
      return SendCtrlCommand(row.cls, row.subcmd, row.optype, payload.data(), static_cast<uint8_t>(payload.size()));
  }
  // This is reached only when a row's dispatch value matches none of the three enumerators, and
  // nothing is sent.
  return false;
}

// Appends one encoded entry per channel in first..last to the header, then sends the result
// through send. If the values do not cover the range, it sends nothing and returns false.
template <class T>
bool DeviceLink::send_channels(CommandId id, Payload header, uint8_t first, uint8_t last, std::span<const T> values,
                               bool direct) {
  const CommandRow& row = command_row(id);
  bool complete = false;
  // Compressor entries carry several fields, so they take their own overload, which needs neither
  // an Entry kind nor the link config. Every other value type goes through the generic encoder.
  if constexpr (std::is_same_v<T, CompressorEntry>) {
    complete = append_channel_entries(header, first, last, values);
  } else {
    // The row's Entry picks the per-channel encoding. config() supplies the link settings that
    // some encodings depend on, such as the trim format and the output channel count.
    complete = append_channel_entries(header, first, last, row.entry, values, config());
  }
  // When the encoder reports the entries incomplete, the log names the value count and the channel
  // range, and the header built so far is dropped.
  if (!complete) {
    logf("%s: %d values for channels %d~%d, not sent\n", row.name, static_cast<int>(values.size()), first, last);
    return false;
  }
  return send(id, std::move(header), direct);
}

bool DeviceLink::send_link_pairs(CommandId id, uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs,
                                 bool direct) {
  // Each pair is logged before the payload is built, so a refused or failed send still leaves the
  // requested pairs in the log.
  for (const ChannelPair& pair : pairs) logf("from ch(%d) to ch(%d)\n", pair.from, pair.to);
  return send(id, link_pairs_payload(scene, link, pairs), direct);
}

// ---- Output channels: setters ----

bool DeviceLink::Main_Volume_Ctrl(float gain, bool direct) {
  logf("Main_Volume_Ctrl gain:(%.1f) \n", gain);
  // The float gain is logged with one decimal, but only the single byte produced by trunc_byte is
  // sent.
  return send(C::Main_Volume_Ctrl, {trunc_byte(gain)}, direct);
}

bool DeviceLink::Subwoofer_Volume_Ctrl(int8_t value, bool direct) {
  // The signed value travels as its two's complement byte, so -6 is sent as 0xFA.
  return send(C::Subwoofer_Volume_Ctrl, {static_cast<uint8_t>(value)}, direct);
}

bool DeviceLink::Mute_Ctrl(uint8_t mute, bool direct) {
  logf("Mute_Ctrl %d\n", mute);
  return send(C::Mute_Ctrl, {mute}, direct);
}

bool DeviceLink::Amp_Mute_Ctrl(uint8_t t_mute, bool direct) {
  logf("Amp_Mute_Ctrl t_mute(%d)\n", t_mute);
  return send(C::Amp_Mute_Ctrl, {t_mute}, direct);
}

bool DeviceLink::Filter_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t iFilter, uint16_t freq,
                             uint8_t slope, uint8_t type, bool direct) {
  logf("Filter_Ctrl scene@(%d), source(%d), ch(%d), iFilter(%d), freq(%d), slope(%d), type(%d)\n", scene, source,
       channel, iFilter, freq, slope, type);
  // The payload order differs from the argument order. type comes right after iFilter, freq's 16
  // bits are appended after it, and slope goes last.
  Payload p{scene, source, channel, iFilter, type};
  append_u16(p, freq);
  p.push_back(slope);
  return send(C::Filter_Ctrl, std::move(p), direct);
}

bool DeviceLink::EQ_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t freq, float q,
                         float gain, uint8_t type, bool direct) {
  logf("EQ_Ctrl: gain(%.2f) ,freqValue(%d) ,qValue(%f) type(%d) @ band(%d) @channel(%d) @scene(%d)\n", gain, freq, q,
       type, band, channel, scene);
  // eq_band_payload does the float-to-byte conversion of q and gain. The hex dump below therefore
  // shows the bytes actually sent, which the logged arguments alone do not reveal.
  Payload p = eq_band_payload(scene, source, channel, band, freq, q, gain, type);
  logf("begain to write data to devices:\n");
  // LogLine collects the pieces and writes them once, so the whole dump appears as one log line.
  LogLine dump;
  for (uint8_t b : p) dump.add("%02x ", b);
  dump.write();
  return send(C::EQ_Ctrl, std::move(p), direct);
}

bool DeviceLink::Delay_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                            std::span<const float> delays_ms, bool direct) {
  // Logging walks the same first..last range and the same values as the encoder, so a log line
  // appears only for a channel that gets an entry.
  each_channel(first, last, delays_ms,
               [&](unsigned ch, float d) { logf("Delay_Ctrl: scene(%d), channel(%d), delay(%.3f)\n", scene, ch, d); });
  // The header is scene, source, first, last. send_channels then appends one delay entry per
  // channel in the range.
  return send_channels(C::Delay_Ctrl, {scene, source, first, last}, first, last, delays_ms, direct);
}

bool DeviceLink::Trim_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const float> trims_db,
                           bool direct) {
  // All trims for the range go onto one log line with two decimals each, rather than one line per
  // channel.
  LogLine line;
  line.add("Trim_Ctrl: scene(%d), ch %d~%d: ", scene, first, last);
  each_channel(first, last, trims_db, [&](unsigned, float t) { line.add("%.2f, ", static_cast<double>(t)); });
  line.write();
  return send_channels(C::Trim_Ctrl, {scene, source, first, last}, first, last, trims_db, direct);
}

bool DeviceLink::Mute_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                              std::span<const int32_t> mutes, bool direct) {
  LogLine line;
  line.add("Mute_Ch_Ctrl: scene(%d), ch %d~%d: ", scene, first, last);
  each_channel(first, last, mutes, [&](unsigned, int32_t m) { line.add("%d, ", m); });
  line.write();
  return send_channels(C::Mute_Ch_Ctrl, {scene, source, first, last}, first, last, mutes, direct);
}

bool DeviceLink::Phase_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> phases,
                            bool direct) {
  each_channel(first, last, phases,
               [&](unsigned ch, int32_t v) { logf("Phase_Ctrl: scene(%d), channel(%d), phase(%d)\n", scene, ch, v); });
  return send_channels(C::Phase_Ctrl, {scene, source, first, last}, first, last, phases, direct);
}

bool DeviceLink::CH_Type_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                              std::span<const int32_t> types, bool direct) {
  each_channel(first, last, types, [&](unsigned ch, int32_t v) {
    logf("CH_Type_Ctrl scene(%d), source(%d), channel(%d), t_ch_type(0x%x)\n", scene, source, ch,
         static_cast<unsigned>(v));
  });
  return send_channels(C::CH_Type_Ctrl, {scene, source, first, last}, first, last, types, direct);
}

// The link setters share a payload builder. Only the command id differs, which selects a different
// row.
bool DeviceLink::CH_Link_Ctrl(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct) {
  logf("CH_Link_Ctrl scene(%d), link(%d), ch_count(%d)\n", scene, link, static_cast<int>(pairs.size()));
  return send_link_pairs(C::CH_Link_Ctrl, scene, link, pairs, direct);
}

bool DeviceLink::CH_Lock_Ctrl(uint8_t scene, uint8_t lock, bool direct) {
  return send(C::CH_Lock_Ctrl, {scene, lock}, direct);
}

bool DeviceLink::DSP_Bypass_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t bypass, bool direct) {
  logf("DSP_Bypass_Ctrl: scene(%d), channel(%d), bypass(%d)\n", scene, channel, bypass);
  return send(C::DSP_Bypass_Ctrl, {scene, source, bypass}, direct);
}

bool DeviceLink::PEQ_Reset_Ctrl(uint8_t scene, uint8_t source, std::span<const uint8_t> channels, bool direct) {
  LogLine line;
  line.add("PEQ_Reset_Ctrl: scene(%d), ch_count(%d), ", scene, static_cast<int>(channels.size()));
  for (uint8_t ch : channels) line.add("ch(%d), ", ch);
  line.write();
  Payload p{scene, source};
  append_counted(p, channels);
  return send(C::PEQ_Reset_Ctrl, std::move(p), direct);
}

bool DeviceLink::PEQ_Bypass_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                 std::span<const int32_t> bypass, bool direct) {
  each_channel(first, last, bypass, [&](unsigned ch, int32_t v) {
    logf("PEQ_Bypass_Ctrl: scene(%d), channel(%d), bypass(%d)\n", scene, ch, v);
  });
  return send_channels(C::PEQ_Bypass_Ctrl, {scene, source, first, last}, first, last, bypass, direct);
}

bool DeviceLink::CH_Trim_Link_Ctrl(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct) {
  logf("CH_Trim_Link_Ctrl scene(%d), link(%d), ch_count(%d)\n", scene, link, static_cast<int>(pairs.size()));
  return send_link_pairs(C::CH_Trim_Link_Ctrl, scene, link, pairs, direct);
}

bool DeviceLink::CH_Delay_Link_Ctrl(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct) {
  logf("CH_Delay_Link_Ctrl scene(%d), link(%d), ch_count(%d)\n", scene, link, static_cast<int>(pairs.size()));
  return send_link_pairs(C::CH_Delay_Link_Ctrl, scene, link, pairs, direct);
}

bool DeviceLink::Solo_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> solo,
                           bool direct) {
  each_channel(first, last, solo,
               [&](unsigned ch, int32_t v) { logf("Solo_Ctrl: scene(%d), channel(%d), solo(%d)\n", scene, ch, v); });
  return send_channels(C::Solo_Ctrl, {scene, source, first, last}, first, last, solo, direct);
}

bool DeviceLink::Spk_Config_Ctrl(uint8_t config, bool direct) { return send(C::Spk_Config_Ctrl, {config}, direct); }

bool DeviceLink::HPF_Q_Fact_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                 std::span<const int32_t> modes, bool direct) {
  each_channel(first, last, modes, [&](unsigned ch, int32_t v) {
    logf("HPF_Q_Fact_Ctrl: scene(%d), channel(%d), Q_fac_type(%d)\n", scene, ch, v);
  });
  return send_channels(C::HPF_Q_Fact_Ctrl, {scene, source, first, last}, first, last, modes, direct);
}

bool DeviceLink::LPF_Q_Fact_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                 std::span<const int32_t> modes, bool direct) {
  each_channel(first, last, modes, [&](unsigned ch, int32_t v) {
    logf("LPF_Q_Fact_Ctrl: scene(%d), channel(%d), Q_fac_type(%d)\n", scene, ch, v);
  });
  return send_channels(C::LPF_Q_Fact_Ctrl, {scene, source, first, last}, first, last, modes, direct);
}

bool DeviceLink::Spk_Dist_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                               std::span<const float> distances, bool direct) {
  each_channel(first, last, distances, [&](unsigned ch, float d) {
    // The log shows the distance the way the Distance entry carries it, times 100 and kept to 16
    // bits. For example, 3.25 m logs as 325/100.
    logf("Spk_Dist_Ctrl: scene(%d), channel(%d), spk_dist(%d/100)\n", scene, ch,
         static_cast<int>(nearest_steps(d, 100.0) & 0xFFFF));
  });
  return send_channels(C::Spk_Dist_Ctrl, {scene, source, first, last}, first, last, distances, direct);
}

bool DeviceLink::Spk_Ohm_Ctrl(uint8_t ohm, bool direct) {
  logf("Spk_Ohm_Ctrl ohm(%d)\n", ohm);
  return send(C::Spk_Ohm_Ctrl, {ohm}, direct);
}

bool DeviceLink::Output_Bridge_Ctrl(uint8_t scene, uint8_t source, std::span<const uint8_t> bridge, bool direct) {
  logf("Output_Bridge_Ctrl scene(%d) source(%d) count(%d)\n", scene, source, static_cast<int>(bridge.size()));
  // Each bridge byte is logged with its index before the list is appended after scene and source.
  for (size_t i = 0; i < bridge.size(); ++i) logf("bridge[%d] = %d\n", static_cast<int>(i), bridge[i]);
  Payload p{scene, source};
  append_counted(p, bridge);
  return send(C::Output_Bridge_Ctrl, std::move(p), direct);
}

bool DeviceLink::Compressor_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t bypass, float noise,
                                 float ratio, float soft_knee, uint16_t attack, uint16_t release, bool direct) {
  // The noise threshold is shifted up by 100 before it is split into whole and tenths bytes, so a
  // negative dB value becomes non-negative. For example, -42.5 becomes 57.5.
  const double n = static_cast<double>(noise) + 100.0;
  Payload p{scene,
            source,
            channel,
            bypass,
            tenths_whole_byte(n),
            tenths_digit(n),
            tenths_whole_byte(ratio),
            tenths_digit(ratio),
            tenths_whole_byte(soft_knee),
            byte_tenths_digit(soft_knee)};
  // attack and release follow the ten single bytes as 16-bit fields, in that order.
  append_u16(p, attack);
  append_u16(p, release);
  return send(C::Compressor_Ctrl, std::move(p), direct);
}

bool DeviceLink::Compressor_Ctrl2(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                  std::span<const CompressorEntry> entries, bool direct) {
  // The log encodes each entry into a throwaway payload with the same function the sender uses.
  // That way bytes[0] and bytes[1], the threshold and its tenths, are logged exactly as the device
  // will receive them, shown as signed.
  each_channel(first, last, entries, [&](unsigned ch, const CompressorEntry& e) {
    Payload bytes;
    append_compressor2_entry(bytes, e);
    logf("Compressor_Ctrl2: scene(%d), channel(%d), threshold(%g) %d %d, attack(%d), release(%g)\n", scene, ch,
         static_cast<double>(e.threshold_db), static_cast<int8_t>(bytes[0]), static_cast<int8_t>(bytes[1]), e.attack_ms,
         static_cast<double>(e.release_ms));
  });
  // CompressorEntry values take the compile-time branch in send_channels that uses the compressor
  // encoder.
  return send_channels(C::Compressor_Ctrl2, {scene, source, first, last}, first, last, entries, direct);
}

bool DeviceLink::Compressor_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                    std::span<const int32_t> on, bool direct) {
  each_channel(first, last, on, [&](unsigned ch, int32_t v) {
    logf("Compressor_Ch_Ctrl: scene(%d), channel(%d), On(%d)\n", scene, ch, v);
  });
  return send_channels(C::Compressor_Ch_Ctrl, {scene, source, first, last}, first, last, on, direct);
}

// ---- Output channels: requests ----

bool DeviceLink::Get_Main_Volume() {
  logf("Get_Main_Volume\n");
  // Requests take no direct flag. Argument-less requests like this one send only the command id,
  // with no payload.
  return request(C::Get_Main_Volume);
}

bool DeviceLink::Get_Subwoofer_Volume() {
  logf("Get_Subwoofer_Volume\n");
  return request(C::Get_Subwoofer_Volume);
}

bool DeviceLink::Get_Mute() {
  logf("Get_Mute\n");
  return request(C::Get_Mute);
}

bool DeviceLink::Get_Amp_Mute() {
  logf("Get_Amp_Mute\n");
  return request(C::Get_Amp_Mute);
}

bool DeviceLink::Get_Filter(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Filter: channel(%d) to channel(%d) @source(%d), scene(%d)\n", first, last, source, scene);
  // Range requests send the same four-byte header a per-channel setter would, scene, source,
  // first, last, but with no entries after it.
  return request(C::Get_Filter, {scene, source, first, last});
}

bool DeviceLink::Get_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t first_band, uint8_t last_band) {
  logf("Get_EQ: band(%d) band_end(%d) @channel(%d) @source(%d), scene(%d)\n", first_band, last_band, channel, source,
       scene);
  // EQ requests address one channel and a band range, so the fifth byte is the last band rather
  // than an entry.
  return request(C::Get_EQ, {scene, source, channel, first_band, last_band});
}

bool DeviceLink::Get_Delay(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Delay: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Delay, {scene, source, first, last});
}

bool DeviceLink::Get_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Trim: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Trim, {scene, source, first, last});
}

bool DeviceLink::Get_Mute_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Mute_Ch: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Mute_Ch, {scene, source, first, last});
}

bool DeviceLink::Get_Phase(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Phase: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Phase, {scene, source, first, last});
}

bool DeviceLink::Get_CH_Type(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_CH_Type: scene(%d), channel(%d), channel_end(%d)\n", scene, first, last);
  return request(C::Get_CH_Type, {scene, source, first, last});
}

bool DeviceLink::Get_CH_Link(uint8_t scene) {
  logf("Get_CH_Link: scene(%d)\n", scene);
  // Scene-wide settings such as channel links need only the scene byte.
  return request(C::Get_CH_Link, {scene});
}

bool DeviceLink::Get_CH_Lock(uint8_t scene) {
  logf("Get_CH_Lock: scene(%d)\n", scene);
  return request(C::Get_CH_Lock, {scene});
}

bool DeviceLink::Get_All_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_All_Bypass: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_All_Bypass, {scene, source, first, last});
}

bool DeviceLink::Get_PEQ_Reset(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_PEQ_Reset: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_PEQ_Reset, {scene, source, first, last});
}

bool DeviceLink::Get_PEQ_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_PEQ_Bypass: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_PEQ_Bypass, {scene, source, first, last});
}

bool DeviceLink::Get_CH_Trim_Link(uint8_t scene) {
  logf("Get_CH_Trim_Link: scene(%d)\n", scene);
  return request(C::Get_CH_Trim_Link, {scene});
}

bool DeviceLink::Get_CH_Delay_Link(uint8_t scene) {
  logf("Get_CH_Delay_Link: scene(%d)\n", scene);
  return request(C::Get_CH_Delay_Link, {scene});
}

bool DeviceLink::Get_Ch_Solo(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Ch_Solo: scene(%d), channel(%d) to ch(%d)\n", scene, first, last);
  return request(C::Get_Ch_Solo, {scene, source, first, last});
}

bool DeviceLink::Get_Speaker_Config() {
  logf("Get_Speaker_Config\n");
  return request(C::Get_Speaker_Config);
}

bool DeviceLink::Get_HPF_Q_Fact_Mode(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_HPF_Q_Fact_Mode: scene(%d), ch_x(%d) ch_y(%d)\n", scene, first, last);
  return request(C::Get_HPF_Q_Fact_Mode, {scene, source, first, last});
}

bool DeviceLink::Get_LPF_Q_Fact_Mode(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_LPF_Q_Fact_Mode: scene(%d), ch_x(%d) ch_y(%d)\n", scene, first, last);
  return request(C::Get_LPF_Q_Fact_Mode, {scene, source, first, last});
}

bool DeviceLink::Get_Compressor(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Compressor: scene(%d), source(%d), ch(%d), ch_end(%d)\n", scene, source, first, last);
  return request(C::Get_Compressor, {scene, source, first, last});
}

bool DeviceLink::Get_Compressor_Ch_On(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Compressor_Ch_On: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Compressor_Ch_On, {scene, source, first, last});
}

bool DeviceLink::Get_Compressor2(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Compressor2: scene(%d), source(%d), ch(%d), ch_end(%d)\n", scene, source, first, last);
  return request(C::Get_Compressor2, {scene, source, first, last});
}

bool DeviceLink::Get_OutDistort(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_OutDistort: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_OutDistort, {scene, source, first, last});
}

bool DeviceLink::Get_Spk_Dist(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Spk_Dist: scene(%d), ch_x(%d) ch_y(%d)\n", scene, first, last);
  return request(C::Get_Spk_Dist, {scene, source, first, last});
}

bool DeviceLink::Get_Spk_Ohm() {
  logf("Get_Spk_Ohm\n");
  return request(C::Get_Spk_Ohm);
}

bool DeviceLink::Get_Ouput_Bridge(uint8_t scene, uint8_t source, uint8_t count) {
  logf("Get_Ouput_Bridge\n");
  // The bridge request sends a count in place of a first..last range.
  return request(C::Get_Ouput_Bridge, {scene, source, count});
}

// ---- Sources, inputs and mixer: setters ----

bool DeviceLink::Source_Switch_Ctrl(uint8_t source, bool direct) {
  logf("Source_Switch_Ctrl: source(0x%x)\n", source);
  // The source byte is logged in hex and sent unchanged.
  return send(C::Source_Switch_Ctrl, {source}, direct);
}

bool DeviceLink::Mix_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> masks,
                             bool direct) {
  // Each value is logged in hex because it is sent as a mask rather than as a number. The encoding
  // follows the row's Entry.
  each_channel(first, last, masks, [&](unsigned ch, int32_t m) {
    logf("Mix_Ch_Ctrl: scene(%d), source(%d), output_channel(%d), input_ch(0x%x)\n", scene, source, ch,
         static_cast<unsigned>(m));
  });
  return send_channels(C::Mix_Ch_Ctrl, {scene, source, first, last}, first, last, masks, direct);
}

bool DeviceLink::Remap_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t output_channel, std::span<const uint8_t> inputs,
                               bool direct) {
  for (uint8_t in : inputs) {
    logf("Remap_Ch_Ctrl: scene(%d), output_channel(%d), input_ch(%d)\n", scene, output_channel, in);
  }
  // The input bytes follow the three-byte header with no count in front of them. The device can
  // only tell how many inputs there are from the payload length.
  Payload p{scene, source, output_channel};
  p.insert(p.end(), inputs.begin(), inputs.end());
  return send(C::Remap_Ch_Ctrl, std::move(p), direct);
}

bool DeviceLink::Input_Trim_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                 std::span<const int32_t> gains, bool direct) {
  each_channel(first, last, gains, [&](unsigned ch, int32_t v) {
    logf("Input_Trim_Ctrl: scene(%d), channel(%d), gain(%d)\n", scene, ch, v);
  });
  return send_channels(C::Input_Trim_Ctrl, {scene, source, first, last}, first, last, gains, direct);
}

bool DeviceLink::Mute_Input_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                    std::span<const int32_t> mutes, bool direct) {
  each_channel(first, last, mutes, [&](unsigned ch, int32_t v) {
    logf("Mute_Input_Ch_Ctrl: scene(%d),source (%d), channel(%d), mute(%d)\n", scene, source, ch, v);
  });
  return send_channels(C::Mute_Input_Ch_Ctrl, {scene, source, first, last}, first, last, mutes, direct);
}

bool DeviceLink::Input_Phase_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                                  std::span<const int32_t> phases, bool direct) {
  each_channel(first, last, phases, [&](unsigned ch, int32_t v) {
    logf("Input_Phase_Ctrl: scene(%d), source(%d), channel(%d), phase(%d)\n", scene, source, ch, v);
  });
  return send_channels(C::Input_Phase_Ctrl, {scene, source, first, last}, first, last, phases, direct);
}

bool DeviceLink::Input_EQ_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t first_band, uint8_t last_band,
                               std::span<const InputEqBand> bands, bool direct) {
  Payload p{scene, source, channel, first_band, last_band};
  // The band count is checked before anything is appended. For example, bands 2~5 need 4 entries,
  // so 3 entries are refused. When last_band < first_band the check is skipped and only the
  // five-byte header is sent. Extra bands beyond the range are ignored by each_channel.
  if (last_band >= first_band && bands.size() < static_cast<size_t>(last_band - first_band) + 1) {
    logf("Input_EQ_Ctrl: %d bands for bands %d~%d, not sent\n", static_cast<int>(bands.size()), first_band, last_band);
    return false;
  }
  each_channel(first_band, last_band, bands, [&](unsigned band, const InputEqBand& b) {
    logf("Input_EQ_Ctrl: gain(%02f) ,freqValue(%d) ,qValue(%f) @band(%d) @ channel(%d) @scene(%d)\n",
         static_cast<double>(b.gain_db), b.freq_hz, static_cast<double>(b.q), band, channel, scene);
    // Logging and encoding happen in the same pass, so each band is appended in order right after
    // it is logged.
    append_input_eq_band(p, b);
  });
  return send(C::Input_EQ_Ctrl, std::move(p), direct);
}

bool DeviceLink::Input_Mix_Trim_Ctrl(uint8_t scene, uint8_t source, uint8_t input_channel, uint8_t first_output,
                                     uint8_t last_output, std::span<const int32_t> trims, bool direct) {
  each_channel(first_output, last_output, trims, [&](unsigned out, int32_t v) {
    logf("Input_Mix_Trim_Ctrl: scene(%d), source(%d), in_ch(%d),out_ch(%d), trim(%d)\n", scene, source, input_channel,
         out, v);
  });
  // The header carries the input channel ahead of the output range. Entries are then indexed by
  // output channel from first_output to last_output.
  return send_channels(C::Input_Mix_Trim_Ctrl, {scene, source, input_channel, first_output, last_output}, first_output,
                       last_output, trims, direct);
}

bool DeviceLink::Input_Ch_Threshold_Ctrl(int8_t threshold, bool direct) {
  logf("Input_Ch_Threshold_Ctrl:threshold(%d)\n", threshold);
  // The signed threshold goes out as its two's complement byte, so -20 is sent as 0xEC.
  return send(C::Input_Ch_Threshold_Ctrl, {static_cast<uint8_t>(threshold)}, direct);
}

bool DeviceLink::Input_Mix_Trim_Ctrl2(uint8_t scene, uint8_t source, uint8_t first_input, uint8_t last_input,
                                      uint8_t output_channel, std::span<const int32_t> trims, bool direct) {
  LogLine line;
  line.add("Input_Mix_Trim_Ctrl2: scene(%d), source(%d), in_channel(%d to %d),out_ch(%d), ", scene, source, first_input,
           last_input, output_channel);
  each_channel(first_input, last_input, trims,
               [&](unsigned in, int32_t v) { line.add("in_ch(%d)=trim(%d), ", in, v); });
  line.write();
  // In this form the range runs over input channels, and the single output channel sits after the
  // range in the five-byte header.
  return send_channels(C::Input_Mix_Trim_Ctrl2, {scene, source, first_input, last_input, output_channel}, first_input,
                       last_input, trims, direct);
}

bool DeviceLink::Sel_Remote_CH_Ctrl(uint16_t sel_ch, bool direct) {
  logf("Sel_Remote_CH_Ctrl sel_ch(%d) \n", sel_ch);
  Payload p;
  // The selection is a 16-bit field, so it goes through append_u16 rather than a single byte.
  append_u16(p, sel_ch);
  return send(C::Sel_Remote_CH_Ctrl, std::move(p), direct);
}

bool DeviceLink::Remote_CH_Volume_Ctrl(uint8_t value, bool direct) {
  return send(C::Remote_CH_Volume_Ctrl, {value}, direct);
}

bool DeviceLink::Mix_Type_Ctrl(uint8_t scene, uint8_t source, uint8_t type, bool direct) {
  logf("Mix_Type_Ctrl: scene(%d), source(%d), type(%d)\n", scene, source, type);
  return send(C::Mix_Type_Ctrl, {scene, source, type}, direct);
}

bool DeviceLink::Mix_Type2_Ctrl(uint8_t scene, uint8_t source, uint8_t type, bool direct) {
  logf("Mix_Type_Ctrl: scene(%d), source(%d), type(%d)\n", scene, source, type);
  return send(C::Mix_Type2_Ctrl, {scene, source, type}, direct);
}

bool DeviceLink::Mix_Source_Switch_Ctrl(uint8_t source, bool direct) {
  logf("Mix_Source_Switch_Ctrl: source(0x%x)\n", source);
  return send(C::Mix_Source_Switch_Ctrl, {source}, direct);
}

bool DeviceLink::Rem_Out_Ctrl(uint8_t remOut1, uint8_t remOut2, bool direct) {
  logf("Rem_Out_Ctrl remOut1(%d), remOut2(%d)\n", remOut1, remOut2);
  return send(C::Rem_Out_Ctrl, {remOut1, remOut2}, direct);
}

bool DeviceLink::Cross_Source_Mix_Ctrl(uint8_t scene, uint8_t source, uint8_t ch, uint8_t vice_source, uint8_t vice_ch,
                                       uint8_t vice_gain, bool direct) {
  logf(
      "Cross_Source_Mix_Ctrl: scene(0x%x), source(0x%x), ch(0x%x), vice_source(0x%x), vice_ch(0x%x), "
      "vice_gain(0x%x)\n",
      scene, source, ch, vice_source, vice_ch, vice_gain);
  // All six bytes are sent in argument order. The two vice_ fields name the second source and
  // channel that are mixed in.
  return send(C::Cross_Source_Mix_Ctrl, {scene, source, ch, vice_source, vice_ch, vice_gain}, direct);
}

bool DeviceLink::Cross_Source_Mix_Ctrl_CS47048(uint8_t scene, uint8_t source, uint8_t ch, uint8_t vice_source,
                                               uint8_t vice_ch, bool direct) {
  logf("Cross_Source_Mix_Ctrl_CS47048: scene(0x%x), source(0x%x), ch(0x%x), vice_source(0x%x), vice_ch(0x%x)\n", scene,
       source, ch, vice_source, vice_ch);
  // This form carries the channel last.
  return send(C::Cross_Source_Mix_Ctrl_CS47048, {scene, source, vice_source, vice_ch, ch}, direct);
}

bool DeviceLink::Noise_Gate_Ctrl(uint8_t onoff, bool direct) {
  logf("Noise_Gate_Ctrl onoff(%d)\n", onoff);
  return send(C::Noise_Gate_Ctrl, {onoff}, direct);
}

// ---- Sources, inputs and mixer: requests ----

bool DeviceLink::Get_Source_Config() {
  logf("Get_Source_Config\n");
  return request(C::Get_Source_Config);
}

bool DeviceLink::Get_Source() {
  logf("Get_Source\n");
  return request(C::Get_Source);
}

bool DeviceLink::Get_Mix_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Mix_Ch: scene(%d), output_channel(%d)\n", scene, first);
  return request(C::Get_Mix_Ch, {scene, source, first, last});
}

bool DeviceLink::Get_Remap_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Remap_Ch: scene(%d), output_channel(%d)\n", scene, first);
  return request(C::Get_Remap_Ch, {scene, source, first, last});
}

bool DeviceLink::Get_Input_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Input_Trim: scene(%d), channel(%d) to channel(%d)\n", scene, first, last);
  return request(C::Get_Input_Trim, {scene, source, first, last});
}

bool DeviceLink::Get_Mute_Input_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Mute_Input_Ch: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Mute_Input_Ch, {scene, source, first, last});
}

bool DeviceLink::Get_Phase_Input_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_Phase_Input_Ch: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_Phase_Input_Ch, {scene, source, first, last});
}

bool DeviceLink::Get_Input_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t first_band, uint8_t last_band) {
  logf("Get_Input_EQ: @ channel(%d) @scene(%d)\n", channel, scene);
  return request(C::Get_Input_EQ, {scene, source, channel, first_band, last_band});
}

bool DeviceLink::Get_Input_Mix_CH_Trim(uint8_t scene, uint8_t source, uint8_t input_channel, uint8_t first_output,
                                       uint8_t last_output) {
  logf("Get_Input_Mix_CH_Trim: scene(%d), in_channel(%d), out_ch_x(%d) to out_ch_y(%d)\n", scene, input_channel,
       first_output, last_output);
  return request(C::Get_Input_Mix_CH_Trim, {scene, source, input_channel, first_output, last_output});
}

bool DeviceLink::Get_Input_Threshold(uint8_t scene, uint8_t source, bool direct) {
  logf("Get_Input_Threshold: scene(%d), source(%d)\n", scene, source);
  // Unlike the other getters, this one goes through send with a caller-chosen direct flag, so the
  // row's Dispatch decides whether that flag is used.
  return send(C::Get_Input_Threshold, {scene, source}, direct);
}

bool DeviceLink::Get_Input_Noise(uint8_t first, uint8_t last, bool direct) {
  logf("Get_Input_Noise: ch_x(%d) to ch_y(%d)\n", first, last);
  // This getter also uses send. Its payload is only the channel range, with no scene or source.
  return send(C::Get_Input_Noise, {first, last}, direct);
}

bool DeviceLink::Get_Sel_Remote_CH() { return request(C::Get_Sel_Remote_CH); }

bool DeviceLink::Get_Mix_Type(uint8_t scene, uint8_t source) {
  logf("Get_Mix_Type: scene(%d), source(%d)\n", scene, source);
  return request(C::Get_Mix_Type, {scene, source});
}

bool DeviceLink::Get_Mix_Type2(uint8_t scene, uint8_t source) {
  logf("Get_Mix_Type2: scene(%d), source(%d)\n", scene, source);
  return request(C::Get_Mix_Type2, {scene, source});
}

bool DeviceLink::Get_InDistort(uint8_t scene, uint8_t source, uint8_t first, uint8_t last) {
  logf("Get_InDistort: scene(%d), channel(%d)\n", scene, first);
  return request(C::Get_InDistort, {scene, source, first, last});
}

bool DeviceLink::Get_Mix_Source() {
  logf("Get_Mix_Source\n");
  return request(C::Get_Mix_Source);
}

bool DeviceLink::Get_Rem_Out() {
  logf("Get_Rem_Out\n");
  return request(C::Get_Rem_Out);
}

bool DeviceLink::Get_Mix_Source2(uint8_t scene, uint8_t source, uint8_t ch) {
  logf("Get_Mix_Source2\n");
  // This form pads the channel with three zero bytes, giving a six-byte payload.
  return request(C::Get_Mix_Source2, {scene, source, ch, 0, 0, 0});
}

bool DeviceLink::Get_Mix_Source2_CS47048(uint8_t scene, uint8_t source, uint8_t ch) {
  logf("Get_Mix_Source2\n");
  // The CS47048 form puts two zero bytes before the channel. This mirrors its setter, which
  // carries the channel last.
  return request(C::Get_Mix_Source2_CS47048, {scene, source, 0, 0, ch});
}

bool DeviceLink::Get_Noise_Gate() {
  logf("Get_Noise_Gate\n");
  return request(C::Get_Noise_Gate);
}

// ---- DSP-wide ----

bool DeviceLink::Factory_Preset_Ctrl(uint8_t mode) {
  logf("Factory_Preset_Ctrl: mode(%d)\n", mode);
  // This setter goes through request rather than send, so the caller cannot choose the direct
  // path.
  return request(C::Factory_Preset_Ctrl, {mode});
}

bool DeviceLink::Get_Factory_Preset() {
  logf("Get_Speaker_Config\n");
  return request(C::Get_Factory_Preset);
}

bool DeviceLink::Setup_Mode_Ctrl(uint8_t mode) {
  logf("Setup_Mode_Ctrl: mode(%d)\n", mode);
  return request(C::Setup_Mode_Ctrl, {mode});
}

bool DeviceLink::Get_Setup_Mode() {
  logf("Get_Speaker_Config\n");
  return request(C::Get_Setup_Mode);
}

bool DeviceLink::Auto_Effection_Ctrl(uint8_t scene, uint8_t on, bool direct) {
  return send(C::Auto_Effection_Ctrl, {scene, on}, direct);
}

bool DeviceLink::Get_AUTO_ON() {
  logf("Get_AUTO_ON\n");
  return request(C::Get_AUTO_ON);
}

bool DeviceLink::IRC_Active_Bypass_Ctrl(uint8_t scene, uint8_t value, bool direct) {
  return send(C::IRC_Active_Bypass_Ctrl, {scene, value}, direct);
}

bool DeviceLink::CS_Auto_Setting_Ctrl(std::span<const uint8_t> block, bool direct) {
  // The block must be exactly SPEAKER_SETTING_BLOCK bytes. Both shorter and longer blocks are
  // refused, and an accepted block is copied byte for byte.
  if (block.size() != SPEAKER_SETTING_BLOCK) {
    logf("CS_Auto_Setting_Ctrl: block of %d bytes, not sent\n", static_cast<int>(block.size()));
    return false;
  }
  return send(C::CS_Auto_Setting_Ctrl, Payload(block.begin(), block.end()), direct);
}

namespace {
// Builds two little-endian 32-bit words, address then data. For example, address 0x12345678
// becomes 78 56 34 12. The two hex log lines show the eight bytes exactly as sent.
Payload mem_payload(uint32_t address, uint32_t data) {
  logf("Get_MemData: addr(0x%08x), data(0x%08x)\n", address, data);
  Payload p;
  append_u32_le(p, address);
  append_u32_le(p, data);
  logf("addr %02x, %02x, %02x, %02x\n", p[0], p[1], p[2], p[3]);
  logf("data %02x, %02x, %02x, %02x\n", p[4], p[5], p[6], p[7]);
  return p;
}
}  // namespace

bool DeviceLink::Set_MemData(uint32_t address, uint32_t data, bool direct) {
  return send(C::Set_MemData, mem_payload(address, data), direct);
}

// The read sends a zero data word, so the payload keeps the same eight-byte shape as the write.
bool DeviceLink::Get_MemData(uint32_t address) { return request(C::Get_MemData, mem_payload(address, 0)); }

// ---- Calibration ----

bool DeviceLink::IRC_Ctrl(uint8_t on, uint16_t ircch, uint8_t irc_eqmode, bool direct) {
  // The log shows the caller's direct choice as syncMode. The payload is on, ircch as 16 bits,
  // then irc_eqmode.
  logf("IRC_Ctrl: on(%d), ircch=0x%x, irc_eqmode = %d, syncMode(%d)\n", on, ircch, irc_eqmode, direct ? 1 : 0);
  Payload p{on};
  append_u16(p, ircch);
  p.push_back(irc_eqmode);
  return send(C::IRC_Ctrl, std::move(p), direct);
}

bool DeviceLink::IRC_Get() {
  logf("IRC_Get\n");
  return request(C::IRC_Get);
}

bool DeviceLink::IRC_Get_Distance(uint8_t first, uint8_t last) {
  logf("IRC_Get_Distance from ch(%d) to ch_end(%d)\n", first, last);
  // Calibration range requests carry only first and last, with no scene or source.
  return request(C::IRC_Get_Distance, {first, last});
}

bool DeviceLink::IRC_Get_Trim(uint8_t first, uint8_t last) {
  logf("IRC_Get_Trim from ch(%d) to ch_end(%d)\n", first, last);
  return request(C::IRC_Get_Trim, {first, last});
}

bool DeviceLink::IRC_Get_EQ(uint8_t channel, uint8_t first_band, uint8_t last_band) {
  logf("IRC_Get_EQ: from band(%d) to band_end(%d) @channel(%d)\n", first_band, last_band, channel);
  // Band-based calibration requests carry the channel followed by a band range.
  return request(C::IRC_Get_EQ, {channel, first_band, last_band});
}

bool DeviceLink::IRC_Get_Spk_Size(uint8_t first, uint8_t last) {
  logf("IRC_Get_Spk_Size from ch(%d) to ch_end(%d)\n", first, last);
  return request(C::IRC_Get_Spk_Size, {first, last});
}

bool DeviceLink::IRC_Get_Spk_Phase(uint8_t first, uint8_t last) {
  logf("IRC_Get_Spk_Phase from ch(%d) to ch_end(%d)\n", first, last);
  return request(C::IRC_Get_Spk_Phase, {first, last});
}

bool DeviceLink::IRC_Get_Spk_Level(uint8_t first, uint8_t last) {
  logf("IRC_Get_Spk_Level from ch(%d) to ch_end(%d)\n", first, last);
  return request(C::IRC_Get_Spk_Level, {first, last});
}

bool DeviceLink::IRC_Get_Spectrum(uint8_t channel, uint8_t first_band, uint8_t last_band) {
  logf("IRC_Get_Spectrum: from band(%d) to band_end(%d) @channel(%d)\n", first_band, last_band, channel);
  return request(C::IRC_Get_Spectrum, {channel, first_band, last_band});
}

bool DeviceLink::IRC_Get_Noise_Level(uint8_t first, uint8_t last) {
  logf("IRC_Get_Noise_Level from ch(%d) to ch_end(%d)\n", first, last);
  return request(C::IRC_Get_Noise_Level, {first, last});
}

bool DeviceLink::IRC_Get_RTA() {
  logf("IRC_Get_RTA\n");
  return request(C::IRC_Get_RTA);
}

bool DeviceLink::IRC_Set_Test_Mic(uint8_t on, bool direct) {
  logf("IRC_Set_Test_Mic: on(%d)\n", on);
  return send(C::IRC_Set_Test_Mic, {on}, direct);
}

bool DeviceLink::IRC_Sel_Test_Module(uint8_t module, bool direct) {
  logf("IRC_Sel_Test_Module: Module(0x%x), syncMode(%d)\n", module, direct ? 1 : 0);
  // The module byte is logged in hex together with the direct choice, then sent unchanged.
  return send(C::IRC_Sel_Test_Module, {module}, direct);
}

// ---- Microcontroller ----

bool DeviceLink::MCU_Enter_Upg_Mode() {
  logf("MCU_Enter_Upg_Mode\n");
  return request(C::MCU_Enter_Upg_Mode);
}

bool DeviceLink::Get_Flash_Version() {
  logf("Get_Flash_Version\n");
  return request(C::Get_Flash_Version);
}

bool DeviceLink::Get_Bootloader_Version() {
  logf("Get_Bootloader_Version\n");
  return request(C::Get_Bootloader_Version);
}

bool DeviceLink::Get_Password() { return request(C::Get_Password); }

bool DeviceLink::SetPWD(std::string_view pwd, std::string_view remark) {
  // The password itself never reaches the log.
  logf("SetPWD len(%d), remark len(%d)\n", static_cast<int>(pwd.size()), static_cast<int>(remark.size()));
  // Both lengths are checked before anything is built, so neither string is ever cut short. A
  // too-long value refuses the whole call.
  if (pwd.size() > PASSWORD_BYTES || remark.size() > REMARK_BYTES) {
    logf("SetPWD: password or remark too long, not sent\n");
    return false;
  }
  Payload p;
  // Each string goes out with its length in front, password first and remark second. For example,
  // a three-character remark becomes its length followed by its three bytes.
  append_counted(p, bytes_of(pwd));
  append_counted(p, bytes_of(remark));
  return request(C::SetPWD, std::move(p));
}

// The device-info request has an empty payload, but it goes through send so the caller can pick
// the direct path.
bool DeviceLink::Get_Device_Info(bool direct) { return send(C::Get_Device_Info, {}, direct); }

bool DeviceLink::MCU_Reboot_Ctrl() {
  logf("MCU_Reboot_Ctrl\n");
  return request(C::MCU_Reboot_Ctrl);
}

bool DeviceLink::Factory_Default() { return request(C::Factory_Default); }

bool DeviceLink::Get_Delay_Power_Off_Time() {
  logf("Get_Delay_Power_Off_Time\n");
  return request(C::Get_Delay_Power_Off_Time);
}

bool DeviceLink::Set_Power_Off_Time(uint16_t delay_ms, bool direct) {
  // The delay is a 16-bit field, so values up to 65535 ms fit.
  logf("Set_Power_Off_Time = %dms\n", delay_ms);
  Payload p;
  append_u16(p, delay_ms);
  return send(C::Set_Power_Off_Time, std::move(p), direct);
}

bool DeviceLink::Get_Acc() {
  logf("Get_Acc\n");
  return request(C::Get_Acc);
}

bool DeviceLink::Set_Acc(uint8_t delay, bool direct) {
  logf("Set_Acc delay:%d\n", delay);
  return send(C::Set_Acc, {delay}, direct);
}

bool DeviceLink::Get_Usb_Power_Pin() {
  logf("Get_Usb_Power_Pin\n");
  return request(C::Get_Usb_Power_Pin);
}

bool DeviceLink::Set_Usb_Power_Pin(uint8_t value, bool direct) {
  logf("Set_Usb_Power_Pin value:%d\n", value);
  return send(C::Set_Usb_Power_Pin, {value}, direct);
}

// ---- Scenes in flash ----

bool DeviceLink::SaveScene(uint8_t scene, uint8_t immediately) {
  logf("SaveScene scene(%d) immediately=%d\n", scene, immediately);
  // Both bytes go out as given. The second byte tells the device whether to save at once.
  return request(C::SaveScene, {scene, immediately});
}

bool DeviceLink::ReadScene(uint8_t from_scene, uint8_t to_scene) {
  logf("ReadScene from scene(%d) to scene(%d)\n", from_scene, to_scene);
  return request(C::ReadScene, {from_scene, to_scene});
}

bool DeviceLink::DeleteScene(uint8_t scene) {
  logf("DeleteScene scene(%d)\n", scene);
  return request(C::DeleteScene, {scene});
}

bool DeviceLink::SetSceneName(uint8_t scene, std::string_view name) {
  // The name may hold any bytes (a file's, a user's): the log gets it escaped, so neither a control
  // character nor the padding zeros reach the log raw.
  const std::string shown = PrintableText(name.substr(0, name.find('\0')));
  // The logged length is the full size, padding included, while the shown text stops at the first
  // zero.
  logf("SetSceneName scene(%d), len(%d), (name)%s\n", scene, static_cast<int>(name.size()), shown.c_str());
  Payload p{scene};
  // The name is sent whole, including any padding zeros, with its length in front.
  append_counted(p, bytes_of(name));
  return request(C::SetSceneName, std::move(p));
}

bool DeviceLink::Get_Scene_Name(uint8_t scene) { return request(C::Get_Scene_Name, {scene}); }

bool DeviceLink::SetSceneProfile(uint8_t scene, uint16_t offset, std::span<const uint8_t> data) {
  logf("SetSceneProfile scene(%d)\n", scene);
  Payload p{scene};
  // The 16-bit offset comes before the counted data, so the device learns where the bytes go
  // before it reads them.
  append_u16(p, offset);
  append_counted(p, data);
  return request(C::SetSceneProfile, std::move(p));
}

bool DeviceLink::GetSceneProfile(uint8_t scene, uint16_t start, uint8_t data_len) {
  logf("GetSceneProfile scene(%d), start = %d, data_len = %d\n", scene, start, data_len);
  Payload p{scene};
  // The read takes a 16-bit start and a one-byte length, so a single request returns at most 255
  // bytes.
  append_u16(p, start);
  p.push_back(data_len);
  return request(C::GetSceneProfile, std::move(p));
}

// The one byte is passed through unchanged.
bool DeviceLink::Get_Flash_Request_0D(uint8_t value) { return request(C::Get_Flash_Request_0D, {value}); }

bool DeviceLink::Get_Current_Scene() { return request(C::Get_Current_Scene); }

bool DeviceLink::Get_Valid_Scenes() { return request(C::Get_Valid_Scenes); }

// ---- Karaoke ----

bool DeviceLink::KTV_Ctrl(KtvEffect effect, int32_t value, bool direct) {
  const auto n = static_cast<uint8_t>(effect);
  // Only effect numbers 1 to 10 are accepted. Zero or anything above 10 returns false before any
  // row is looked up.
  if (n < 1 || n > 10) return false;
  // The ten karaoke setter ids are consecutive in CommandId, starting at KTV_Mic_Vol_Ctrl. For
  // example, effect 3 maps to the id two places later, KTV_Howling_Ctrl.
  const auto id = static_cast<CommandId>(static_cast<uint16_t>(C::KTV_Mic_Vol_Ctrl) + n - 1);
  Payload p;
  // The row's Entry sets the value's width on the wire, and config() supplies the link settings
  // the encoder may need.
  append_entry(p, command_row(id).entry, static_cast<float>(value), config());
  return send(id, std::move(p), direct);
}

bool DeviceLink::KTV_Get(KtvEffect effect) {
  const auto n = static_cast<uint8_t>(effect);
  if (n < 1 || n > 10) return false;
  // Getters use the same offset into their own consecutive block. For example, effect 10 maps to
  // KTV_Get_Treble_Gain, nine places after KTV_Get_Mic_Vol.
  return request(static_cast<CommandId>(static_cast<uint16_t>(C::KTV_Get_Mic_Vol) + n - 1));
}

}  // namespace rm
