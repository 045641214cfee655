/*
 * Turns user values such as dB, milliseconds and Q factors into the device's fixed-point bytes and
 * appends them to payloads. Rounded fields go through nearest_steps, and nearest_steps and the
 * truncating Mask path both saturate through trunc_i32, so NaN or huge inputs still give defined
 * bytes. digit, signed_tenths and tenths_whole_byte then split a step count into a whole byte and
 * a tenths byte. append_entry picks the layout from the Entry and the LinkConfig, so entry_width
 * must report the same widths for the same settings. append_channel_entries runs one encoder over
 * a channel range after checking that enough values were given.
 */
#include "link/payload_layouts.h"

#include <climits>
#include <cmath>

#include "link/frame.h"

namespace rm {

namespace {

// Digit of a whole number, as the device expects it: the C remainder kept to one byte.
uint8_t digit(int32_t whole) { return static_cast<uint8_t>(whole % 10); }

// whole x (-10) - negated_tenths, the tenths left below a whole number, as one byte; computed
// modulo 2^32 so that saturated inputs cannot overflow.
uint8_t signed_tenths(int32_t whole, int32_t negated_tenths) {
  // 0xFFFFFFF6 is -10 modulo 2^32, so a threshold of -3.5 dB (whole -3, tenths -35) gives 30 - 35
  // = -5, sent as 0xFB, and +3.5 dB gives -30 + 35 = 5.
  return static_cast<uint8_t>(static_cast<uint32_t>(whole) * 0xFFFFFFF6u - static_cast<uint32_t>(negated_tenths));
}

template <class T, class Append>
bool append_range(uint8_t first, uint8_t last, std::span<const T> values, Append append) {
  // An empty range succeeds and appends nothing; the size check comes before any append, so a
  // short values span leaves out unchanged. For example, first 2 and last 5 need four values,
  // values[0] to values[3].
  if (last < first) return true;
  const size_t count = static_cast<size_t>(last - first) + 1;
  if (values.size() < count) return false;
  for (size_t k = 0; k < count; ++k) append(values[k]);
  return true;
}

}  // namespace

int32_t trunc_i32(double value) {
  // NaN is the only value that is not equal to itself.
  if (value != value) return 0;
  // The bounds are tested in double before the cast, because casting an out-of-range double to
  // int32_t is undefined.
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// Truncates, then keeps the low byte: 300.7f becomes 300 and then 44, and -1.5f becomes -1 and
// then 255.
uint8_t trunc_byte(float value) { return static_cast<uint8_t>(trunc_i32(value)); }

int32_t nearest_steps(double value, double per_unit) {
  const double scaled = value * per_unit;
  const double whole = std::trunc(scaled);
  const double rest = scaled - whole;
  // Only a remainder strictly beyond one half moves away from zero: 2.5 gives 2, 2.6 gives 3, -2.5
  // gives -2 and -2.6 gives -3.
  if (rest > 0.5) return trunc_i32(whole + 1.0);
  if (rest < -0.5) return trunc_i32(whole - 1.0);
  return trunc_i32(whole);
}

uint8_t nearest_byte(double value) { return static_cast<uint8_t>(nearest_steps(value, 1.0)); }

// The remainder keeps the count's sign: -1.25 becomes -12.5 steps, a tie toward zero, so -12; then
// -12 % 10 is -2, sent as 254.
uint8_t tenths_digit(double value) { return digit(nearest_steps(value, 10.0)); }

uint8_t byte_tenths_digit(double value) {
  // For 30.0 the count is 300, whose low byte is 44, so this gives 4 where tenths_digit gives 0.
  return static_cast<uint8_t>(static_cast<uint8_t>(nearest_steps(value, 10.0)) % 10);
}

// 12.34 rounds to 123 tenths, which gives 12.
uint8_t tenths_whole_byte(double value) { return static_cast<uint8_t>(nearest_steps(value, 10.0) / 10); }

// High byte first, and bits above 16 are dropped: 0x1234 is sent as 0x12 then 0x34.
void append_u16(Payload& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void append_u32_le(Payload& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// These widths must match the bytes append_entry and append_compressor2_entry write. Compressor2's
// 6 is threshold 1 + tenths 1 + attack 2 + seconds 1 + tenths 1.
size_t entry_width(Entry entry, const LinkConfig& config) {
  switch (entry) {
    case Entry::None: return 0;
    case Entry::Byte: return 1;
    case Entry::Word: return 2;
    case Entry::Delay: return 3;
    case Entry::Trim: return config.trim_format != 0 ? 2 : 1;
    case Entry::Mask: return config.output_channel_count >= 9 ? 2 : 1;
    case Entry::Distance: return 2;
    case Entry::Compressor2: return 6;
  }
  return 0;
}

void append_entry(Payload& out, Entry entry, float value, const LinkConfig& config) {
  switch (entry) {
    case Entry::None:
    // Compressor2 entries go through append_compressor2_entry instead, so nothing is appended
    // here.
    case Entry::Compressor2: return;
    case Entry::Byte: out.push_back(nearest_byte(value)); return;
    case Entry::Word: append_u16(out, static_cast<uint32_t>(nearest_steps(value, 1.0))); return;
    case Entry::Delay: {
      // Whole ms, then the microseconds below the whole ms from the 16-bit microsecond count
      // (exact below 65.536 ms, as the device reads it back).
      const int32_t micros = nearest_steps(value, 1000.0);
      // 12.345 ms gives 12345 microseconds, sent as 12 then 345 (0x01, 0x59).
      out.push_back(static_cast<uint8_t>(micros / 1000));
      append_u16(out, (static_cast<uint32_t>(micros) & 0xFFFFu) % 1000u);
      return;
    }
    case Entry::Trim: {
      if (config.trim_format == 0) {
        out.push_back(nearest_byte(value));
        return;
      }
      // Whole dB, then the hundredths of value - (whole dB as an unsigned byte), kept to a byte.
      const int32_t hundredths = nearest_steps(value, 100.0);
      // 3.25 dB gives 325 hundredths, sent as 3 then 25. -1.25 dB gives -125 and whole -1, sent as
      // 0xFF; the second byte is -125 - 255 x 100, whose low byte is 231.
      const int32_t whole = hundredths / 100;
      out.push_back(static_cast<uint8_t>(whole));
      out.push_back(
          static_cast<uint8_t>(static_cast<uint32_t>(hundredths) - static_cast<uint32_t>(whole & 0xFF) * 100u));
      return;
    }
    case Entry::Mask: {
      // The mask is truncated rather than rounded; with fewer than 9 output channels only its low
      // byte is sent.
      const uint32_t mask = static_cast<uint32_t>(trunc_i32(value));
      if (config.output_channel_count >= 9) {
        append_u16(out, mask);
      } else {
        out.push_back(static_cast<uint8_t>(mask));
      }
      return;
    }
    // Hundredths in a high-first word: 1.5 is sent as 0x00, 0x96.
    case Entry::Distance: append_u16(out, static_cast<uint32_t>(nearest_steps(value, 100.0))); return;
  }
}

void append_compressor2_entry(Payload& out, const CompressorEntry& entry) {
  const int32_t threshold_tenths = nearest_steps(entry.threshold_db, 10.0);
  const int32_t threshold = threshold_tenths / 10;
  out.push_back(static_cast<uint8_t>(threshold));
  // -3.5 dB sends whole -3 as 0xFD, then the tenths byte 0xFB.
  out.push_back(signed_tenths(threshold, -threshold_tenths));
  append_u16(out, entry.attack_ms);
  // The release travels in tenths of a second.
  const int32_t release_tenths = nearest_steps(entry.release_ms, 0.01);
  const int32_t seconds = release_tenths / 10;
  out.push_back(static_cast<uint8_t>(seconds));
  out.push_back(signed_tenths(seconds, -release_tenths));
}

bool append_channel_entries(Payload& out, uint8_t first, uint8_t last, Entry entry, std::span<const float> values,
                            const LinkConfig& config) {
  return append_range(first, last, values, [&](float v) { append_entry(out, entry, v, config); });
}

bool append_channel_entries(Payload& out, uint8_t first, uint8_t last, Entry entry, std::span<const int32_t> values,
                            const LinkConfig& config) {
  return append_range(first, last, values, [&](int32_t v) { append_entry(out, entry, static_cast<float>(v), config); });
}

bool append_channel_entries(Payload& out, uint8_t first, uint8_t last, std::span<const CompressorEntry> values) {
  return append_range(first, last, values, [&](const CompressorEntry& v) { append_compressor2_entry(out, v); });
}

Payload link_pairs_payload(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs) {
  // The count byte is the low byte of pairs.size().
  Payload out{scene, link, static_cast<uint8_t>(pairs.size())};
  for (const ChannelPair& pair : pairs) {
    out.push_back(pair.from);
    out.push_back(pair.to);
  }
  return out;
}

namespace {
// Frequency, Q whole and tenths digit: the first four bytes of every band encoding.
void append_band_head(Payload& out, uint16_t freq_hz, float q) {
  // Q 2.7 rounds to 27 tenths, sent as 2 then 7, after the frequency's high and low bytes.
  append_u16(out, freq_hz);
  out.push_back(tenths_whole_byte(q));
  out.push_back(byte_tenths_digit(q));
}
}  // namespace

Payload eq_band_payload(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t freq_hz, float q,
                        float gain_db, uint8_t type) {
  Payload out{scene, source, channel, band};
  append_band_head(out, freq_hz, q);
  // Gain + 18 in double: 16.2f + 18 in single precision is 1.7999992.
  const double g = static_cast<double>(gain_db) + 18.0;
  // Only 5 bits hold gain + 18, so whole values 0 to 31 survive. For example, -12 dB gives 6, and
  // type 2 shifted into bits 5-7 makes 6 | 64 = 0x46.
  out.push_back(static_cast<uint8_t>((tenths_whole_byte(g) & 0x1F) | (type << 5)));
  out.push_back(tenths_digit(g));
  return out;
}

void append_input_eq_band(Payload& out, const InputEqBand& band) {
  append_band_head(out, band.freq_hz, band.q);
  const double g = static_cast<double>(band.gain_db) + 18.0;
  // Unlike the output band, no type bits are added, so whole values up to 255 keep their byte.
  out.push_back(tenths_whole_byte(g));
  out.push_back(tenths_digit(g));
}

void append_counted(Payload& out, std::span<const uint8_t> bytes) {
  // The count is the low byte of the span's size, followed by every byte of the span.
  out.push_back(static_cast<uint8_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The limit is MAX_SEND_PAYLOAD from frame.h; a payload exactly that long still fits.
bool fits_frame(const Payload& payload) { return payload.size() <= MAX_SEND_PAYLOAD; }

}  // namespace rm
