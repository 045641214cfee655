#include "sim/device_settings.h"

namespace rm::sim {

const std::vector<ScalarSetting>& scalar_settings() {
  static const std::vector<ScalarSetting> table = {
      {CLS_DSP, 1, 1, true, {0x51}},              // source: the first input
      {CLS_DSP, 2, 1, true, {20}, true},          // main volume: attenuation 20 dB, reported as -14 dB
      {CLS_DSP, 3, 1, true, {0}},                 // subwoofer volume
      {CLS_DSP, 4, 1, true, {0}},                 // main mute
      {CLS_DSP, 38, 1, true, {0xB0}},             // input noise threshold, -80 dB
      {CLS_DSP, 50, 2, true, {0x00, 0x03}},       // remote channel selection
      {CLS_DSP, 51, 1, true, {0}},                // remote channel volume
      {CLS_DSP, 53, 1, true, {0}},                // speaker channel configuration
      {CLS_DSP, 57, 1, true, {0}},                // factory preset mode
      {CLS_DSP, 58, 1, true, {0}},                // setup mode
      {CLS_DSP, 63, 1, true, {0}},                // amplifier mute: 0 = amplifier on
      {CLS_DSP, 68, 1, true, {0x51}},             // mix source
      {CLS_DSP, 69, 2, true, {1, 1}},             // remote outputs 1 and 2
      {CLS_DSP, 70, 1, false, {1}},               // DSP running
      {CLS_DSP, 75, 1, true, {0}},                // 4 ohm speakers
      {CLS_DSP, 78, 1, true, {0}},                // noise gate off
      {CLS_MCU, 0x0B, 4, false, {20, 24, 6, 1}},  // flash version
      {CLS_MCU, 0x0C, 1, false, {3}},             // bootloader version
      {CLS_MCU, 0x91, 2, true, {0x03, 0xE8}},     // power-off delay, 1000 ms
      {CLS_MCU, 0x92, 1, true, {2}},              // ACC delay
      {CLS_MCU, 0x95, 1, true, {0}},              // USB power pin
      {CLS_KTV, 1, 1, true, {50}},                // mic volume
      {CLS_KTV, 2, 1, true, {50}},                // music volume
      {CLS_KTV, 3, 1, true, {1}},                 // howling suppression
      {CLS_KTV, 4, 1, true, {30}},                // echo level
      {CLS_KTV, 5, 2, true, {0x00, 0xC8}},        // echo delay 200
      {CLS_KTV, 6, 1, true, {30}},                // reverb level
      {CLS_KTV, 7, 1, true, {20}},                // reverb time
      {CLS_KTV, 8, 1, true, {0}},                 // voice changer
      {CLS_KTV, 9, 1, true, {0}},                 // bass gain
      {CLS_KTV, 10, 1, true, {0}},                // treble gain
  };
  return table;
}

const ScalarSetting* find_scalar(uint8_t cls, uint8_t sub) {
  for (const auto& s : scalar_settings())
    if (s.cls == cls && s.sub == sub) return &s;
  return nullptr;
}

std::vector<uint8_t> DeviceSettings::reported(const ScalarSetting& s) {
  std::vector<uint8_t> value = scalar(s.cls, s.sub);
  if (s.reported_as_gain && !value.empty()) value[0] = static_cast<uint8_t>(6 - static_cast<int8_t>(value[0]));
  return value;
}

DeviceSettings factory_settings() {
  DeviceSettings d;
  for (const auto& s : scalar_settings()) d.scalar(s.cls, s.sub) = s.factory;
  d.password = {'0', '0', '0', '0'};
  d.remark = {'R', 'M', '-', '2', '2', '6', '0', 'Q', 'P', 'R', 'O'};
  d.device_info = {'R', 'M', '2', '2', '6', '0', 'Q', 'P', 'R', 'O', 0x01, 0x1C};
  return d;
}

}  // namespace rm::sim
