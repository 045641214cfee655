#pragma once
// Update records: what a decoded reply carries to the UI thread. Each is created zero-filled by a
// decoder, posted once, and owned by the receiving window from then on.
#include <array>
#include <cstdint>

#include "base/poster.h"

namespace rm {

// Length of the 16-entry arrays of the block records; channels 16 and above are dropped.
inline constexpr size_t BLOCK_CHANNELS = 16;

struct FilterUpdate : Record {
  uint32_t scene = 0, channel = 0;
  uint32_t hp_type = 0, hp_freq = 0, hp_slope = 0;
  uint32_t lp_type = 0, lp_freq = 0, lp_slope = 0;
};

struct EqBandUpdate : Record {
  uint32_t scene = 0, channel = 0, band = 0;
  int32_t freq = 0;
  float Q = 0, gain = 0;
  int32_t type = 0;  // 0 for input EQ bands
};

struct DelayUpdate : Record {
  uint32_t scene = 0, channel = 0;
  float delay = 0;  // ms
};

struct TrimUpdate : Record {
  uint32_t scene = 0, channel = 0;
  float trim = 0;  // dB
};

// Mute, phase, channel type, bypass, solo or compressor-on of one output.
struct ChannelValueUpdate : Record {
  uint32_t scene = 0, channel = 0, value = 0;
};

struct MixUpdate : Record {
  uint32_t scene = 0, source = 0, channel = 0, input_mask = 0;
};

struct LinkUpdate : Record {
  uint32_t scene = 0, link = 0;
  std::array<uint8_t, 8> pairs{};  // the first (link channel count / 2) are filled
};

struct LockUpdate : Record {
  uint32_t scene = 0, lock = 0;
};

// One calibration value of one channel; which member holds it depends on the subcommand
// (distance and trim: real, size and phase: small, level and noise level: whole).
struct IrcChannelValue : Record {
  uint32_t channel = 0;
  float real = 0;
  uint8_t small = 0;
  uint32_t whole = 0;
};

struct IrcEqBand : Record {
  uint32_t channel = 0, band = 0, freq = 0;
  float Q = 0, gain = 0;
};

struct IrcSpectrumBand : Record {
  uint32_t channel = 0, band = 0;
  float freq = 0, gain = 0;
};

struct InputChannelBlock : Record {
  uint32_t scene = 0, source = 0, first = 0, last = 0;
  std::array<int8_t, BLOCK_CHANNELS> values{};  // indexed by channel number
};

struct InputMixTrimBlock : Record {
  uint32_t scene = 0, source = 0, input_channel = 0, first_output = 0, last_output = 0;
  std::array<int8_t, BLOCK_CHANNELS> trims{};  // entry k for output first_output + k
};

struct InputNoiseBlock : Record {
  uint32_t first = 0, last = 0;
  std::array<float, BLOCK_CHANNELS> noise{};  // dB, indexed by channel number
};

struct MixTypeUpdate : Record {
  uint32_t scene = 0, source = 0, mix_type = 0;
};

struct QFactBlock : Record {
  uint8_t scene = 0, source = 0, first = 0, last = 0;
  std::array<uint8_t, BLOCK_CHANNELS> modes{};
};

struct SpkDistBlock : Record {
  uint8_t scene = 0, source = 0, first = 0, last = 0;
  std::array<uint16_t, BLOCK_CHANNELS> distances{};  // hundredths
};

struct SpkConfigUpdate : Record {
  uint32_t spk_cfg = 0;
};

struct CompressorUpdate : Record {
  uint32_t scene = 0, channel = 0, bypass = 0;
  float threshold = 0;  // dB; the noise value for the first compressor form
  float ratio = 0;
  uint32_t attack = 0, release = 0;  // ms
  float soft_knee = 0;
};

struct InputDistortBlock : Record {
  uint32_t source = 0, first = 0, last = 0;
  std::array<uint8_t, BLOCK_CHANNELS> values{};
};

struct OutputDistortBlock : Record {
  uint32_t reserved = 0, source = 0, first = 0, last = 0;
  std::array<uint8_t, BLOCK_CHANNELS> values{};
};

struct MemDataUpdate : Record {
  uint32_t address = 0, data = 0;
};

struct RemOutUpdate : Record {
  uint8_t rem_out1 = 0, rem_out2 = 0;
};

struct CrossMixUpdate : Record {
  uint8_t scene = 0, source = 0, ch = 0, vice_source = 0, vice_ch = 0, vice_gain = 0;
};

inline constexpr size_t BRIDGE_VALUES = 20;
struct BridgeBlock : Record {
  uint8_t scene = 0, source = 0, count = 0;
  std::array<uint8_t, BRIDGE_VALUES> values{};
};

// The handshake fills model and versions, and reserved with its mode byte (0 application, 1 bootloader);
// the flash-version reply fills flash_version.
struct McuInfo : Record {
  uint32_t reserved = 0, model = 0, master_version = 0, slave_version = 0;
  std::array<uint32_t, 4> flash_version{};
};

inline constexpr size_t PASSWORD_BYTES = 12;
inline constexpr size_t REMARK_BYTES = 20;
struct password : Record {
  uint32_t len = 0;
  std::array<uint8_t, PASSWORD_BYTES> pwd{};
  uint32_t remark_len = 0;
  std::array<uint8_t, REMARK_BYTES> remark{};
};

inline constexpr size_t DEVICE_INFO_BYTES = 16;
struct DeviceInfoBlock : Record {
  uint8_t length = 0;
  std::array<uint8_t, DEVICE_INFO_BYTES> bytes{};
};

inline constexpr size_t SCENE_NAME_BYTES = 16;
struct scene_name : Record {
  uint32_t reserved = 0;
  int32_t index = 0;
  std::array<uint8_t, SCENE_NAME_BYTES> name{};
};

struct SceneValidUpdate : Record {
  uint32_t valid_mask = 0;  // bit per scene slot
};

}  // namespace rm
