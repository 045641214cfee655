#pragma once
// Encoders of the payload layouts shared by many commands. The Channels layout is driven by the
// entry format of the command's row; every encoder appends to a payload and reports whether the
// result is sendable (the caller provided every entry and the payload fits one frame).
#include <cstdint>
#include <span>
#include <vector>

#include "link/command_table.h"
#include "link/protocol.h"

namespace rm {

using Payload = std::vector<uint8_t>;

struct ChannelPair {
  uint8_t from = 0;
  uint8_t to = 0;
};

// One output of Compressor_Ctrl2.
struct CompressorEntry {
  float threshold_db = 0;
  uint16_t attack_ms = 0;
  float release_ms = 0;
};

// One band of Input_EQ_Ctrl.
struct InputEqBand {
  uint16_t freq_hz = 0;
  float q = 0;
  float gain_db = 0;
};

// Conversion toward zero to a 32-bit whole number; values beyond its range saturate (NaN gives 0)
// instead of being undefined.
int32_t trunc_i32(double value);
// Conversion toward zero to a whole number, kept to its low byte.
uint8_t trunc_byte(float value);

// Whole steps of a fixed-point field: value x per_unit rounded to the nearest whole number, in double,
// ties toward zero (a half step keeps the byte truncation gave). A float such as 16.2f is 16.1999...;
// truncating its product would send the step below, so every fixed-point field is encoded from this.
// Saturates like trunc_i32.
int32_t nearest_steps(double value, double per_unit);
// Nearest whole number (nearest_steps(value, 1)), kept to its low byte.
uint8_t nearest_byte(double value);

// Tenths digit of the value's nearest tenth: C remainder of the tenths count, kept to one byte.
uint8_t tenths_digit(double value);
// Tenths digit taken from the low byte: (tenths count mod 256) mod 10, as Q factors and the soft knee
// are encoded; differs from tenths_digit once value x 10 reaches 256.
uint8_t byte_tenths_digit(double value);
// Whole part of the value's nearest tenth (toward zero), as the byte before a tenths digit.
uint8_t tenths_whole_byte(double value);

void append_u16(Payload& out, uint32_t value);
void append_u32_le(Payload& out, uint32_t value);

// Bytes one entry occupies under the link configuration.
size_t entry_width(Entry entry, const LinkConfig& config);
// Appends one scalar entry (every Entry except Compressor2).
void append_entry(Payload& out, Entry entry, float value, const LinkConfig& config);
void append_compressor2_entry(Payload& out, const CompressorEntry& entry);

// Channels layout: the header (which names first and last) is already in out. Appends the entries
// of channels first ... last, values[k] for channel first + k; nothing when last < first.
// False when values holds fewer entries than the range.
bool append_channel_entries(Payload& out, uint8_t first, uint8_t last, Entry entry, std::span<const float> values,
                            const LinkConfig& config);
bool append_channel_entries(Payload& out, uint8_t first, uint8_t last, Entry entry, std::span<const int32_t> values,
                            const LinkConfig& config);
bool append_channel_entries(Payload& out, uint8_t first, uint8_t last, std::span<const CompressorEntry> values);

// LinkPairs layout: scene, link, n, then the n pairs.
Payload link_pairs_payload(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs);

// Output EQ band, 10 bytes: scene, source, channel, band, frequency, Q whole and
// tenths digit, gain + 18 in bits 0-4 with the filter type in bits 5-7, gain tenths digit.
Payload eq_band_payload(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t freq_hz, float q,
                        float gain_db, uint8_t type);
// One input EQ band (6 bytes): as an output band, but gain + 18 fills the whole byte.
void append_input_eq_band(Payload& out, const InputEqBand& band);

// Appends n then the n bytes (password, remark and scene-name strings).
void append_counted(Payload& out, std::span<const uint8_t> bytes);

// Whether the payload fits one frame.
bool fits_frame(const Payload& payload);

}  // namespace rm
