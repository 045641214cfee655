// Bad, late, split and missing replies during connecting, through the controller against the
// virtual amplifier: the handshake ends connected or as a failed connection with its message, never
// stuck in "Connecting"; a request whose reply is bad is asked again; settings still unread are
// named to the user before any edit can send over them, and the user may decline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "amp_seed.h"
#include "link/dsp_subcommands.h"
#include "model/edit/output_sends.h"
#include "model/sync/read_plan.h"
#include "sync_rig.h"

namespace rm::sync_test {
namespace {

constexpr int kAlways = 1000;

sim::FaultPlan Fault(std::optional<sim::CommandMatch> sim::FaultPlan::*kind, uint8_t cls, uint8_t sub, int count,
                     int64_t delay_ms = 0) {
  sim::FaultPlan plan;
  plan.*kind = sim::CommandMatch{cls, sub, 0, count};
  plan.delay_ms = delay_ms;
  return plan;
}

struct FaultCase {
  const char* name;
  sim::FaultPlan faults;
  bool answer_yes;                    // to the question about unread settings
  ConnectButton end;                  // the button at the end
  std::vector<std::string> messages;  // message boxes shown
  std::vector<std::string> unread;    // the settings named in the question; empty: no question
};

class ConnectionFaults : public ::testing::TestWithParam<FaultCase> {};

// The model holds what the amplifier holds where the faults hit (trims, per-output mutes, EQ).
void ExpectSeedValues(const SceneProfile& live) {
  for (int c = 0; c < kOutputCount; ++c) {
    SCOPED_TRACE(c);
    EXPECT_FLOAT_EQ(live.outputs.at(c)->gain, Seed::trim(c));
    EXPECT_EQ(static_cast<int32_t>(live.outputs.at(c)->mute), Seed::mute(c));
    for (int b = 0; b < live.BandCount(c); ++b) EXPECT_EQ(live.Band(c, b)->freq, Seed::band_freq(c, b)) << b;
  }
}

TEST_P(ConnectionFaults, EndConnectedOrFailedAndNeverOverwriteUnreadSettings) {
  const FaultCase& c = GetParam();
  SyncRig<> rig;
  ASSERT_TRUE(SeedAmplifier(rig.link));
  rig.amp.set_faults(c.faults);
  rig.view.answer_yes = c.answer_yes;
  ASSERT_TRUE(rig.connect());

  EXPECT_EQ(rig.view.button(), c.end);
  EXPECT_EQ(rig.view.message_keys(), c.messages);
  EXPECT_EQ(rig.view.loading_shown, rig.view.loading_closed) << "the loading window is never left open";
  if (c.unread.empty()) {
    EXPECT_TRUE(rig.view.questions.empty());
  } else {
    ASSERT_EQ(rig.view.questions.size(), 1u);
    EXPECT_EQ(rig.view.questions[0].key, kSettingsNotReadKey);
    EXPECT_EQ(rig.view.questions[0].items, c.unread);
  }
  if (c.end == ConnectButton::Connected) {
    EXPECT_TRUE(rig.link.is_open());
    EXPECT_TRUE(rig.link.cmd_enabled());
    EXPECT_EQ(rig.manager.LiveProfile().model, 94);
    if (c.unread.empty()) ExpectSeedValues(rig.manager.LiveProfile());
  } else {
    EXPECT_FALSE(rig.link.is_open());
    EXPECT_FALSE(rig.link.cmd_enabled());
    EXPECT_EQ(rig.manager.LiveProfile().model, -1);
  }
  // Whatever happened, the amplifier kept its own trims: nothing unread was sent back unasked.
  const sim::ChannelFamily* trims = sim::find_channel_family(DSP_TRIM_CH);
  ASSERT_NE(trims, nullptr);
  rig.amp.with_device([&](sim::AmpDevice& d) {
    for (int ch = 0; ch < kOutputCount; ++ch) {
      const uint8_t* e = d.live().entry(*trims, 0, ch);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(static_cast<int>(*e), static_cast<int>(Seed::attenuation(ch))) << ch;
    }
  });
}

using P = sim::FaultPlan;
const FaultCase kCases[] = {
    {"handshake_bad_checksum",
     Fault(&P::corrupt_checksum, CMD_MCU, 0x08, kAlways),
     true,
     ConnectButton::Disconnected,
     {"device_connect_fail"},
     {}},
    {"handshake_not_ready",
     Fault(&P::not_ready, CMD_MCU, 0x08, kAlways),
     true,
     ConnectButton::Disconnected,
     {"device_connect_fail"},
     {}},
    {"handshake_missing",
     Fault(&P::drop_reply, CMD_MCU, 0x08, kAlways),
     true,
     ConnectButton::Disconnected,
     {"device_connect_fail"},
     {}},
    {"handshake_bad_once", Fault(&P::corrupt_checksum, CMD_MCU, 0x08, 1), true, ConnectButton::Connected, {}, {}},
    // The handshake is asked kReadAttempts times in all: answered on the last it connects, never it fails.
    {"handshake_missing_until_the_last_attempt",
     Fault(&P::drop_reply, CMD_MCU, 0x08, kReadAttempts - 1),
     true,
     ConnectButton::Connected,
     {},
     {}},
    {"handshake_missing_on_every_attempt",
     Fault(&P::drop_reply, CMD_MCU, 0x08, kReadAttempts),
     true,
     ConnectButton::Disconnected,
     {"device_connect_fail"},
     {}},
    {"handshake_not_ready_once", Fault(&P::not_ready, CMD_MCU, 0x08, 1), true, ConnectButton::Connected, {}, {}},
    {"handshake_split", Fault(&P::split_frame, CMD_MCU, 0x08, 1), true, ConnectButton::Connected, {}, {}},
    {"trims_bad_checksum_once",
     Fault(&P::corrupt_checksum, CMD_DSP, DSP_TRIM_CH, 1),
     true,
     ConnectButton::Connected,
     {},
     {}},
    {"mutes_not_ready_once", Fault(&P::not_ready, CMD_DSP, DSP_MUTE_CH, 1), true, ConnectButton::Connected, {}, {}},
    {"eq_missing_once", Fault(&P::drop_reply, CMD_DSP, DSP_EQ_CH, 1), true, ConnectButton::Connected, {}, {}},
    {"eq_late_once",
     Fault(&P::delay_reply, CMD_DSP, DSP_EQ_CH, 1, READ_TIMEOUT_DEFAULT + 1000),
     true,
     ConnectButton::Connected,
     {},
     {}},
    {"trims_never_answered_connect_anyway",
     Fault(&P::drop_reply, CMD_DSP, DSP_TRIM_CH, kAlways),
     true,
     ConnectButton::Connected,
     {},
     {"read_trims"}},
    {"trims_always_not_ready_declined",
     Fault(&P::not_ready, CMD_DSP, DSP_TRIM_CH, kAlways),
     false,
     ConnectButton::Disconnected,
     {},
     {"read_trims"}},
    {"mutes_always_bad_declined",
     Fault(&P::corrupt_checksum, CMD_DSP, DSP_MUTE_CH, kAlways),
     false,
     ConnectButton::Disconnected,
     {},
     {"read_output_switches"}},
};

INSTANTIATE_TEST_SUITE_P(Sync, ConnectionFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionFaultsGroups, EachReadStepNamesAGroupWithAText) {
  // Every step of the initial read names one of the groups the language files hold.
  const std::vector<std::string> known = {"read_source",     "read_main_volume", "read_system",          "read_scenes",
                                          "read_delays",     "read_roles",       "read_output_switches", "read_links",
                                          "read_crossovers", "read_eq",          "read_trims",           "read_mixer",
                                          "read_bridges",    "read_compressors"};
  const std::vector<std::string> groups = ReadGroupKeys(InitialReadPlan());
  EXPECT_EQ(groups.size(), known.size());
  for (const std::string& g : groups) EXPECT_NE(std::find(known.begin(), known.end(), g), known.end()) << g;
  EXPECT_EQ(ReadGroupKeys({{ReadOp::Trim}, {ReadOp::Eq}, {ReadOp::Trim}}),
            (std::vector<std::string>{"read_trims", "read_eq"}));
}

TEST(ConnectionFaultsBounds, AKindOfRequestLeftUnansweredIsListedOnceAndNotAskedAgain) {
  // Eighteen cross-source requests the amplifier never answers: the first is tried three times, the
  // other seventeen are listed unread unsent, so the read takes three time-outs, not fifty-four.
  SyncRig<> rig;
  rig.amp.set_faults(Fault(&P::drop_reply, CMD_DSP, DSP_CROSS_SOURCE_MIX, kAlways));
  const int64_t start = rig.clock.now_ms();
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(rig.view.button(), ConnectButton::Connected);
  ASSERT_EQ(rig.view.questions.size(), 1u);
  EXPECT_EQ(rig.view.questions[0].items, (std::vector<std::string>{"read_mixer"}));
  EXPECT_LT(rig.clock.now_ms() - start, (kReadAttempts + 1) * READ_TIMEOUT_DEFAULT + kConnectSettleMs);
}

TEST(ConnectionFaultsBounds, ASilentAmplifierFailsTheConnectionWithinFiveSeconds) {
  SyncRig<> rig;
  rig.amp.set_faults(Fault(&P::drop_reply, CMD_MCU, 0x08, kAlways));
  const int64_t start = rig.clock.now_ms();
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(rig.view.button(), ConnectButton::Disconnected);
  EXPECT_EQ(rig.view.message_keys(), (std::vector<std::string>{"device_connect_fail"}));
  EXPECT_LE(rig.clock.now_ms() - start, 5000);
}

TEST(ConnectionFaultsBounds, ACancelledReadEndsDisconnectedWithAMessage) {
  // Trims never answered: without the cancel the read would go on for its time-outs.
  SyncRig<> rig;
  rig.amp.set_faults(Fault(&P::drop_reply, CMD_DSP, DSP_TRIM_CH, kAlways));
  rig.controller->Connect(true);
  ASSERT_TRUE(rig.controller->WorkerRunning());
  rig.controller->CancelLongOperation();
  EXPECT_FALSE(rig.controller->WorkerRunning());
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.view.button(), ConnectButton::Disconnected);
  EXPECT_FALSE(rig.link.is_open());
  EXPECT_FALSE(rig.link.cmd_enabled());
  EXPECT_EQ(rig.view.message_keys(), (std::vector<std::string>{kOperationCancelledKey}));
  EXPECT_TRUE(rig.view.questions.empty());
  EXPECT_GE(rig.view.loading_closed, rig.view.loading_shown) << "the loading window is never left open";
}

TEST(ConnectionFaultsTaken, EditsTheAmplifierDidNotTakeAreNamedAndReadBack) {
  struct Case {
    const char* name;
    sim::FaultPlan faults;
    bool amplifierTookIt;
  };
  const Case cases[] = {
      {"refused", Fault(&P::not_ready, CMD_DSP, DSP_TRIM_CH, 1), false},
      {"applied, not answered", Fault(&P::drop_reply, CMD_DSP, DSP_TRIM_CH, 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(SeedAmplifier(rig.link));
    ASSERT_TRUE(rig.connect());
    ASSERT_EQ(rig.view.button(), ConnectButton::Connected);
    const float held = rig.manager.LiveProfile().outputs.at(2)->gain;
    const float edit = held - 6;
    rig.amp.set_faults(c.faults);
    rig.manager.LiveProfile().outputs.at(2)->gain = edit;
    SendTrim(rig.manager, rig.link, 2);
    ASSERT_TRUE(test::eventually([&] { return rig.link.idle(); }));
    // The report starts the read-back worker: settled once for the report, once for the read.
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(test::eventually([&] { return !rig.controller->WorkerRunning(); }));
    ASSERT_TRUE(rig.settle());
    ASSERT_FALSE(rig.view.messages.empty());
    EXPECT_EQ(rig.view.messages.back().key, kSettingsNotTakenKey);
    EXPECT_EQ(rig.view.messages.back().items, (std::vector<std::string>{"read_trims"}));
    // Read back: the model shows what the amplifier holds, the edit where it took it.
    EXPECT_GE(rig.view.loading_shown, 2);
    EXPECT_EQ(rig.view.loading_shown, rig.view.loading_closed);
    EXPECT_FLOAT_EQ(rig.manager.LiveProfile().outputs.at(2)->gain, c.amplifierTookIt ? edit : held);
  }
}

}  // namespace
}  // namespace rm::sync_test
