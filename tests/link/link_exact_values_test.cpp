// Every value a fixed-point field can hold goes out through the command encoder, is kept by the
// virtual amplifier and comes back through the reply decoder as the very same float. A value is the
// float nearest its step (k / steps per unit), as the window and the preset files hold it; an
// encoder that truncates a float product (16.2f + 18 = 1.7999992) or a decoder that adds floats
// would bring some of them back one step off.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "link/dsp_subcommands.h"
#include "link_rig.h"

namespace rm::sim::test {
namespace {

using Messages = std::vector<PostedMessage>;

struct Field {
  const char* name;
  int first_step;
  int last_step;
  int steps_per_unit;
  // Sends the value on the direct path.
  std::function<bool(DeviceLink&, float)> set;
  // Asks for it back.
  std::function<bool(DeviceLink&)> get;
  // The value the reply decoder posted, none when no record came.
  std::function<std::optional<float>(const Messages&)> decoded;
};

void PrintTo(const Field& f, std::ostream* os) { *os << f.name; }

template <class T, class Read>
std::function<std::optional<float>(const Messages&)> first_record(uint8_t sub, Read read) {
  return [=](const Messages& m) -> std::optional<float> {
    const auto r = records<T>(m, WM_READ_DSP_VALUE, sub);
    if (r.empty()) return std::nullopt;
    return read(*r.front());
  };
}

bool send_band(DeviceLink& l, float q, float gain) { return l.EQ_Ctrl(0, 0, 2, 5, 1000, q, gain, 0, true); }
bool send_input_band(DeviceLink& l, float q, float gain) {
  const std::array<InputEqBand, 1> band{{{1000, q, gain}}};
  return l.Input_EQ_Ctrl(0, 2, 1, 3, 3, band, true);
}
bool send_compressor(DeviceLink& l, float noise, float ratio, float knee) {
  return l.Compressor_Ctrl(0, 0, 1, 0, noise, ratio, knee, 10, 200, true);
}
bool send_compressor2(DeviceLink& l, float threshold, float release_ms) {
  const std::array<CompressorEntry, 1> entry{{{threshold, 10, release_ms}}};
  return l.Compressor_Ctrl2(0, 0, 4, 4, entry, true);
}

const Field kFields[] = {
    {"band_gain_tenths", -180, 120, 10, [](DeviceLink& l, float v) { return send_band(l, 2.5f, v); },
     [](DeviceLink& l) { return l.Get_EQ(0, 0, 2, 5, 5); },
     first_record<EqBandUpdate>(DSP_EQ_CH, [](const EqBandUpdate& r) { return r.gain; })},
    {"band_q_tenths", 5, 90, 10, [](DeviceLink& l, float v) { return send_band(l, v, 0.0f); },
     [](DeviceLink& l) { return l.Get_EQ(0, 0, 2, 5, 5); },
     first_record<EqBandUpdate>(DSP_EQ_CH, [](const EqBandUpdate& r) { return r.Q; })},
    {"input_band_gain_tenths", -180, 120, 10, [](DeviceLink& l, float v) { return send_input_band(l, 1.4f, v); },
     [](DeviceLink& l) { return l.Get_Input_EQ(0, 2, 1, 3, 3); },
     first_record<EqBandUpdate>(DSP_INPUT_EQ_CH, [](const EqBandUpdate& r) { return r.gain; })},
    {"input_band_q_tenths", 5, 90, 10, [](DeviceLink& l, float v) { return send_input_band(l, v, 0.0f); },
     [](DeviceLink& l) { return l.Get_Input_EQ(0, 2, 1, 3, 3); },
     first_record<EqBandUpdate>(DSP_INPUT_EQ_CH, [](const EqBandUpdate& r) { return r.Q; })},
    {"delay_microseconds", 0, 15000, 1000,
     [](DeviceLink& l, float v) { return l.Delay_Ctrl(0, 0, 6, 6, std::array<float, 1>{v}, true); },
     [](DeviceLink& l) { return l.Get_Delay(0, 0, 6, 6); },
     first_record<DelayUpdate>(DSP_DELAY_CH, [](const DelayUpdate& r) { return r.delay; })},
    // Trims go out as attenuations and come back as gains.
    {"trim_whole_db", 0, 60, 1,
     [](DeviceLink& l, float v) { return l.Trim_Ctrl(0, 0, 3, 3, std::array<float, 1>{v}, true); },
     [](DeviceLink& l) { return l.Get_Trim(0, 0, 3, 3); },
     first_record<TrimUpdate>(DSP_TRIM_CH, [](const TrimUpdate& r) { return -r.trim; })},
    {"speaker_distance_hundredths", 0, 2000, 100,
     [](DeviceLink& l, float v) { return l.Spk_Dist_Ctrl(0, 0, 2, 2, std::array<float, 1>{v}, true); },
     [](DeviceLink& l) { return l.Get_Spk_Dist(0, 0, 2, 2); },
     first_record<SpkDistBlock>(DSP_SPK_DIST,
                                [](const SpkDistBlock& r) { return static_cast<float>(r.distances[2] / 100.0); })},
    {"compressor_noise_tenths", -1000, 0, 10, [](DeviceLink& l, float v) { return send_compressor(l, v, 2.0f, 0.0f); },
     [](DeviceLink& l) { return l.Get_Compressor(0, 0, 1, 1); },
     first_record<CompressorUpdate>(DSP_COMPRESSOR_SETTING, [](const CompressorUpdate& r) { return r.threshold; })},
    {"compressor_ratio_tenths", 10, 200, 10, [](DeviceLink& l, float v) { return send_compressor(l, -60.0f, v, 0.0f); },
     [](DeviceLink& l) { return l.Get_Compressor(0, 0, 1, 1); },
     first_record<CompressorUpdate>(DSP_COMPRESSOR_SETTING, [](const CompressorUpdate& r) { return r.ratio; })},
    {"compressor_knee_tenths", 0, 255, 10, [](DeviceLink& l, float v) { return send_compressor(l, -60.0f, 2.0f, v); },
     [](DeviceLink& l) { return l.Get_Compressor(0, 0, 1, 1); },
     first_record<CompressorUpdate>(DSP_COMPRESSOR_SETTING, [](const CompressorUpdate& r) { return r.soft_knee; })},
    {"compressor2_threshold_tenths", -600, 0, 10,
     [](DeviceLink& l, float v) { return send_compressor2(l, v, 1000.0f); },
     [](DeviceLink& l) { return l.Get_Compressor2(0, 0, 4, 4); },
     first_record<CompressorUpdate>(DSP_COMPRESSOR_SETTING2, [](const CompressorUpdate& r) { return r.threshold; })},
    // The release travels in tenths of a second: the step is 100 ms.
    {"compressor2_release_100ms", 0, 1000, 1,
     [](DeviceLink& l, float v) { return send_compressor2(l, -20.0f, v * 100); },
     [](DeviceLink& l) { return l.Get_Compressor2(0, 0, 4, 4); },
     first_record<CompressorUpdate>(DSP_COMPRESSOR_SETTING2,
                                    [](const CompressorUpdate& r) { return static_cast<float>(r.release / 100.0); })},
};

class ExactValues : public ::testing::TestWithParam<Field> {};

TEST_P(ExactValues, EveryStepComesBackAsSent) {
  const Field& f = GetParam();
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  rig.take();
  int wrong = 0;
  for (int k = f.first_step; k <= f.last_step; ++k) {
    const float v = static_cast<float>(static_cast<double>(k) / f.steps_per_unit);
    ASSERT_TRUE(f.set(rig.link, v)) << v;
    rig.take();
    ASSERT_TRUE(f.get(rig.link)) << v;
    const std::optional<float> back = f.decoded(rig.take());
    ASSERT_TRUE(back.has_value()) << "no reply for " << v;
    if (*back != v && ++wrong <= 5) ADD_FAILURE() << f.name << ": sent " << v << ", read back " << *back;
  }
  EXPECT_EQ(wrong, 0) << "of " << (f.last_step - f.first_step + 1) << " values";
}

INSTANTIATE_TEST_SUITE_P(EveryField, ExactValues, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rm::sim::test
