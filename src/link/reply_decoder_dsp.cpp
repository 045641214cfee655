// CMD_DSP replies (dsp_ack_process): one row per subcommand says how its payload decodes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "base/log.h"
#include "link/dsp_subcommands.h"
#include "link/messages.h"
#include "link/payload_layouts.h"
#include "link/reply_decoder.h"
#include "link/reply_reader.h"
#include "link/update_records.h"

namespace rm {

namespace {

enum class Reply : uint8_t {
  Unsupported,   // "!!! NOT SUPPORT MSG"
  Ignored,       // known, carries nothing
  LogOnly,       // only the common log line
  SourceConfig,  // logged source list
  Value,         // p0 by value
  SignedValue,   // p0 sign-extended, by value
  WordValue,     // p0 * 256 + p1 by value
  Filter,
  EqBand,
  Delay,
  Trim,
  ChannelValue,
  Mix,
  Link,
  Lock,
  IrcStatus,
  IrcDistance,
  IrcTrim,
  IrcSmall,  // size, phase
  IrcWhole,  // level, noise level
  IrcEq,
  IrcSpectrum,
  InputBlock,
  InputEq,
  InputMixTrim,
  InputNoise,
  SpkConfig,
  MixType,
  QFact,
  Compressor,
  Compressor2,
  InputDistort,
  OutputDistort,
  MemData,
  SpkDist,
  RemOut,
  CrossMix,
  CrossMixCs47048,
  Bridge,
};

constexpr std::array<Reply, DSP_SUBCOMMAND_COUNT> make_reply_table() {
  std::array<Reply, DSP_SUBCOMMAND_COUNT> t{};
  t.fill(Reply::Unsupported);
  t[DSP_SOURCE_CONFIG] = Reply::SourceConfig;
  t[DSP_SOURCE_SWITCH] = Reply::Value;
  t[DSP_VOLUME] = Reply::SignedValue;
  t[DSP_SUBWOOFER_VOLUME] = Reply::SignedValue;
  t[DSP_MUTE] = Reply::Value;
  t[DSP_FILTER_SET] = Reply::Filter;
  t[DSP_EQ_CH] = Reply::EqBand;
  t[DSP_DELAY_CH] = Reply::Delay;
  t[DSP_TRIM_CH] = Reply::Trim;
  t[DSP_MUTE_CH] = Reply::ChannelValue;
  t[DSP_PHASE_CH] = Reply::ChannelValue;
  t[DSP_MIX_CH] = Reply::Mix;
  t[DSP_REMAP_CH] = Reply::Ignored;
  t[DSP_CH_TYPE] = Reply::ChannelValue;
  t[DSP_CH_LINK] = Reply::Link;
  t[DSP_CH_LOCK] = Reply::Lock;
  t[DSP_BYPASS] = Reply::Ignored;
  t[DSP_EQ_RESET] = Reply::LogOnly;
  t[DSP_EQ_BYPASS] = Reply::ChannelValue;
  t[DSP_IRC_CTRL] = Reply::IrcStatus;
  t[DSP_IRC_DISTANCE] = Reply::IrcDistance;
  t[DSP_IRC_TRIM] = Reply::IrcTrim;
  t[DSP_IRC_EQ] = Reply::IrcEq;
  t[DSP_IRC_SPK_SIZE] = Reply::IrcSmall;
  t[DSP_IRC_SPK_PHASE] = Reply::IrcSmall;
  t[DSP_IRC_SPK_LEVEL] = Reply::IrcWhole;
  t[DSP_IRC_SPECTRUM] = Reply::IrcSpectrum;
  t[DSP_IRC_NOISE_LEVEL] = Reply::IrcWhole;
  t[DSP_IRC_RTA] = Reply::Ignored;
  t[DSP_INPUT_TRIM_CH] = Reply::InputBlock;
  t[DSP_INPUT_CH_MUTE] = Reply::InputBlock;
  t[DSP_INPUT_CH_PHASE] = Reply::InputBlock;
  t[DSP_INPUT_EQ_CH] = Reply::InputEq;
  t[DSP_INPUT_MIX_CH_TRIM] = Reply::InputMixTrim;
  t[DSP_INPUT_THRESHOLD] = Reply::SignedValue;
  t[DSP_INPUT_NOISE] = Reply::InputNoise;
  t[DSP_CH_TRIM_LINK] = Reply::Link;
  t[DSP_CH_DELAY_LINK] = Reply::Link;
  t[DSP_SEL_REMOTE_CH] = Reply::WordValue;
  t[DSP_CH_SOLO] = Reply::ChannelValue;
  t[DSP_SPK_CH_CONFIG] = Reply::SpkConfig;
  t[DSP_MIX_TYPE] = Reply::MixType;
  t[DSP_HPF_Q_FACT_MODE] = Reply::QFact;
  t[DSP_LPF_Q_FACT_MODE] = Reply::QFact;
  t[DSP_FACTORY_PRESET] = Reply::Value;
  t[DSP_SETUP_MODE] = Reply::Value;
  t[DSP_AUTO_EFFECTION_ON_OFF_CONTROL] = Reply::Value;
  t[DSP_COMPRESSOR_SETTING] = Reply::Compressor;
  t[DSP_AMP_MUTE] = Reply::Value;
  t[DSP_INPUT_CH_DISTORT] = Reply::InputDistort;
  t[DSP_OUTPUT_CH_DISTORT] = Reply::OutputDistort;
  t[DSP_MEM_DATA] = Reply::MemData;
  t[DSP_SPK_DIST] = Reply::SpkDist;
  t[DSP_MIX_SOURCE_SWITCH] = Reply::Value;
  t[DSP_REM_OUT] = Reply::RemOut;
  t[DSP_DSP_STATUS] = Reply::Value;
  t[DSP_CROSS_SOURCE_MIX] = Reply::CrossMix;
  t[DSP_COMPRESSOR_ON_CH] = Reply::ChannelValue;
  t[DSP_COMPRESSOR_SETTING2] = Reply::Compressor2;
  t[DSP_SPK_OHM] = Reply::Value;
  t[DSP_OUPUT_BRIDGE] = Reply::Bridge;
  t[DSP_CROSS_SOURCE_MIX_CS47048] = Reply::CrossMixCs47048;
  t[DSP_NOISE_GATE] = Reply::Value;
  return t;
}

constexpr auto REPLY_TABLE = make_reply_table();

Reply reply_kind(uint8_t subcmd) {
  if (subcmd < REPLY_TABLE.size()) return REPLY_TABLE[subcmd];
  return subcmd == DSP_MIX_TYPE2 ? Reply::MixType : Reply::Unsupported;
}

// Bytes before the first per-channel entry, for the replies whose header is not fixed by the
// entry loop alone; a reply shorter than its header posts nothing.
size_t header_size(Reply kind) {
  switch (kind) {
    case Reply::Value:
    case Reply::SignedValue:
    case Reply::SourceConfig:
    case Reply::SpkConfig: return 1;
    case Reply::WordValue:
    case Reply::Lock:
    case Reply::RemOut:
    case Reply::IrcDistance:
    case Reply::IrcTrim:
    case Reply::IrcSmall:
    case Reply::IrcWhole:
    case Reply::InputNoise:
    case Reply::Link: return 2;
    case Reply::MixType:
    case Reply::IrcEq:
    case Reply::IrcSpectrum:
    case Reply::InputDistort:
    case Reply::OutputDistort:
    case Reply::Bridge: return 3;
    case Reply::Filter:
    case Reply::Delay:
    case Reply::Trim:
    case Reply::ChannelValue:
    case Reply::Mix:
    case Reply::InputBlock:
    case Reply::QFact:
    case Reply::SpkDist:
    case Reply::Compressor2: return 4;
    case Reply::EqBand:
    case Reply::InputEq:
    case Reply::InputMixTrim:
    case Reply::CrossMixCs47048: return 5;
    case Reply::CrossMix: return 6;
    case Reply::MemData: return 8;
    case Reply::Compressor: return 15;
    case Reply::Unsupported:
    case Reply::Ignored:
    case Reply::LogOnly:
    case Reply::IrcStatus:  // each status needs its own bytes
      return 0;
  }
  return 0;
}

// A value from a count of steps: steps / per_unit, in double, rounded once to float.
float from_steps(int64_t steps, int per_unit) {
  return static_cast<float>(static_cast<double>(steps) / static_cast<double>(per_unit));
}

// Records are value-initialised, so every field not filled by a reply is zero.
template <class T>
std::unique_ptr<T> make_record() {
  return std::make_unique<T>();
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
BandFields band_at(const ReplyReader& p, size_t offset) {
  return {p.u16(offset), from_steps(p.u8(offset + 2) * 100 + p.u8(offset + 3), 100), p.u8(offset + 4),
          p.u8(offset + 5)};
}
// Band gain: (whole byte + tenths digit / 10) - 18.
float band_gain(int whole, uint8_t tenths) { return from_steps((whole - 18) * 10 + tenths, 10); }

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

void ReplyDecoder::post_dsp_value(uint8_t subcmd, int64_t value) {
  link_.poster().post_value(WindowSlot::Main, WM_READ_DSP_VALUE, subcmd, value);
}

void ReplyDecoder::dsp_ack_process(const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const uint32_t count = ++dsp_reply_count_;
  // One call per line, so lines of other threads cannot land inside it.
  char number[4];
  const char* name = dsp_log_name(subcmd);
  if (name == nullptr) {
    std::snprintf(number, sizeof number, "%d", subcmd);
    name = number;
  }
  logf("dsp_ack_process %d, cmd(0x%08x), OP(%02x), %s\n", static_cast<int>(count), subcmd, optype, name);

  const Reply kind = reply_kind(subcmd);
  if (kind == Reply::Unsupported) {
    logf("!!! NOT SUPPORT MSG\n");
    return;
  }
  if (optype == OP_ACK) {
    if (subcmd == DSP_VOLUME) logf("DSP_VOLUME OP_ACK\n");
    if (subcmd == DSP_CH_TYPE) logf("DSP_CH_TYPE OP_ACK\n");
    return;
  }
  if (optype != OP_UPDATE) return;
  const ReplyReader p(body + 2, payload_length);
  if (!p.has(0, header_size(kind))) {
    logf("dsp_ack_process: reply of %d bytes is shorter than its header\n", static_cast<int>(payload_length));
    return;
  }
  if (kind == Reply::IrcStatus) {
    dsp_calibration_status(p);
  } else {
    dsp_update(subcmd, p);
  }
}

void ReplyDecoder::dsp_calibration_status(const ReplyReader& p) {
  if (!p.has(0, 1)) return;
  const uint8_t status = p.u8(0);
  if (status >= IRC_STATUS_NAMES.size()) return;
  int64_t value = 0;
  if (status == IRC_RET_TEST_FAIL) {
    if (!p.has(4, 1)) return;
    const uint8_t reason = p.u8(4);
    if (reason >= IRC_FAIL_NAMES.size()) return;
    logf("IRC_RET_TEST_FAIL->%s\n", IRC_FAIL_NAMES[reason]);
    value = reason;
  } else if (status == IRC_RET_SPEAKER_RTA_UPDATE || status == IRC_RET_EQ_DATA_UPDATE) {
    if (!p.has(1, 1)) return;
    logf("%s\n", IRC_STATUS_NAMES[status]);
    value = p.u8(1);
  } else {
    if (!p.has(3, 1)) return;
    logf("%s\n", IRC_STATUS_NAMES[status]);
    value = p.u8(3);
  }
  link_.poster().post_value(WindowSlot::Calibration, WM_READ_IRC_VALUE, status, value);
}

void ReplyDecoder::dsp_update(uint8_t subcmd, const ReplyReader& p) {
  MessagePoster& poster = link_.poster();
  const auto post = [&](std::unique_ptr<Record> record) {
    poster.post_record(WindowSlot::Main, WM_READ_DSP_VALUE, subcmd, std::move(record));
  };
  const auto post_irc = [&](std::unique_ptr<Record> record) {
    poster.post_record(WindowSlot::Calibration, WM_READ_IRC_VALUE, subcmd, std::move(record));
  };
  const Reply kind = reply_kind(subcmd);
  switch (kind) {
    case Reply::Unsupported:
    case Reply::Ignored:
    case Reply::LogOnly:
    case Reply::IrcStatus: return;
    case Reply::SourceConfig: {
      const uint8_t n = p.u8(0);
      logf("DSP_SOURCE_CONFIG update total source=%d -->\n", n);
      for (unsigned i = 0; i < n && p.has(1 + i, 1); ++i) logf("source%d = %d\n", i, p.u8(1 + i));
      return;
    }
    case Reply::Value: post_dsp_value(subcmd, p.u8(0)); return;
    case Reply::SignedValue: post_dsp_value(subcmd, p.s8(0)); return;
    case Reply::WordValue: post_dsp_value(subcmd, p.u8(0) * 256 + p.u8(1)); return;
    case Reply::Filter:
      p.for_each_entry(4, p.u8(2), p.u8(3), 8, [&](unsigned c, size_t at) {
        auto r = make_record<FilterUpdate>();
        r->scene = p.u8(0);
        r->channel = c;
        r->hp_type = p.u8(at);
        r->hp_freq = p.u16(at + 1);
        r->hp_slope = p.u8(at + 3);
        r->lp_type = p.u8(at + 4);
        r->lp_freq = p.u16(at + 5);
        r->lp_slope = p.u8(at + 7);
        post(std::move(r));
      });
      return;
    case Reply::EqBand:
    case Reply::InputEq:
      p.for_each_entry(5, p.u8(3), p.u8(4), 6, [&](unsigned band, size_t at) {
        const BandFields f = band_at(p, at);
        auto r = make_record<EqBandUpdate>();
        r->scene = p.u8(0);
        r->channel = p.u8(2);
        r->band = band;
        r->freq = f.freq;
        r->Q = f.q;
        if (kind == Reply::EqBand) {
          r->gain = band_gain(f.gain_byte & 0x1F, f.gain_tenths);
          r->type = f.gain_byte >> 5;
        } else {
          r->gain = band_gain(f.gain_byte, f.gain_tenths);
        }
        post(std::move(r));
      });
      return;
    case Reply::Delay:
      p.for_each_entry(4, p.u8(2), p.u8(3), 3, [&](unsigned c, size_t at) {
        auto r = make_record<DelayUpdate>();
        r->scene = p.u8(0);
        r->channel = c;
        r->delay = from_steps(p.u8(at) * 1000 + p.u16(at + 1), 1000);
        post(std::move(r));
      });
      return;
    case Reply::Trim: {
      const bool two_bytes = entry_width(Entry::Trim, link_.config()) == 2;
      p.for_each_entry(4, p.u8(2), p.u8(3), two_bytes ? 2 : 1, [&](unsigned c, size_t at) {
        auto r = make_record<TrimUpdate>();
        r->scene = p.u8(0);
        r->channel = c;
        r->trim = two_bytes ? -from_steps(p.u8(at) * 100 + p.u8(at + 1), 100) : static_cast<float>(p.s8(at));
        post(std::move(r));
      });
      return;
    }
    case Reply::ChannelValue:
      p.for_each_entry(4, p.u8(2), p.u8(3), 1, [&](unsigned c, size_t at) {
        auto r = make_record<ChannelValueUpdate>();
        r->scene = p.u8(0);
        r->channel = c;
        r->value = p.u8(at);
        post(std::move(r));
      });
      return;
    case Reply::Mix: {
      const bool wide = entry_width(Entry::Mask, link_.config()) == 2;
      p.for_each_entry(4, p.u8(2), p.u8(3), wide ? 2 : 1, [&](unsigned c, size_t at) {
        auto r = make_record<MixUpdate>();
        r->scene = p.u8(0);
        r->source = p.u8(1);
        r->channel = c;
        r->input_mask = wide ? p.u16(at) : p.u8(at);
        post(std::move(r));
      });
      return;
    }
    case Reply::Link: {
      auto r = make_record<LinkUpdate>();
      r->scene = p.u8(0);
      r->link = p.u8(1);
      const int32_t pairs =
          std::clamp<int32_t>(link_.config().link_channel_count / 2, 0, static_cast<int32_t>(r->pairs.size()));
      for (int32_t i = 0; i < pairs && p.has(2 + i, 1); ++i) r->pairs[i] = p.u8(2 + i);
      post(std::move(r));
      return;
    }
    case Reply::Lock: {
      auto r = make_record<LockUpdate>();
      r->scene = p.u8(0);
      r->lock = p.u8(1);
      post(std::move(r));
      return;
    }
    case Reply::IrcDistance:
    case Reply::IrcTrim:
    case Reply::IrcSmall:
    case Reply::IrcWhole: {
      const size_t width = kind == Reply::IrcDistance ? 2 : 1;
      p.for_each_entry(2, p.u8(0), p.u8(1), width, [&](unsigned c, size_t at) {
        auto r = make_record<IrcChannelValue>();
        r->channel = c;
        if (kind == Reply::IrcDistance) {
          r->real = from_steps(p.u8(at) * 100 + p.u8(at + 1), 100);
        } else if (kind == Reply::IrcTrim) {
          r->real = static_cast<float>(p.u8(at));
        } else if (kind == Reply::IrcSmall) {
          r->small = p.u8(at);
        } else {
          r->whole = p.u8(at);
        }
        post_irc(std::move(r));
      });
      return;
    }
    case Reply::IrcEq:
      p.for_each_entry(3, p.u8(1), p.u8(2), 6, [&](unsigned band, size_t at) {
        const BandFields f = band_at(p, at);
        auto r = make_record<IrcEqBand>();
        r->channel = p.u8(0);
        r->band = band;
        r->freq = static_cast<uint32_t>(f.freq);
        r->Q = f.q;
        r->gain = band_gain(f.gain_byte, f.gain_tenths);
        post_irc(std::move(r));
      });
      return;
    case Reply::IrcSpectrum:
      p.for_each_entry(3, p.u8(1), p.u8(2), 5, [&](unsigned band, size_t at) {
        auto r = make_record<IrcSpectrumBand>();
        r->channel = p.u8(0);
        r->band = band;
        r->freq = from_steps(p.u16(at) * 100 + p.u8(at + 2), 100);
        r->gain = from_steps(p.s8(at + 3) * 100 + p.s8(at + 4), 100);
        post_irc(std::move(r));
      });
      return;
    case Reply::InputBlock: {
      auto r = make_record<InputChannelBlock>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      r->first = p.u8(2);
      r->last = p.u8(3);
      p.for_each_entry(4, r->first, r->last, 1, [&](unsigned c, size_t at) {
        if (c < BLOCK_CHANNELS) r->values[c] = p.s8(at);
      });
      post(std::move(r));
      return;
    }
    case Reply::InputMixTrim: {
      auto r = make_record<InputMixTrimBlock>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      r->input_channel = p.u8(2);
      r->first_output = p.u8(3);
      r->last_output = p.u8(4);
      p.for_each_entry(5, r->first_output, r->last_output, 1, [&](unsigned c, size_t at) {
        const unsigned k = c - r->first_output;
        if (k < BLOCK_CHANNELS) r->trims[k] = p.s8(at);
      });
      post(std::move(r));
      return;
    }
    case Reply::InputNoise: {
      auto r = make_record<InputNoiseBlock>();
      r->first = p.u8(0);
      r->last = p.u8(1);
      p.for_each_entry(2, r->first, r->last, 2, [&](unsigned c, size_t at) {
        if (c < BLOCK_CHANNELS) { r->noise[c] = from_steps((p.u8(at) - 100) * 10 + p.u8(at + 1), 10); }
      });
      const WindowSlot target = link_.config().noise_to_main != 0 ? WindowSlot::Main : WindowSlot::InputNoise;
      poster.post_record(target, WM_READ_DSP_VALUE, subcmd, std::move(r));
      return;
    }
    case Reply::SpkConfig: {
      auto r = make_record<SpkConfigUpdate>();
      r->spk_cfg = p.u8(0);
      post(std::move(r));
      return;
    }
    case Reply::MixType: {
      auto r = make_record<MixTypeUpdate>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      r->mix_type = p.u8(2);
      post(std::move(r));
      return;
    }
    case Reply::QFact: {
      auto r = make_record<QFactBlock>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      r->first = p.u8(2);
      r->last = p.u8(3);
      p.for_each_entry(4, r->first, r->last, 1, [&](unsigned c, size_t at) {
        if (c < BLOCK_CHANNELS) r->modes[c] = p.u8(at);
      });
      post(std::move(r));
      return;
    }
    case Reply::SpkDist: {
      auto r = make_record<SpkDistBlock>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      r->first = p.u8(2);
      r->last = p.u8(3);
      p.for_each_entry(4, r->first, r->last, 2, [&](unsigned c, size_t at) {
        if (c < BLOCK_CHANNELS) r->distances[c] = p.u16(at);
      });
      post(std::move(r));
      return;
    }
    case Reply::Compressor: {
      // One settings block after the bypass byte, repeated in every channel's record.
      const float noise = from_steps((p.u8(5) - 100) * 10 + p.u8(6), 10);
      const float ratio = from_steps(p.u8(7) * 10 + p.u8(8), 10);
      const float knee = from_steps(p.u8(9) * 10 + p.u8(10), 10);
      for (unsigned c = p.u8(2); c <= p.u8(3); ++c) {
        auto r = make_record<CompressorUpdate>();
        r->scene = p.u8(0);
        r->channel = c;
        r->bypass = p.u8(4);
        r->threshold = noise;
        r->ratio = ratio;
        r->soft_knee = knee;
        r->attack = p.u16(11);
        r->release = p.u16(13);
        post(std::move(r));
      }
      return;
    }
    case Reply::Compressor2:
      p.for_each_entry(4, p.u8(2), p.u8(3), 6, [&](unsigned c, size_t at) {
        auto r = make_record<CompressorUpdate>();
        r->scene = p.u8(0);
        r->channel = c;
        r->threshold = from_steps(p.s8(at) * 10 + p.s8(at + 1), 10);
        r->attack = p.u16(at + 2);
        r->release = p.u8(at + 4) * 1000u + p.u8(at + 5) * 100u;
        post(std::move(r));
      });
      return;
    case Reply::InputDistort:
    case Reply::OutputDistort: {
      std::array<uint8_t, BLOCK_CHANNELS> values{};
      p.for_each_entry(3, p.u8(1), p.u8(2), 1, [&](unsigned c, size_t at) {
        if (c < BLOCK_CHANNELS) values[c] = p.u8(at);
      });
      if (kind == Reply::InputDistort) {
        auto r = make_record<InputDistortBlock>();
        r->source = p.u8(0);
        r->first = p.u8(1);
        r->last = p.u8(2);
        r->values = values;
        post(std::move(r));
      } else {
        auto r = make_record<OutputDistortBlock>();
        r->source = p.u8(0);
        r->first = p.u8(1);
        r->last = p.u8(2);
        r->values = values;
        post(std::move(r));
      }
      return;
    }
    case Reply::MemData: {
      auto r = make_record<MemDataUpdate>();
      r->address = p.u32_le(0);
      r->data = p.u32_le(4);
      poster.post_record(WindowSlot::Memory, WM_READ_MEM_DATA, subcmd, std::move(r));
      return;
    }
    case Reply::RemOut: {
      auto r = make_record<RemOutUpdate>();
      r->rem_out1 = p.u8(0);
      r->rem_out2 = p.u8(1);
      post(std::move(r));
      return;
    }
    case Reply::CrossMix:
    case Reply::CrossMixCs47048: {
      auto r = make_record<CrossMixUpdate>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      if (kind == Reply::CrossMix) {
        r->ch = p.u8(2);
        r->vice_source = p.u8(3);
        r->vice_ch = p.u8(4);
        r->vice_gain = p.u8(5);
      } else {
        r->vice_source = p.u8(2);
        r->vice_ch = p.u8(3);
        r->ch = p.u8(4);
      }
      post(std::move(r));
      return;
    }
    case Reply::Bridge: {
      auto r = make_record<BridgeBlock>();
      r->scene = p.u8(0);
      r->source = p.u8(1);
      const size_t wanted = std::min<size_t>(p.u8(2), BRIDGE_VALUES);
      size_t stored = 0;
      while (stored < wanted && p.has(3 + stored, 1)) {
        r->values[stored] = p.u8(3 + stored);
        ++stored;
      }
      r->count = static_cast<uint8_t>(stored);
      post(std::move(r));
      return;
    }
  }
}

}  // namespace rm
