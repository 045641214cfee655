#pragma once
// Device-wide settings: values whose commands carry no scene number (main volume, source,
// system switches, MCU options, karaoke effects), the password, the device information and the
// DSP debug memory. They belong to the amplifier, not to a scene.
#include <cstdint>
#include <map>
#include <vector>

#include "sim/amp_protocol.h"

namespace rm::sim {

// A value set with its bytes as payload and read back with an empty request.
struct ScalarSetting {
  uint8_t cls;
  uint8_t sub;
  uint8_t size;
  bool settable;                 // false: read-only (versions, DSP status)
  std::vector<uint8_t> factory;  // value of a fresh device
  // The main volume is set as an attenuation (0 ... 66 dB below +6 dB) but reported as a gain in
  // dB (6 - attenuation), so a volume read back maps to the slider position that was set.
  bool reported_as_gain = false;
};

const std::vector<ScalarSetting>& scalar_settings();
const ScalarSetting* find_scalar(uint8_t cls, uint8_t sub);

struct DeviceSettings {
  std::map<uint16_t, std::vector<uint8_t>> scalars;  // key: class << 8 | subcommand
  std::vector<uint8_t> password;
  std::vector<uint8_t> remark;
  std::vector<uint8_t> device_info;
  std::vector<uint8_t> auto_setting;  // the 52-byte speaker auto-setting block, kept as sent
  std::map<uint32_t, uint32_t> memory;

  std::vector<uint8_t>& scalar(uint8_t cls, uint8_t sub) { return scalars[static_cast<uint16_t>(cls << 8 | sub)]; }
  // The value as the device reports it (see ScalarSetting::reported_as_gain).
  std::vector<uint8_t> reported(const ScalarSetting& s);
};

DeviceSettings factory_settings();

}  // namespace rm::sim
