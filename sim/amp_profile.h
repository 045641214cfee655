#pragma once
// One complete set of scene-addressed DSP parameters as the amplifier stores it: the live
// settings (scene 0) and each of the ten flash slots hold one. Values are kept in the byte form
// the protocol carries, so a request returns exactly what a setter stored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/amp_protocol.h"

namespace rm::sim {

// A family of per-channel values addressed by (scene, source, first, last) with a fixed entry
// width, set and read with the same layout.
struct ChannelFamily {
  uint8_t sub;
  bool per_source;  // one copy per input source (mixer values), else shared by all sources
  int channels;     // OUTPUTS or INPUTS
  uint8_t width;    // bytes per channel
  // Output trims are set as attenuations but reported as gains (the negated byte), so a trim read
  // back is the gain that was set.
  bool reported_negated = false;
};

// Every family of this kind, by subcommand.
const std::vector<ChannelFamily>& channel_families();
const ChannelFamily* find_channel_family(uint8_t sub);

inline constexpr size_t EQ_BAND_BYTES = 6;            // freq (2), Q integer, Q hundredths, gain byte, gain tenths
inline constexpr size_t COMPRESSOR_BYTES = 11;        // bypass, noise (2), ratio (2), knee (2), attack (2), release (2)
inline constexpr size_t CROSS_MIX_BYTES = 3;          // vice source, vice channel, vice gain
inline constexpr size_t LINK_BYTES = 1 + LINK_PAIRS;  // link flag, pair bytes

struct Profile {
  std::map<uint8_t, std::vector<uint8_t>> channels;        // by subcommand: [source][channel][width]
  std::vector<uint8_t> eq;                                 // [output][OUTPUT_BANDS_WIDE][EQ_BAND_BYTES]
  std::vector<uint8_t> input_eq;                           // [source][input][INPUT_BANDS][EQ_BAND_BYTES]
  std::vector<uint8_t> mix_trim;                           // [source][input][output], signed dB
  std::vector<uint8_t> compressor;                         // [output][COMPRESSOR_BYTES]
  std::vector<uint8_t> cross_mix;                          // [source][output][CROSS_MIX_BYTES]
  std::array<std::array<uint8_t, LINK_BYTES>, 3> links{};  // channel, trim and delay links
  uint8_t lock = 0;
  uint8_t bypass = 0;
  uint8_t effects_on = 1;
  uint8_t irc_bypass = 0;
  std::array<uint8_t, SOURCES> mix_type{};
  std::array<uint8_t, SOURCES> mix_type2{};
  uint8_t bridge_count = LINK_PAIRS;
  std::array<uint8_t, BRIDGE_VALUES> bridge{};

  // Entry of a channel family; nullptr when the family, source or channel is out of range.
  uint8_t* entry(const ChannelFamily& family, int source, int channel);
  uint8_t* eq_band(int output, int band);
  uint8_t* input_eq_band(int source, int input, int band);
  uint8_t* mix_trim_at(int source, int input, int output);
  uint8_t* compressor_at(int output);
  uint8_t* cross_mix_at(int source, int output);

  // The raw parameter image moved by the scene-profile transfer: every field above in a fixed order.
  std::vector<uint8_t> image() const;
  // Writes bytes at offset of the image; bytes past its end are ignored. Returns the count written.
  size_t write_image(size_t offset, const std::vector<uint8_t>& bytes);

  bool operator==(const Profile&) const = default;
};

// The settings of a fresh or factory-reset amplifier.
Profile factory_profile();
// Flat EQ band with the given centre frequency (Q 1.41, 0 dB, type 0).
std::array<uint8_t, EQ_BAND_BYTES> flat_band(uint16_t freq);
// Centre frequency of band b of an n-band equaliser, spread logarithmically over 20 Hz - 20 kHz.
uint16_t band_frequency(int band, int bands);
// Band b of an output EQ after a band reset: gain 0, Q 5.8, type 0, the frequency from the reset
// table of the output's band count (21 or 11 bands; other counts use band_frequency).
std::array<uint8_t, EQ_BAND_BYTES> reset_band(int band, int bands);

}  // namespace rm::sim
