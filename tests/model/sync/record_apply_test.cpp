// Update records written into the model: scene 0 to the live profile, scenes 1-10 to their slot
// only; outputs and bands out of range are ignored; link and lock follow each other.
#include "model/sync/record_apply.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "link/dsp_subcommands.h"
#include "link/messages.h"
#include "link/update_records.h"

namespace rm::sync_test {
namespace {

// Wraps a record as the main-window DSP message ReadDspValueCallback takes, with kind as the DSP
// subcommand that picks the applier.
PostedMessage DspRecord(uint8_t kind, std::unique_ptr<Record> record) {
  return PostedMessage{WindowSlot::Main, WM_READ_DSP_VALUE, kind, std::move(record)};
}

// Default-constructs a record of type T, lets the case fill it and returns it as a plain Record,
// as the message carries it.
template <class T>
std::unique_ptr<Record> Make(std::function<void(T&)> fill) {
  auto r = std::make_unique<T>();
  fill(*r);
  return r;
}

// kind picks the applier, make builds the record for a given scene, and live_effect is the effect
// expected when the record targets scene 0.
struct RecordCase {
  const char* name;
  uint8_t kind;
  std::function<std::unique_ptr<Record>(uint32_t scene)> make;
  Effect live_effect;
  // Checks each field the record carries, as written by hand in make.
  std::function<void(const SceneProfile&)> expect;
};

// Each case sets non-default values, so a changed slot or live profile can be told from a default
// SceneProfile.
std::vector<RecordCase> SceneRecords() {
  return {
      {"filter", DSP_FILTER_SET,
       [](uint32_t s) {
         return Make<FilterUpdate>([s](FilterUpdate& r) {
           // The fields are set with comma expressions in one statement; each value is checked
           // back in expect.
           r.scene = s, r.channel = 2, r.hp_type = 1, r.hp_freq = 90, r.hp_slope = 2, r.lp_type = 2, r.lp_freq = 3000,
           r.lp_slope = 3;
         });
       },
       kFilterChanged,
       [](const SceneProfile& p) {
         const CrossoverConfig& x = p.outputs.at(2)->crossover;
         EXPECT_EQ(x.hp.type, 1);
         EXPECT_EQ(x.hp.fs, 90);
         EXPECT_EQ(x.hp.slope, 2);
         EXPECT_EQ(x.lp.type, 2);
         EXPECT_EQ(x.lp.fs, 3000);
         EXPECT_EQ(x.lp.slope, 3);
       }},
      {"eq_band", DSP_EQ_CH,
       [](uint32_t s) {
         return Make<EqBandUpdate>([s](EqBandUpdate& r) {
           r.scene = s, r.channel = 5, r.band = 10, r.freq = 777, r.Q = 2.5f, r.gain = -4.5f, r.type = 1;
         });
       },
       kEqBandChanged,
       [](const SceneProfile& p) {
         // The expected band lists gain, Q, freq and type; its fifth value is 1 although the
         // record sets no such field, so applying a band also sets it.
         EXPECT_EQ(*p.Band(5, 10), (EqBand{-4.5f, 2.5f, 777, 1, 1}));
       }},
      {"delay", DSP_DELAY_CH,
       [](uint32_t s) {
         return Make<DelayUpdate>([s](DelayUpdate& r) { r.scene = s, r.channel = 9, r.delay = 3.25f; });
       },
       kDelayChanged, [](const SceneProfile& p) { EXPECT_FLOAT_EQ(p.outputs.at(9)->delay, 3.25f); }},
      {"trim", DSP_TRIM_CH,
       [](uint32_t s) { return Make<TrimUpdate>([s](TrimUpdate& r) { r.scene = s, r.channel = 0, r.trim = -9; }); },
       kTrimChanged, [](const SceneProfile& p) { EXPECT_FLOAT_EQ(p.outputs.at(0)->gain, -9.0f); }},
      {"mute", DSP_MUTE_CH,
       [](uint32_t s) {
         return Make<ChannelValueUpdate>([s](ChannelValueUpdate& r) { r.scene = s, r.channel = 4, r.value = 1; });
       },
       kOutputMuteChanged, [](const SceneProfile& p) { EXPECT_EQ(p.outputs.at(4)->mute, 1u); }},
      {"role", DSP_CH_TYPE,
       [](uint32_t s) {
         return Make<ChannelValueUpdate>([s](ChannelValueUpdate& r) { r.scene = s, r.channel = 7, r.value = 19; });
       },
       kRolesChanged, [](const SceneProfile& p) { EXPECT_EQ(p.outputRole.value_or(7, -1), 19); }},
      {"eq_bypass", DSP_EQ_BYPASS,
       [](uint32_t s) {
         return Make<ChannelValueUpdate>([s](ChannelValueUpdate& r) { r.scene = s, r.channel = 1, r.value = 1; });
       },
       kEqBypassChanged, [](const SceneProfile& p) { EXPECT_EQ(p.outputs.at(1)->bypass, 1); }},
      {"mix", DSP_MIX_CH,
       [](uint32_t s) {
         return Make<MixUpdate>([s](MixUpdate& r) { r.scene = s, r.source = 4, r.channel = 6, r.input_mask = 0xA5; });
       },
       kMixChanged, [](const SceneProfile& p) { EXPECT_EQ(p.mixMask.value_or(4, 6, 0), 0xA5u); }},
      {"link", DSP_CH_LINK,
       [](uint32_t s) { return Make<LinkUpdate>([s](LinkUpdate& r) { r.scene = s, r.link = 1; }); }, kLinkChanged,
       [](const SceneProfile& p) {
         EXPECT_EQ(p.linkOn, 1);
         EXPECT_EQ(p.lockOn, 1);
       }},
      {"input_mix", DSP_INPUT_MIX_CH_TRIM,
       [](uint32_t s) {
         return Make<InputMixTrimBlock>([s](InputMixTrimBlock& r) {
           // Outputs 2 to 4 inclusive take trims[0] to trims[2] in order.
           r.scene = s, r.source = 5, r.input_channel = 3, r.first_output = 2, r.last_output = 4;
           r.trims[0] = -5, r.trims[1] = -6, r.trims[2] = -7;
         });
       },
       kStoredOnly,
       [](const SceneProfile& p) {
         EXPECT_EQ(p.inputMix.level.at(5)->value_or(3, 2, 0), -5);
         EXPECT_EQ(p.inputMix.level.at(5)->value_or(3, 3, 0), -6);
         EXPECT_EQ(p.inputMix.level.at(5)->value_or(3, 4, 0), -7);
         // value_or returns 0 rather than 99, so output 5's entry exists and was left at zero, not
         // written by this record.
         EXPECT_EQ(p.inputMix.level.at(5)->value_or(3, 5, 99), 0) << "outside the record's outputs";
       }},
      {"bridge", DSP_OUPUT_BRIDGE,
       [](uint32_t s) {
         return Make<BridgeBlock>(
             [s](BridgeBlock& r) { r.scene = static_cast<uint8_t>(s), r.count = 5, r.values[2] = 1; });
       },
       kBridgeChanged,
       [](const SceneProfile& p) {
         // values is indexed by output pair from the start, and index 1 comes back 0, not the
         // default 9, so the whole count of entries was written.
         EXPECT_EQ(p.bridge.value_or(2, 0), 1);
         EXPECT_EQ(p.bridge.value_or(1, 9), 0);
       }},
  };
}

class SceneRecord : public ::testing::TestWithParam<RecordCase> {};

// Scene 3 must yield only kSceneSlotChanged with scene 3 reported, change slot 3 and leave the
// live profile and slots 1, 2 and 4-10 at their defaults.
TEST_P(SceneRecord, SceneThreeChangesSlotThreeOnly) {
  EqualizerManager m;
  DeviceReports reports;
  const ApplyResult applied = ReadDspValueCallback(m, reports, DspRecord(GetParam().kind, GetParam().make(3)));
  EXPECT_EQ(applied.effects, static_cast<uint32_t>(kSceneSlotChanged));
  EXPECT_EQ(applied.scene, 3);
  EXPECT_TRUE(m.LiveProfile() == SceneProfile());
  EXPECT_FALSE(*m.Profile(3) == SceneProfile());
  GetParam().expect(*m.Profile(3));
  for (int n = 1; n <= 10; ++n) {
    if (n != 3) { EXPECT_TRUE(*m.Profile(n) == SceneProfile()) << n; }
  }
}

// Scene 0 must report the case's own effect and no slot change, and change the live profile while
// all ten slots stay default.
TEST_P(SceneRecord, SceneZeroChangesTheLiveProfileAndSaysWhat) {
  EqualizerManager m;
  DeviceReports reports;
  const ApplyResult applied = ReadDspValueCallback(m, reports, DspRecord(GetParam().kind, GetParam().make(0)));
  EXPECT_TRUE(applied.has(GetParam().live_effect));
  EXPECT_FALSE(applied.has(kSceneSlotChanged));
  EXPECT_FALSE(m.LiveProfile() == SceneProfile());
  GetParam().expect(m.LiveProfile());
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(*m.Profile(n) == SceneProfile()) << n;
}

INSTANTIATE_TEST_SUITE_P(Sync, SceneRecord, ::testing::ValuesIn(SceneRecords()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each record sets only the offending field and a value; the rest stays default, including scene
// 0.
struct IgnoredCase {
  const char* name;
  uint8_t kind;
  std::function<std::unique_ptr<Record>()> make;
};

class OutOfRange : public ::testing::TestWithParam<IgnoredCase> {};

// An ignored record reports kNoEffect and leaves the live profile and all ten slots untouched.
TEST_P(OutOfRange, RecordIsIgnored) {
  EqualizerManager m;
  DeviceReports reports;
  const ApplyResult applied = ReadDspValueCallback(m, reports, DspRecord(GetParam().kind, GetParam().make()));
  EXPECT_EQ(applied.effects, static_cast<uint32_t>(kNoEffect));
  EXPECT_TRUE(m.LiveProfile() == SceneProfile());
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(*m.Profile(n) == SceneProfile());
}

// Outputs run 0 to 9, output 4 has bands 0 to 10 and output 0 bands 0 to 20, sources stop below 9
// and scenes above 10; a record of the wrong type for its kind is also dropped, not misread.
INSTANTIATE_TEST_SUITE_P(
    Sync, OutOfRange,
    ::testing::Values(
        IgnoredCase{"output_10_filter", DSP_FILTER_SET,
                    [] { return Make<FilterUpdate>([](FilterUpdate& r) { r.channel = 10, r.hp_freq = 99; }); }},
        IgnoredCase{"output_11_delay", DSP_DELAY_CH,
                    [] { return Make<DelayUpdate>([](DelayUpdate& r) { r.channel = 11, r.delay = 2; }); }},
        IgnoredCase{"band_11_of_small_output", DSP_EQ_CH,
                    [] { return Make<EqBandUpdate>([](EqBandUpdate& r) { r.channel = 4, r.band = 11, r.freq = 5; }); }},
        IgnoredCase{"band_21_of_large_output", DSP_EQ_CH,
                    [] { return Make<EqBandUpdate>([](EqBandUpdate& r) { r.channel = 0, r.band = 21, r.freq = 5; }); }},
        IgnoredCase{"mix_output_10", DSP_MIX_CH,
                    [] { return Make<MixUpdate>([](MixUpdate& r) { r.channel = 10, r.input_mask = 3; }); }},
        IgnoredCase{
            "mix_source_9", DSP_MIX_CH,
            [] { return Make<MixUpdate>([](MixUpdate& r) { r.source = 9, r.channel = 1, r.input_mask = 3; }); }},
        IgnoredCase{"scene_11", DSP_TRIM_CH,
                    [] { return Make<TrimUpdate>([](TrimUpdate& r) { r.scene = 11, r.channel = 1, r.trim = -3; }); }},
        IgnoredCase{"wrong_record_type", DSP_TRIM_CH,
                    [] { return Make<DelayUpdate>([](DelayUpdate& r) { r.channel = 1, r.delay = 3; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordApply, UnlockWhileLinkedDropsTheLinkAndAsksToTellTheDevice) {
  EqualizerManager m;
  DeviceReports reports;
  // A link report also turns lock on and gives output 0 a partner, which the unlock below must
  // clear.
  ReadDspValueCallback(m, reports, DspRecord(DSP_CH_LINK, Make<LinkUpdate>([](LinkUpdate& r) { r.link = 1; })));
  ASSERT_EQ(m.LiveProfile().linkOn, 1);
  ASSERT_EQ(m.LiveProfile().lockOn, 1);
  EXPECT_NE(m.LiveProfile().linkPartner.value_or(0, -1), -1);
  const ApplyResult applied =
      ReadDspValueCallback(m, reports, DspRecord(DSP_CH_LOCK, Make<LockUpdate>([](LockUpdate& r) { r.lock = 0; })));
  // Unlocking while linked turns both link and lock off and reports the drop as its own effect.
  EXPECT_TRUE(applied.has(kLinkDroppedByUnlock));
  EXPECT_EQ(m.LiveProfile().linkOn, 0);
  EXPECT_EQ(m.LiveProfile().lockOn, 0);
  // The default 0 passed to value_or shows that each output's partner was written as -1, not left
  // absent.
  for (int c = 0; c < kOutputCount; ++c) EXPECT_EQ(m.LiveProfile().linkPartner.value_or(c, 0), -1);
}

// Clip readings land at their channel's index; channels outside the reply's range keep their flag.
TEST(RecordApply, ClipReadingsFillTheirChannelsOnly) {
  EqualizerManager m;
  DeviceReports reports;
  m.Device().inputClip.set(0, 1);
  m.Device().outputClip.set(9, 1);
  // The values array is indexed by channel number, not by offset from first, so values[2] and
  // values[3] fill channels 2 and 3.
  ReadDspValueCallback(m, reports, DspRecord(DSP_INPUT_CH_DISTORT, Make<InputDistortBlock>([](InputDistortBlock& r) {
                                               r.source = 4, r.first = 2, r.last = 3, r.values[2] = 1, r.values[3] = 0;
                                             })));
  const ApplyResult applied = ReadDspValueCallback(
      m, reports, DspRecord(DSP_OUTPUT_CH_DISTORT, Make<OutputDistortBlock>([](OutputDistortBlock& r) {
                              r.first = 0, r.last = 8, r.values[4] = 1;
                            })));
  EXPECT_TRUE(applied.has(kStoredOnly));
  const DeviceState& d = m.Device();
  // Channel 0 was set before and lies outside the reply's range 2-3, so it keeps its 1.
  EXPECT_EQ(d.inputClip.value_or(0, 0), 1);
  EXPECT_EQ(d.inputClip.value_or(2, 0), 1);
  // A default of 1 coming back as 0 proves channel 3 was written with the reply's 0.
  EXPECT_EQ(d.inputClip.value_or(3, 1), 0);
  EXPECT_EQ(d.outputClip.value_or(4, 0), 1);
  EXPECT_EQ(d.outputClip.value_or(5, 1), 0);
  // Output 9 lies outside the range 0-8 and keeps its earlier flag.
  EXPECT_EQ(d.outputClip.value_or(9, 0), 1);
}

struct TrimCase {
  float report;
  float gain;
};

class TrimClamp : public ::testing::TestWithParam<TrimCase> {};

// The reported trim is clamped to what the slider holds: from the cases, -75 becomes -60 and 4
// becomes 0, while -12 and -0.5 are kept as is.
TEST_P(TrimClamp, GainTakesWhatTheSliderCanHold) {
  EqualizerManager m;
  DeviceReports reports;
  const float report = GetParam().report;
  ReadDspValueCallback(
      m, reports,
      DspRecord(DSP_TRIM_CH, Make<TrimUpdate>([report](TrimUpdate& r) { r.channel = 6, r.trim = report; })));
  EXPECT_FLOAT_EQ(m.LiveProfile().outputs.at(6)->gain, GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(Sync, TrimClamp,
                         ::testing::Values(TrimCase{-12, -12}, TrimCase{-75, -60}, TrimCase{4, 0},
                                           TrimCase{-0.5f, -0.5f}));

// id picks which of the three callbacks gets the message; value is carried as the message's
// payload in place of a record.
struct ValueCase {
  const char* name;
  uint32_t id;
  uint8_t kind;
  int64_t value;
  Effect effect;
  std::function<bool(const EqualizerManager&, const DeviceReports&)> check;
};

class ValueReport : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueReport, LandsInTheModel) {
  EqualizerManager m;
  DeviceReports reports;
  const ValueCase& c = GetParam();
  const PostedMessage msg{WindowSlot::Main, c.id, c.kind, c.value};
  const ApplyResult applied = c.id == WM_READ_DSP_VALUE   ? ReadDspValueCallback(m, reports, msg)
                              : c.id == WM_READ_MCU_VALUE ? ReadMcuValueCallback(m, reports, msg)
                                                          : ReadKtvValueCallback(m, reports, msg);
  // The check only requires the expected effect bits to be present; other bits may also be set.
  EXPECT_EQ(applied.effects & c.effect, static_cast<uint32_t>(c.effect));
  EXPECT_TRUE(c.check(m, reports));
}

// Reports may be translated before storing: a source report of 0x57 lands as 6, a volume of 0 as
// 28, and an amp-mute or USB value of 0 reads as on.
INSTANTIATE_TEST_SUITE_P(
    Sync, ValueReport,
    ::testing::Values(
        ValueCase{"source_code", WM_READ_DSP_VALUE, DSP_SOURCE_SWITCH, 0x57, kSourceChanged,
                  [](const EqualizerManager& m, const DeviceReports&) { return m.LiveProfile().currentSource == 6; }},
        ValueCase{"main_volume", WM_READ_DSP_VALUE, DSP_VOLUME, 0, kMainVolumeChanged,
                  [](const EqualizerManager& m, const DeviceReports&) { return m.LiveProfile().mainVolume == 28; }},
        ValueCase{"amp_on_when_zero", WM_READ_DSP_VALUE, DSP_AMP_MUTE, 0, kAmpOnChanged,
                  [](const EqualizerManager& m, const DeviceReports&) { return m.Device().ampOn; }},
        ValueCase{"effects_switch", WM_READ_DSP_VALUE, DSP_AUTO_EFFECTION_ON_OFF_CONTROL, 1, kEffectSwitchChanged,
                  [](const EqualizerManager&, const DeviceReports& r) { return r.dspEffectOn == 1; }},
        ValueCase{"threshold", WM_READ_DSP_VALUE, DSP_INPUT_THRESHOLD, -70, kStoredOnly,
                  [](const EqualizerManager& m, const DeviceReports&) { return m.Device().inputThreshold == -70; }},
        ValueCase{"acc", WM_READ_MCU_VALUE, 0x92, 9, kAccChanged,
                  [](const EqualizerManager& m, const DeviceReports&) { return m.LiveProfile().acc == 9; }},
        ValueCase{"usb_option_when_zero", WM_READ_MCU_VALUE, 0x95, 0, kUsbOptionChanged,
                  [](const EqualizerManager& m, const DeviceReports&) { return m.Device().usbUdpOrScp; }},
        ValueCase{"ktv_echo_delay", WM_READ_KTV_VALUE, 5, 300, kNoEffect,
                  [](const EqualizerManager&, const DeviceReports& r) { return r.ktv[5] == 300; }},
        ValueCase{"ktv_kind_11_ignored", WM_READ_KTV_VALUE, 11, 3, kNoEffect,
                  [](const EqualizerManager&, const DeviceReports& r) { return r == DeviceReports(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// mode fills the handshake's reserved field; normal and wrong_model are the expected results.
struct HandshakeCase {
  uint32_t mode, model;
  bool normal, wrong_model;
};

class Handshake : public ::testing::TestWithParam<HandshakeCase> {};

// A wrong model is flagged only in normal mode (reserved 0); in these cases 94 passes and 77 is
// flagged, while in mode 1 neither is.
TEST_P(Handshake, StoresIdentityAndNamesAnotherModelOnlyInNormalMode) {
  EqualizerManager m;
  DeviceReports reports;
  const HandshakeCase& c = GetParam();
  auto r = Make<McuInfo>(
      [&c](McuInfo& i) { i.reserved = c.mode, i.model = c.model, i.master_version = 1, i.slave_version = 27; });
  const ApplyResult applied =
      ReadMcuValueCallback(m, reports, PostedMessage{WindowSlot::Main, WM_READ_MCU_VALUE, 0x08, std::move(r)});
  EXPECT_EQ(reports.mcuNormalMode, c.normal);
  EXPECT_EQ(applied.has(kWrongModel), c.wrong_model);
  // The model and slave version are stored whatever the mode.
  EXPECT_EQ(m.LiveProfile().model, static_cast<int32_t>(c.model));
  EXPECT_EQ(m.LiveProfile().slaveVersion, 27);
}

INSTANTIATE_TEST_SUITE_P(Sync, Handshake,
                         ::testing::Values(HandshakeCase{0, 94, true, false}, HandshakeCase{0, 77, true, true},
                                           HandshakeCase{1, 77, false, false}, HandshakeCase{1, 94, false, false}));

// The device reports the role it was given; a bridge copy never reaches it as a report, so the
// reported role is also the assigned one.
TEST(RoleReport, SetsRoleAndAssignedRole) {
  EqualizerManager m;
  DeviceReports reports;
  // The preset assigned role 4 must be overwritten by the reported 19.
  m.LiveProfile().assignedRole.set(7, 4);
  ReadDspValueCallback(m, reports, DspRecord(DSP_CH_TYPE, Make<ChannelValueUpdate>([](ChannelValueUpdate& r) {
                                               r.scene = 0, r.channel = 7, r.value = 19;
                                             })));
  EXPECT_EQ(*m.LiveProfile().outputRole.at(7), 19);
  EXPECT_EQ(*m.LiveProfile().assignedRole.at(7), 19);
}

}  // namespace
}  // namespace rm::sync_test
