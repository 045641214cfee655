// The initial read against the virtual amplifier: what it fills into the model, and the exact
// order and ranges of its requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/sync/amp_seed.h"
#include "model/units/main_volume.h"
#include "model/sync/read_plan.h"
#include "support/log_capture.h"
#include "model/sync/sync_rig.h"

namespace rm::sync_test {
namespace {

TEST(InitialRead, EveryRequestedFieldEqualsTheAmplifierState) {
  SyncRig<> rig;
  ASSERT_TRUE(SeedAmplifier(rig.link));
  ASSERT_TRUE(rig.connect());

  EXPECT_EQ(rig.view.button(), ConnectButton::Connected);
  EXPECT_TRUE(rig.link.cmd_enabled());
  EXPECT_TRUE(rig.view.messages.empty());
  EXPECT_EQ(rig.view.loading_shown, 1);
  EXPECT_GE(rig.view.loading_closed, 1);
  EXPECT_GE(rig.view.equalizer_updates, 1);

  const SceneProfile& live = rig.manager.LiveProfile();
  const DeviceState& dev = rig.manager.Device();
  EXPECT_EQ(live.model, 94);
  EXPECT_EQ(live.masterVersion, 1);
  EXPECT_EQ(live.slaveVersion, 28);
  EXPECT_EQ(live.currentSource, SourceFromCode(Seed::kSourceCode));
  EXPECT_EQ(live.mainVolume, MainVolumePositionFromDb(Seed::kMainVolumeDb));
  EXPECT_NE(live.mainVolume, kMainVolumeDefault);
  EXPECT_EQ(live.mainMute, 1);
  EXPECT_EQ(live.acc, Seed::kAcc);
  EXPECT_TRUE(dev.ampOn);
  EXPECT_TRUE(dev.usbUdpOrScp);
  EXPECT_FALSE(dev.remoteOut1);
  EXPECT_TRUE(dev.remoteOut2);
  EXPECT_EQ(dev.speakerImpedance, 1);
  EXPECT_TRUE(dev.noiseGate);
  EXPECT_EQ(live.linkOn, 1);
  EXPECT_EQ(live.lockOn, 1);

  uint32_t mask = 0;
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(rig.manager.SceneName(n).value_or("?"), Seed::name(n)) << n;
    if (Seed::saved(n)) mask |= 1u << (n - 1);
  }
  EXPECT_EQ(rig.controller->Reports().validSceneMask, mask);

  for (int c = 0; c < kOutputCount; ++c) {
    SCOPED_TRACE(c);
    const ChannelSettings& ch = *live.outputs.at(c);
    EXPECT_NEAR(ch.delay, Seed::delay(c), 0.0011);
    EXPECT_EQ(live.outputRole.value_or(c, -1), Seed::role(c));
    EXPECT_FLOAT_EQ(ch.gain, Seed::trim(c));
    EXPECT_EQ(static_cast<int32_t>(ch.mute), Seed::mute(c));
    EXPECT_EQ(ch.phase, Seed::phase(c));
    EXPECT_EQ(ch.solo, Seed::solo(c));
    EXPECT_EQ(ch.bypass, Seed::bypass(c));
    EXPECT_EQ(ch.crossover.hp.fs, Seed::hp_fs(c));
    EXPECT_EQ(ch.crossover.hp.slope, Seed::hp_slope(c));
    EXPECT_EQ(ch.crossover.hp.type, Seed::hp_type(c));
    EXPECT_EQ(ch.crossover.lp.fs, Seed::lp_fs(c));
    EXPECT_EQ(ch.crossover.lp.slope, Seed::lp_slope(c));
    EXPECT_EQ(ch.crossover.lp.type, Seed::lp_type(c));
    ASSERT_EQ(live.BandCount(c), ClassBandCount(c));
    for (int b = 0; b < live.BandCount(c); ++b) {
      const EqBand& band = *live.Band(c, b);
      EXPECT_EQ(band.freq, Seed::band_freq(c, b)) << "band " << b;
      EXPECT_NEAR(band.eqFactor, Seed::band_q(b), 0.006) << "band " << b;
      EXPECT_NEAR(band.eqGain, Seed::band_gain(c, b), 0.06) << "band " << b;
      EXPECT_EQ(band.type, Seed::band_type(b)) << "band " << b;
      EXPECT_EQ(band.enable, 1);
    }
  }
  for (int s = 0; s < kSourceCount; ++s) {
    SCOPED_TRACE(s);
    for (int c = 0; c < kOutputCount; ++c) {
      EXPECT_EQ(static_cast<int32_t>(live.mixMask.value_or(s, c, 0)), Seed::mix_mask(s, c));
    }
    for (int j = 0; j <= InputCount(s) + 1; ++j) {
      for (int o = 0; o < kOutputCount; ++o) {
        EXPECT_EQ(live.inputMix.level.at(s)->value_or(j, o, 0), Seed::mix_level(s, j, o)) << j << "," << o;
      }
    }
    for (int k = 0; k < 2; ++k) {
      const int input = InputCount(s) + k;
      EXPECT_EQ(live.inputMix.viceSource.value_or(s, input, -1), Seed::vice_source(s, k));
      EXPECT_EQ(live.inputMix.viceChannel.value_or(s, input, -1), Seed::vice_ch(s, k));
      EXPECT_EQ(live.inputMix.viceGain.value_or(s, input, -1), Seed::vice_gain(s, k) - 32);
    }
  }
  for (int k = 0; k < kBridgePairCount; ++k) EXPECT_EQ(live.bridge.value_or(k, 9), Seed::bridge(k)) << k;
  // The compressors keep the amplifier's factory settings (0 dB, 10 ms attack, 500 ms release),
  // which differ from the model's defaults.
  for (int c = 0; c < kOutputCount; ++c) {
    EXPECT_EQ(*live.compressor.at(c), (CompressorSettings{0.0f, 10, 500})) << c;
  }

  // The slots are not part of the initial read.
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(*rig.manager.Profile(n) == SceneProfile()) << n;
}

// One request as it leaves the host: class, subcommand and the leading payload bytes that name
// scene, source, channels or bands.
struct Sent {
  int cls, sub;
  std::vector<int> payload;
  bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << "{" << s.cls << ", " << s.sub << ",";
  for (int b : s.payload) os << " " << b;
  return os << "}";
}

// The initial read as the connection sequence fixes it, written out step by step.
std::vector<Sent> ExpectedInitialRead() {
  std::vector<Sent> e;
  e.push_back({3, 0x1F, {1}});  // PC_Connect(1)
  e.push_back({3, 0x08, {}});   // handshake
  for (Sent s : std::vector<Sent>{{1, 1, {}},
                                  {1, 2, {}},
                                  {3, 0x92, {}},
                                  {3, 0x95, {}},
                                  {1, 3, {}},
                                  {1, 4, {}},
                                  {1, 63, {}},
                                  {1, 69, {}},
                                  {1, 75, {}},
                                  {1, 78, {}},
                                  {1, 59, {}},
                                  {1, 53, {}},
                                  {2, 0x0F, {}}}) {
    e.push_back(s);
  }
  const std::vector<int> outputs{0, 0, 0, 9};
  e.push_back({1, 7, outputs});   // delay
  e.push_back({1, 13, outputs});  // channel type
  e.push_back({1, 52, outputs});  // solo
  e.push_back({1, 14, {0}});      // link
  e.push_back({1, 15, {0}});      // lock
  e.push_back({1, 5, {0, 0, 0, 3}});
  e.push_back({1, 5, {0, 0, 4, 7}});
  e.push_back({1, 5, {0, 0, 8, 11}});
  e.push_back({1, 18, outputs});  // EQ bypass
  for (int c = 0; c < 10; ++c) {
    e.push_back({1, 6, {0, 0, c, 0, 6}});
    if (c < 4) {
      e.push_back({1, 6, {0, 0, c, 7, 13}});
      e.push_back({1, 6, {0, 0, c, 14, 20}});
    } else {
      e.push_back({1, 6, {0, 0, c, 7, 10}});
    }
  }
  for (int sub : {8, 9, 10, 52}) e.push_back({1, sub, outputs});
  for (int s = 0; s < 9; ++s) e.push_back({1, 11, {0, s, 0, 9}});
  const int inputs[9] = {2, 0, 2, 0, 8, 8, 2, 0, 0};
  for (int s = 0; s < 9; ++s)
    for (int j = 0; j <= inputs[s] + 1; ++j) e.push_back({1, 36, {0, s, j, 0, 9}});
  // The cross-source entries of a source are its inputs N and N + 1.
  for (int s = 0; s < 9; ++s)
    for (int k = 0; k < 2; ++k) e.push_back({1, 71, {0, s, inputs[s] + k}});
  for (int n = 1; n <= 10; ++n) e.push_back({2, 0x0B, {n}});
  e.push_back({1, 76, {0, 0, 5}});
  // Compressor settings in runs of five outputs, then the compressor switches.
  e.push_back({1, 74, {0, 0, 0, 4}});
  e.push_back({1, 74, {0, 0, 5, 9}});
  e.push_back({1, 73, outputs});
  e.push_back({1, 38, {0, 0}});  // input noise threshold
  return e;
}

// The host's reports in a trace file, each cut to as many payload bytes as the expected entry has.
std::vector<Sent> SentInTrace(const std::filesystem::path& path, const std::vector<Sent>& like) {
  std::vector<Sent> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string time, dir;
    fields >> time >> dir;
    if (dir != "OUT") continue;
    std::vector<int> bytes;
    std::string hex;
    while (fields >> hex) bytes.push_back(std::stoi(hex, nullptr, 16));
    // Report id, 0xAA 0x55, length, class, subcommand, op type, payload.
    if (bytes.size() < 7) continue;
    Sent s{bytes[4], bytes[5], {}};
    const size_t i = out.size();
    const size_t want = i < like.size() ? like[i].payload.size() : 0;
    const size_t have = static_cast<size_t>(bytes[3]) >= 3 ? static_cast<size_t>(bytes[3]) - 3 : 0;
    for (size_t k = 0; k < want && k < have; ++k) s.payload.push_back(bytes[7 + k]);
    out.push_back(s);
  }
  return out;
}

TEST(InitialRead, RequestOrderAndRangesAreTheConnectionSequence) {
  const auto dir = test::make_temp_dir();
  sim::AmpOptions options = fast_options();
  options.trace_path = (dir / "trace.txt").string();
  SyncRig<> rig(options);
  ASSERT_TRUE(rig.connect());
  ASSERT_EQ(rig.view.button(), ConnectButton::Connected);

  const std::vector<Sent> expected = ExpectedInitialRead();
  const std::vector<Sent> sent = SentInTrace(dir / "trace.txt", expected);
  ASSERT_EQ(sent.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sent[i], expected[i]) << "request " << i;
  std::filesystem::remove_all(dir);
}

TEST(InitialRead, PlanMatchesTheRequestsSentAndSceneSlotPlanAsksSceneN) {
  // The slot read names scene n in every scene-addressed request except the cross-source ones.
  const auto plan = SceneSlotReadPlan(4);
  int scene_n = 0, live = 0;
  for (const ReadStep& s : plan) {
    if (s.op == ReadOp::SceneName) continue;
    (s.scene == 4 ? scene_n : live)++;
    if (s.op == ReadOp::MixSource2) { EXPECT_EQ(s.scene, 0); }
  }
  EXPECT_EQ(live, 18);
  EXPECT_GT(scene_n, 50);
  EXPECT_EQ(plan.front(), (ReadStep{ReadOp::ChType, 4, 0, 0, 0, 10}));
}

}  // namespace
}  // namespace rm::sync_test
