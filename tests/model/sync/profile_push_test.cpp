// Profile pushes against the virtual amplifier, read back from it; the scene-slot read; the
// factory reset; values sent back after a report.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "model/sync/amp_seed.h"
#include "link/dsp_subcommands.h"
#include "link/update_records.h"
#include "model/edit/queue_wait.h"
#include "model/sync/initial_read.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"
#include "model/sync/sync_rig.h"

namespace rm::sync_test {
namespace {

constexpr int kPushSource = 4;  // eight inputs

// A live profile unlike the defaults in every value the push sends.
void Customise(SceneProfile& p) {
  p.mainVolume = 17;
  p.mainMute = 1;
  p.currentSource = kPushSource;
  for (int c = 0; c < kOutputCount; ++c) {
    ChannelSettings& ch = *p.outputs.at(c);
    ch.gain = -static_cast<float>(3 + c);
    ch.mute = static_cast<uint32_t>((c + 1) % 2);
    ch.phase = static_cast<uint8_t>(c % 2);
    ch.solo = c == 5 ? 1 : 0;
    ch.delay = 1.5f + 0.125f * static_cast<float>(c);
    ch.bypass = c % 4 == 1 ? 1 : 0;
    ch.crossover.hp = FilterConfig{60 + 5 * c, c % 4, 1 + c % 3, 0};
    ch.crossover.lp = FilterConfig{8000 - 100 * c, (c + 2) % 4, 2 + c % 2, 0};
    p.outputRole.set(c, (c * 7 + 2) % 24 + 1);
    for (int b = 0; b < p.BandCount(c); ++b) {
      EqBand& band = *p.Band(c, b);
      band.freq = 200 + 50 * b + c;
      band.eqFactor = 0.5f + 0.5f * static_cast<float>(b % 5);
      band.eqGain = -6.0f + static_cast<float>((b + 2 * c) % 10);
      band.type = static_cast<uint8_t>((b + c) % 2);
    }
    p.mixMask.set(kPushSource, c, static_cast<uint32_t>((c * 37 + 11) & 0xFF));
  }
  // Out of the device's range: clamped before they are sent.
  p.Band(0, 0)->eqGain = 20.0f;
  p.Band(0, 1)->eqFactor = 0.1f;
  p.Band(0, 2)->freq = 5;
  for (int s = 0; s < kSourceCount; ++s) {
    for (int j = 0; j < InputCount(s) + 2; ++j)
      for (int o = 0; o < kOutputCount; ++o) p.inputMix.level.at(s)->set(j, o, -((s + 2 * j + o) % 30) - 1);
    for (int k = 0; k < 2; ++k) {
      p.inputMix.viceSource.set(s, InputCount(s) + k, (s + 3 + k) % 9);
      p.inputMix.viceChannel.set(s, InputCount(s) + k, (2 * s + k) % 8);
    }
  }
}

// The read-back after a push lists the values the push clamped on their way out (among the
// settings the push does not send, such as the mix rows of sources without inputs).
void ExpectClampedBandsListed(const ConnectionController& controller) {
  std::vector<std::string> lines;
  for (const SettingMismatch& m : controller.LastMismatches()) lines.push_back(MismatchLine(m));
  for (const char* clamped : {"output 1 band 1 gain: sent 20.0 dB, amplifier holds 12.0 dB",
                              "output 1 band 2 Q: sent 0.1, amplifier holds 0.5",
                              "output 1 band 3 frequency: sent 5 Hz, amplifier holds 20 Hz"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), clamped), lines.end()) << clamped;
  }
}

TEST(ProfilePush, CurrentProfileReachesTheAmplifier) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  // Every value as customised, the protection's floors and caps aside (its own tests hold them).
  rig.manager.Protection().SetEnabled(false);
  SceneProfile& live = rig.manager.LiveProfile();
  Customise(live);
  const SceneProfile pushed = live;
  const int closed_before = rig.view.loading_closed;
  rig.controller->StartCurSceneThread();
  ASSERT_TRUE(rig.settle());
  // Read back after the push, the clamped values are listed and the screen shows them (a second refresh).
  ExpectClampedBandsListed(*rig.controller);
  EXPECT_EQ(rig.view.refreshes, 2);
  EXPECT_EQ(rig.view.loading_closed, closed_before + 1);

  // Values the device keeps as sent: the attenuations of main volume and trims, cross-source entries.
  rig.amp.with_device([&](sim::AmpDevice& d) {
    EXPECT_EQ(static_cast<int8_t>(d.settings().scalar(1, DSP_VOLUME).at(0)),
              static_cast<int8_t>(std::trunc(MainVolumeSendValue(pushed.mainVolume))));
    const sim::ChannelFamily* trims = sim::find_channel_family(DSP_TRIM_CH);
    EXPECT_NE(trims, nullptr);
    if (!trims) return;
    for (int c = 0; c < kOutputCount; ++c) {
      EXPECT_EQ(static_cast<int8_t>(*d.live().entry(*trims, 0, c)),
                static_cast<int8_t>(TrimSendValue(pushed.outputs.at(c)->gain)))
          << c;
    }
    for (int s : {0, 2, 4, 5, 6}) {
      for (int k = 0; k < 2; ++k) {
        const int input = InputCount(s) + k;
        const uint8_t* e = d.live().cross_mix_at(s, input);
        EXPECT_EQ(e[0], pushed.inputMix.viceSource.value_or(s, input, -1)) << s << "," << k;
        EXPECT_EQ(e[1], pushed.inputMix.viceChannel.value_or(s, input, -1)) << s << "," << k;
      }
    }
  });

  // Everything else is read back through a fresh initial read into a default model.
  rig.controller->Disconnect(true);
  live = SceneProfile();
  ASSERT_TRUE(rig.connect());
  ASSERT_EQ(rig.view.button(), ConnectButton::Connected);
  EXPECT_EQ(live.mainMute, pushed.mainMute);
  for (int c = 0; c < kOutputCount; ++c) {
    SCOPED_TRACE(c);
    const ChannelSettings& got = *live.outputs.at(c);
    const ChannelSettings& want = *pushed.outputs.at(c);
    EXPECT_EQ(got.mute, want.mute);
    EXPECT_EQ(got.phase, want.phase);
    EXPECT_EQ(got.solo, want.solo);
    EXPECT_EQ(got.bypass, want.bypass);
    EXPECT_NEAR(got.delay, want.delay, 0.0011);
    EXPECT_EQ(got.crossover.hp.fs, want.crossover.hp.fs);
    EXPECT_EQ(got.crossover.hp.type, want.crossover.hp.type);
    EXPECT_EQ(got.crossover.hp.slope, want.crossover.hp.slope);
    EXPECT_EQ(got.crossover.lp.fs, want.crossover.lp.fs);
    EXPECT_EQ(got.crossover.lp.type, want.crossover.lp.type);
    EXPECT_EQ(got.crossover.lp.slope, want.crossover.lp.slope);
    EXPECT_EQ(live.outputRole.value_or(c, -1), pushed.outputRole.value_or(c, -2));
    EXPECT_EQ(live.mixMask.value_or(kPushSource, c, 0), pushed.mixMask.value_or(kPushSource, c, 1));
    for (int b = 0; b < pushed.BandCount(c); ++b) {
      const EqBand want_band = LimitedForSend(*pushed.Band(c, b));
      const EqBand& got_band = *live.Band(c, b);
      EXPECT_EQ(got_band.freq, want_band.freq) << b;
      EXPECT_NEAR(got_band.eqFactor, want_band.eqFactor, 0.006) << b;
      EXPECT_NEAR(got_band.eqGain, want_band.eqGain, 0.06) << b;
      EXPECT_EQ(got_band.type, want_band.type) << b;
    }
  }
  // The out-of-range bands arrive clamped: +20 dB as 12 dB, Q 0.1 as 0.5, 5 Hz as 20 Hz.
  EXPECT_NEAR(live.Band(0, 0)->eqGain, 12.0f, 0.06);
  EXPECT_NEAR(live.Band(0, 1)->eqFactor, 0.5f, 0.006);
  EXPECT_EQ(live.Band(0, 2)->freq, 20);
  for (int s = 0; s < kSourceCount; ++s) {
    const int rows = InputCount(s) > 0 ? InputCount(s) + 2 : 0;
    for (int j = 0; j < rows; ++j)
      for (int o = 0; o < kOutputCount; ++o)
        EXPECT_EQ(live.inputMix.level.at(s)->value_or(j, o, 0), pushed.inputMix.level.at(s)->value_or(j, o, 1))
            << s << "," << j << "," << o;
  }
}

TEST(ProfilePush, WholeProfileNamesAndSavesTenScenesThenWaits) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  for (int n = 1; n <= 10; ++n) rig.manager.SetSceneName(n, "Push " + std::to_string(n));
  // Every value as customised, the protection's floors and caps aside (its own tests hold them).
  rig.manager.Protection().SetEnabled(false);
  Customise(rig.manager.LiveProfile());
  const int64_t start = rig.clock.now_ms();
  rig.controller->StartWholeProfileThread();
  ASSERT_TRUE(rig.settle());
  EXPECT_GE(rig.clock.now_ms() - start, kWholePushStoreMs);
  ExpectClampedBandsListed(*rig.controller);
  EXPECT_EQ(rig.view.refreshes, 2);
  rig.amp.with_device([&](sim::AmpDevice& d) {
    EXPECT_EQ(d.valid_mask(), 0x3FF);
    for (int n = 1; n <= 10; ++n) {
      const std::string want = "Push " + std::to_string(n);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.name(n).data()), want.size()), want);
    }
    const sim::ChannelFamily* bypass = sim::find_channel_family(DSP_EQ_BYPASS);
    ASSERT_NE(bypass, nullptr);
    // The live part sends the EQ bypass flags too.
    for (int c = 0; c < kOutputCount; ++c)
      EXPECT_EQ(*d.live().entry(*bypass, 0, c), rig.manager.LiveProfile().outputs.at(c)->bypass) << c;
  });
}

TEST(SceneSlotRead, FillsTheSlotFromTheAmplifierAndLeavesTheLiveOutputs) {
  SyncRig<> rig;
  ASSERT_TRUE(SeedAmplifier(rig.link));  // saves the seeded live settings into slots 3 and 7
  ASSERT_TRUE(rig.connect());
  const auto live_outputs = rig.manager.LiveProfile().outputs;
  ASSERT_TRUE(rig.link.open().opened);
  std::atomic<bool> stop{false};
  ASSERT_EQ(ReadSceneSlot(rig.link, 3, stop), RunResult::Done);
  rig.pump();
  const SceneProfile& slot = *rig.manager.Profile(3);
  for (int c = 0; c < kOutputCount; ++c) {
    EXPECT_EQ(slot.outputRole.value_or(c, -1), Seed::role(c)) << c;
    EXPECT_FLOAT_EQ(slot.outputs.at(c)->gain, Seed::trim(c)) << c;
    EXPECT_EQ(slot.outputs.at(c)->crossover.lp.fs, Seed::lp_fs(c)) << c;
    EXPECT_EQ(slot.Band(c, 2)->freq, Seed::band_freq(c, 2)) << c;
  }
  EXPECT_TRUE(rig.manager.LiveProfile().outputs == live_outputs);
  EXPECT_TRUE(*rig.manager.Profile(4) == SceneProfile());
}

TEST(Controller, TrimReportIsSentBackOnlyForTheOutputTheSliderCouldNotHold) {
  struct Case {
    const char* name;
    float reported;        // output 2's trim in the report, dB
    float model;           // output 2's gain the model then holds
    int amplifierOutput2;  // attenuation the amplifier holds for output 2 afterwards
  };
  const Case cases[] = {
      {"beyond the slider: the model and the device get -60 dB", -80, -60, 60},
      {"within the slider: nothing goes back", -12, -12, 12},
  };
  const sim::ChannelFamily* trims = sim::find_channel_family(DSP_TRIM_CH);
  ASSERT_NE(trims, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    auto attenuation = [&](int ch) {
      return rig.amp.with_device(
          [&](sim::AmpDevice& d) { return static_cast<int8_t>(*d.live().entry(*trims, 0, ch)); });
    };
    // The amplifier already plays what it reports; output 5 holds an edit it refused, which the
    // model keeps until the read reaches output 5's own record.
    rig.amp.with_device([&](sim::AmpDevice& d) {
      *d.live().entry(*trims, 0, 2) = static_cast<uint8_t>(-std::max(c.reported, -127.0f));
    });
    const int8_t output5 = attenuation(5);
    rig.manager.LiveProfile().outputs.at(5)->gain = -(output5 + 6.0f);
    const size_t before = rig.amp.commands_received();
    auto r = std::make_unique<TrimUpdate>();
    r->channel = 2;
    r->trim = c.reported;
    rig.controller->HandleMessage(PostedMessage{WindowSlot::Main, WM_READ_DSP_VALUE, DSP_TRIM_CH, std::move(r)});
    EXPECT_FLOAT_EQ(rig.manager.LiveProfile().outputs.at(2)->gain, c.model);
    ASSERT_TRUE(WaitForIdleQueue(rig.link, rig.clock, 1000));
    EXPECT_EQ(attenuation(2), c.amplifierOutput2);
    EXPECT_EQ(attenuation(5), output5) << "the refused edit of output 5 went out";
    EXPECT_EQ(rig.amp.commands_received() - before, c.model == c.reported ? 0u : 1u);
    ASSERT_FALSE(rig.view.applied_effects.empty());
    EXPECT_TRUE(rig.view.applied_effects.back().has(kTrimChanged));
  }
}

TEST(Controller, SlotRecordLeavesTheWindowAlone) {
  SyncRig<> rig;
  auto r = std::make_unique<DelayUpdate>();
  r->scene = 3;
  r->channel = 1;
  r->delay = 4;
  rig.controller->HandleMessage(PostedMessage{WindowSlot::Main, WM_READ_DSP_VALUE, DSP_DELAY_CH, std::move(r)});
  EXPECT_FLOAT_EQ(rig.manager.Profile(3)->outputs.at(1)->delay, 4.0f);
  EXPECT_TRUE(rig.view.applied_effects.empty());
}

struct FactoryCase {
  bool yes;
  bool rebooted;
};

class FactoryDefault : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(FactoryDefault, AsksThenResetsAndReportsTheReboot) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  rig.view.answer_yes = GetParam().yes;
  rig.view.messages.clear();
  rig.controller->ResetMcuFactoryDefault();
  ASSERT_TRUE(rig.settle());
  ASSERT_EQ(rig.view.questions.size(), 1u);
  EXPECT_EQ(rig.view.questions[0].key, "factory_default_tips");
  EXPECT_EQ(rig.posted(WM_DEVICE_REBOOT), GetParam().rebooted);
  EXPECT_EQ(rig.view.message_keys(),
            GetParam().rebooted ? std::vector<std::string>{"device_reboot"} : std::vector<std::string>{});
  EXPECT_EQ(rig.view.loading_shown, rig.view.loading_closed);
}

INSTANTIATE_TEST_SUITE_P(Sync, FactoryDefault, ::testing::Values(FactoryCase{true, true}, FactoryCase{false, false}));

}  // namespace
}  // namespace rm::sync_test
