#include "sim/amp_profile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rm::sim {

namespace {

// Factory output roles: front left/right full range, rear left/right full range, centre high and
// low, rear left/right low, subwoofer left/right (the control program's own default roles).
constexpr std::array<uint8_t, OUTPUTS> kDefaultRoles = {6, 12, 15, 18, 19, 20, 14, 17, 22, 23};

std::vector<ChannelFamily> make_families() {
  return {
      {5, false, OUTPUTS, 8},        // crossover: hp type, hp freq (2), hp slope, lp type, lp freq (2), lp slope
      {7, false, OUTPUTS, 3},        // delay: ms, microseconds (2)
      {8, false, OUTPUTS, 1, true},  // trim: attenuation in, gain out, signed dB
      {9, false, OUTPUTS, 1},        // mute
      {10, false, OUTPUTS, 1},       // phase
      {11, true, OUTPUTS, 2},        // input mask feeding the output
      {12, true, OUTPUTS, 2},        // remapped inputs, as a mask
      {13, false, OUTPUTS, 1},       // channel type (role)
      {18, false, OUTPUTS, 1},       // EQ bypass
      {52, false, OUTPUTS, 1},       // solo
      {55, false, OUTPUTS, 1},       // high-pass Q-factor mode
      {56, false, OUTPUTS, 1},       // low-pass Q-factor mode
      {67, false, OUTPUTS, 2},       // speaker distance, hundredths
      {73, false, OUTPUTS, 1},       // compressor on
      {74, false, OUTPUTS, 6},       // compressor 2: threshold (2), attack (2), release s, release tenths
      {32, true, INPUTS, 1},         // input trim, signed dB
      {33, true, INPUTS, 1},         // input mute
      {34, true, INPUTS, 1},         // input phase
  };
}

// A plausible default entry of each channel family for output or input channel c.
std::vector<uint8_t> factory_entry(const ChannelFamily& f, int c) {
  switch (f.sub) {
    case 5: {
      // Full range: high-pass 20 Hz and low-pass 20 kHz, type 1, 12 dB/oct (code 1); the subwoofer outputs 8-9 get an 80 Hz low-pass.
      const uint16_t lp = (c == 8 || c == 9) ? 80 : 20000;
      return {1, 0, 20, 1, 1, static_cast<uint8_t>(lp >> 8), static_cast<uint8_t>(lp & 0xFF), 1};
    }
    case 11:
    case 12: return {0, static_cast<uint8_t>(1u << (c % 2))};  // left outputs from input 0, right from input 1
    case 13: return {kDefaultRoles[static_cast<size_t>(c)]};
    case 67: return {0, 100};             // 1.00 m
    case 74: return {0, 0, 0, 10, 0, 5};  // 0 dB, 10 ms attack, 0.5 s release
    default: return std::vector<uint8_t>(f.width, 0);
  }
}

template <class P, class F>
void for_each_span(P& p, F&& f) {
  for (auto& [sub, bytes] : p.channels) f(bytes.data(), bytes.size());
  f(p.eq.data(), p.eq.size());
  f(p.input_eq.data(), p.input_eq.size());
  f(p.mix_trim.data(), p.mix_trim.size());
  f(p.compressor.data(), p.compressor.size());
  f(p.cross_mix.data(), p.cross_mix.size());
  for (auto& l : p.links) f(l.data(), l.size());
  f(&p.lock, 1);
  f(&p.bypass, 1);
  f(&p.effects_on, 1);
  f(&p.irc_bypass, 1);
  f(p.mix_type.data(), p.mix_type.size());
  f(p.mix_type2.data(), p.mix_type2.size());
  f(&p.bridge_count, 1);
  f(p.bridge.data(), p.bridge.size());
}

}  // namespace

const std::vector<ChannelFamily>& channel_families() {
  static const std::vector<ChannelFamily> families = make_families();
  return families;
}

const ChannelFamily* find_channel_family(uint8_t sub) {
  for (const auto& f : channel_families())
    if (f.sub == sub) return &f;
  return nullptr;
}

uint16_t band_frequency(int band, int bands) {
  if (bands <= 1) return 1000;
  const double t = static_cast<double>(band) / (bands - 1);
  return static_cast<uint16_t>(std::lround(20.0 * std::pow(1000.0, t)));
}

std::array<uint8_t, EQ_BAND_BYTES> flat_band(uint16_t freq) {
  return {static_cast<uint8_t>(freq >> 8), static_cast<uint8_t>(freq & 0xFF), 1, 41, 18, 0};
}

std::array<uint8_t, EQ_BAND_BYTES> reset_band(int band, int bands) {
  static constexpr std::array<uint16_t, 21> kWide = {20,  28,   40,   56,   80,   112,  160,  220,   315,   450,  630,
                                                     890, 1250, 1800, 2500, 3600, 5000, 7100, 10000, 14000, 20000};
  static constexpr std::array<uint16_t, 11> kNarrow = {20, 40, 80, 160, 315, 630, 1250, 2500, 5000, 10000, 20000};
  uint16_t freq = band_frequency(band, bands);
  if (bands == static_cast<int>(kWide.size()) && band >= 0 && band < bands) freq = kWide[static_cast<size_t>(band)];
  if (bands == static_cast<int>(kNarrow.size()) && band >= 0 && band < bands) freq = kNarrow[static_cast<size_t>(band)];
  // Q 5.8 is held as whole 5 and 80 hundredths; gain 0 dB as 18 + 0 tenths.
  return {static_cast<uint8_t>(freq >> 8), static_cast<uint8_t>(freq & 0xFF), 5, 80, 18, 0};
}

uint8_t* Profile::entry(const ChannelFamily& f, int source, int channel) {
  auto it = channels.find(f.sub);
  if (it == channels.end() || channel < 0 || channel >= f.channels || source < 0) return nullptr;
  if (f.per_source && source >= SOURCES) return nullptr;
  const int s = f.per_source ? source : 0;
  return it->second.data() + (static_cast<size_t>(s) * f.channels + channel) * f.width;
}

uint8_t* Profile::eq_band(int output, int band) {
  if (output < 0 || output >= OUTPUTS || band < 0 || band >= output_bands(output)) return nullptr;
  return eq.data() + (static_cast<size_t>(output) * OUTPUT_BANDS_WIDE + band) * EQ_BAND_BYTES;
}

uint8_t* Profile::input_eq_band(int source, int input, int band) {
  if (source < 0 || source >= SOURCES || input < 0 || input >= INPUTS || band < 0 || band >= INPUT_BANDS)
    return nullptr;
  return input_eq.data() + ((static_cast<size_t>(source) * INPUTS + input) * INPUT_BANDS + band) * EQ_BAND_BYTES;
}

uint8_t* Profile::mix_trim_at(int source, int input, int output) {
  if (source < 0 || source >= SOURCES || input < 0 || input >= INPUTS || output < 0 || output >= OUTPUTS)
    return nullptr;
  return mix_trim.data() + (static_cast<size_t>(source) * INPUTS + input) * OUTPUTS + output;
}

uint8_t* Profile::compressor_at(int output) {
  if (output < 0 || output >= OUTPUTS) return nullptr;
  return compressor.data() + static_cast<size_t>(output) * COMPRESSOR_BYTES;
}

uint8_t* Profile::cross_mix_at(int source, int output) {
  if (source < 0 || source >= SOURCES || output < 0 || output >= OUTPUTS) return nullptr;
  return cross_mix.data() + (static_cast<size_t>(source) * OUTPUTS + output) * CROSS_MIX_BYTES;
}

std::vector<uint8_t> Profile::image() const {
  std::vector<uint8_t> out;
  for_each_span(*this, [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
  return out;
}

size_t Profile::write_image(size_t offset, const std::vector<uint8_t>& bytes) {
  size_t pos = 0;
  size_t written = 0;
  for_each_span(*this, [&](uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i, ++pos) {
      if (pos >= offset && pos - offset < bytes.size()) {
        p[i] = bytes[pos - offset];
        ++written;
      }
    }
  });
  return written;
}

Profile factory_profile() {
  Profile p;
  for (const auto& f : channel_families()) {
    const int copies = f.per_source ? SOURCES : 1;
    std::vector<uint8_t> bytes;
    for (int s = 0; s < copies; ++s)
      for (int c = 0; c < f.channels; ++c) {
        const auto e = factory_entry(f, c);
        bytes.insert(bytes.end(), e.begin(), e.end());
      }
    p.channels[f.sub] = std::move(bytes);
  }
  p.eq.assign(static_cast<size_t>(OUTPUTS) * OUTPUT_BANDS_WIDE * EQ_BAND_BYTES, 0);
  for (int o = 0; o < OUTPUTS; ++o)
    for (int b = 0; b < output_bands(o); ++b) {
      const auto band = flat_band(band_frequency(b, output_bands(o)));
      std::copy(band.begin(), band.end(), p.eq_band(o, b));
    }
  p.input_eq.assign(static_cast<size_t>(SOURCES) * INPUTS * INPUT_BANDS * EQ_BAND_BYTES, 0);
  for (int s = 0; s < SOURCES; ++s)
    for (int i = 0; i < INPUTS; ++i)
      for (int b = 0; b < INPUT_BANDS; ++b) {
        const auto band = flat_band(band_frequency(b, INPUT_BANDS));
        std::copy(band.begin(), band.end(), p.input_eq_band(s, i, b));
      }
  p.mix_trim.assign(static_cast<size_t>(SOURCES) * INPUTS * OUTPUTS, 0);
  p.compressor.assign(static_cast<size_t>(OUTPUTS) * COMPRESSOR_BYTES, 0);
  // Bypassed; noise -60 dB (stored + 100); ratio 2.0; soft knee 0; attack 10 ms; release 100 ms.
  const std::array<uint8_t, COMPRESSOR_BYTES> comp = {1, 40, 0, 2, 0, 0, 0, 0, 10, 0, 100};
  for (int o = 0; o < OUTPUTS; ++o) std::copy(comp.begin(), comp.end(), p.compressor_at(o));
  p.cross_mix.assign(static_cast<size_t>(SOURCES) * OUTPUTS * CROSS_MIX_BYTES, 0);
  return p;
}

}  // namespace rm::sim
