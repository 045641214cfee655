// The single-output routines shared by clicks, reports and the refresh: what they change in the
// model and what reaches the virtual amplifier.
#include "model/edit/output_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/catalogue_rig.h"
#include "link/dsp_subcommands.h"
#include "model/units/output_gain.h"
#include "model/profile/output_topology.h"
#include "model/sync/sync_rig.h"
#include "support/settings_snapshot.h"

namespace rm::sync_test {
namespace {

using Routine = ChangedOutputs (*)(EqualizerManager&, DeviceLink&, int, bool, Spread);

// The amplifier's byte for output c in the family of subcommand sub (source 0).
int AmpEntry(SyncRig<>& rig, uint8_t sub, int c) {
  // Finds the simulated family for the subcommand and reads source 0's byte for output c; -1
  // stands for both an unknown subcommand and a missing entry, and it can never match a real byte
  // from 0 to 255.
  const sim::ChannelFamily* family = sim::find_channel_family(sub);
  if (!family) return -1;
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().entry(*family, 0, c);
    return e ? static_cast<int>(*e) : -1;
  });
}

// Polls until the byte matches, because routines hand their commands to the link and return before
// the amplifier has them.
bool AmpReaches(SyncRig<>& rig, uint8_t sub, int c, int want) {
  return test::eventually([&] { return AmpEntry(rig, sub, c) == want; });
}

// One table row per switch, with its routine, its subcommand and a reader for the matching model
// field, so one test body covers mute, phase and solo.
struct SwitchCase {
  const char* name;
  Routine routine;
  uint8_t sub;
  std::function<int(const ChannelSettings&)> field;
};

// The order matters: the linked-spread test uses rows 0 and 1 (mute and phase) and leaves solo
// out.
const SwitchCase kSwitches[] = {
    {"mute", &SetOutputMute, DSP_MUTE_CH, [](const ChannelSettings& ch) { return static_cast<int>(ch.mute); }},
    {"phase", &SetOutputPhase, DSP_PHASE_CH, [](const ChannelSettings& ch) { return static_cast<int>(ch.phase); }},
    {"solo", &SetOutputSolo, DSP_CH_SOLO, [](const ChannelSettings& ch) { return static_cast<int>(ch.solo); }},
};

TEST(OutputOps, ClickSetsTheModelAndReachesTheAmplifier) {
  for (const SwitchCase& sc : kSwitches) {
    SCOPED_TRACE(sc.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    test::SettingsWatch watch(rig.amp);
    // In a fresh rig output 6 has no bridge mate or group, so the watch below sees only output 6
    // change; the clicked output comes first in the result.
    const ChangedOutputs changed = sc.routine(rig.manager, rig.link, 6, true, Spread::kLinked);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), 6);
    EXPECT_EQ(sc.field(*rig.manager.LiveProfile().outputs.at(6)), 1);
    EXPECT_TRUE(AmpReaches(rig, sc.sub, 6, 1));
    EXPECT_TRUE(watch.ChangedOnly({std::string(sc.name) + " out 6"}));
    // Switching back off must clear the model field and the amplifier byte again.
    sc.routine(rig.manager, rig.link, 6, false, Spread::kLinked);
    EXPECT_EQ(sc.field(*rig.manager.LiveProfile().outputs.at(6)), 0);
    EXPECT_TRUE(AmpReaches(rig, sc.sub, 6, 0));
  }
}

// Bridge pair 2 joins outputs 4 and 5, and group 3 holds 4, 7 and 8; output 8 is also the focused
// partner, which is why it is left out.
TEST(OutputOps, LinkedMuteAndPhaseFollowBridgeMateAndGroupButNotThePartner) {
  for (const SwitchCase& sc : {kSwitches[0], kSwitches[1]}) {
    SCOPED_TRACE(sc.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    SceneProfile& p = rig.manager.LiveProfile();
    p.bridge.set(2, 1);  // outputs 4 and 5
    for (int c : {4, 7, 8}) p.synchronizeGroup.set(c, 3);
    rig.manager.Device().focusedPartner = 8;
    test::SettingsWatch watch(rig.amp);
    const ChangedOutputs changed = sc.routine(rig.manager, rig.link, 4, true, Spread::kLinked);
    // The expected order is the clicked output, then its bridge mate, then the group member that
    // remains.
    EXPECT_EQ(changed, (ChangedOutputs{4, 5, 7}));
    // Every other output keeps the value 0, including the partner 8.
    for (int c = 0; c < kOutputCount; ++c) {
      const bool reached = c == 4 || c == 5 || c == 7;
      EXPECT_EQ(sc.field(*p.outputs.at(c)), reached ? 1 : 0) << c;
    }
    EXPECT_TRUE(AmpReaches(rig, sc.sub, 7, 1));
    const std::string name = std::string(sc.name) + " out ";
    EXPECT_TRUE(watch.ChangedOnly({name + "4", name + "5", name + "7"}));
    // A device report carries one output's own value and leaves its mates alone.
    EXPECT_EQ(sc.routine(rig.manager, rig.link, 4, false, Spread::kSelfOnly), (ChangedOutputs{4}));
    // Output 5 still holds 1 because the self-only call did not spread.
    EXPECT_EQ(sc.field(*p.outputs.at(5)), 1);
  }
}

TEST(OutputOps, SoloOnClearsTheOthersAndSoloOffLeavesThem) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  // Soloing 3 after 5 clears 5's solo, and the device remembers 3 as the last soloed output.
  SetOutputSolo(rig.manager, rig.link, 5, true, Spread::kLinked);
  SetOutputSolo(rig.manager, rig.link, 3, true, Spread::kLinked);
  EXPECT_EQ(p.outputs.at(5)->solo, 0);
  EXPECT_EQ(p.outputs.at(3)->solo, 1);
  EXPECT_EQ(rig.manager.Device().lastSoloOutput, 3);
  EXPECT_TRUE(AmpReaches(rig, DSP_CH_SOLO, 5, 0));
  EXPECT_TRUE(AmpReaches(rig, DSP_CH_SOLO, 3, 1));
  // Output 8's solo is set straight in the model without a send, so only solo off on 3 can carry
  // it out.
  p.outputs.at(8)->solo = 1;
  SetOutputSolo(rig.manager, rig.link, 3, false, Spread::kLinked);
  EXPECT_EQ(p.outputs.at(3)->solo, 0);
  EXPECT_EQ(p.outputs.at(8)->solo, 1);
  // Solo_Ctrl carries all ten outputs, so output 8's solo reaches the amplifier as well.
  EXPECT_TRUE(AmpReaches(rig, DSP_CH_SOLO, 8, 1));
}

// The last argument decides whether the flags are sent; a flag set without a send stays in the
// model until the next send.
TEST(OutputOps, BridgeFlagSendsAllFivePairsOnlyWhenAsked) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  auto amp_bridge = [&](int k) {
    return rig.amp.with_device([&](sim::AmpDevice& d) { return d.live().bridge.at(k); });
  };
  test::SettingsWatch watch(rig.amp);
  ASSERT_TRUE(SetBridgeFlag(rig.manager, rig.link, 1, true, false));
  EXPECT_TRUE(rig.manager.LiveProfile().IsBridged(2));
  // The send carries all five flags, so pair 1's unsent flag reaches the amplifier too.
  ASSERT_TRUE(SetBridgeFlag(rig.manager, rig.link, 3, true, true));
  EXPECT_TRUE(test::eventually([&] { return amp_bridge(3) == 1; }));
  EXPECT_EQ(amp_bridge(1), 1);  // the unsent flag goes along with the next send
  EXPECT_TRUE(watch.ChangedOnly({"bridge #1", "bridge #3"}));
  // Pair 5 is past the five pairs, so the call is refused.
  EXPECT_FALSE(SetBridgeFlag(rig.manager, rig.link, 5, true, true));
}

// Bridge pair 0 joins outputs 0 and 1; output 9's gain is changed only in the model, so its trim
// reaches the amplifier only through the resend.
TEST(OutputOps, SynchronizeStoresTheGroupForTheBridgedMateAndResendsGains) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  p.bridge.set(0, 1);
  p.synchronizeGroup.set(6, 2);
  p.outputs.at(9)->gain = -7.0f;  // not yet sent
  // The link button is off while output 6 has a group, and comes back on once both groups are
  // cleared, with the bridge still in place.
  EXPECT_FALSE(LinkButtonEnabled(rig.manager));
  // Setting output 0's group also stores it on bridged mate 1, and both come back as changed.
  EXPECT_EQ(SetSynchronizeGroup(rig.manager, rig.link, 0, 2), (ChangedOutputs{0, 1}));
  EXPECT_EQ(*p.synchronizeGroup.at(1), 2);
  // The trim byte holds the gain with its sign removed: -7 dB arrives as 7.
  EXPECT_TRUE(AmpReaches(rig, DSP_TRIM_CH, 9, 7));
  SetSynchronizeGroup(rig.manager, rig.link, 0, 0);
  SetSynchronizeGroup(rig.manager, rig.link, 6, 0);
  EXPECT_TRUE(LinkButtonEnabled(rig.manager));
  EXPECT_EQ(GroupColour(2), 0xFF00AEAEu);
  EXPECT_EQ(GroupColour(9), 0xFF666666u);
}

TEST(OutputOps, UsbOptionPicksTheOfferedUsbSource) {
  struct Case {
    int source;
    bool set;
    int want_source;
    bool switched;
  };
  // Sources 7 and 8 swap: setting the option moves 7 to 8 and clearing it moves 8 to 7; a source
  // that already fits, or another source such as 2, stays and no switch is reported.
  const Case cases[] = {{7, true, 8, true}, {8, false, 7, true}, {8, true, 8, false}, {2, true, 2, false}};
  // The USB power pin as the amplifier holds it: 0 with the option set, 1 without.
  auto amp_pin = [](SyncRig<>& rig) {
    return rig.amp.with_device([](sim::AmpDevice& d) {
      const std::vector<uint8_t>& v = d.settings().scalar(CMD_MCU, 0x95);
      return v.empty() ? -1 : static_cast<int>(v[0]);
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    // The pin is first written with the opposite of its target value, so the final poll proves
    // that a send happened.
    const int other = c.set ? 1 : 0;
    rig.amp.with_device([&](sim::AmpDevice& d) { d.settings().scalar(CMD_MCU, 0x95) = {static_cast<uint8_t>(other)}; });
    ASSERT_EQ(amp_pin(rig), other);
    rig.manager.LiveProfile().currentSource = c.source;
    const std::optional<int> switched = SetUsbOption(rig.manager, rig.link, c.set);
    EXPECT_EQ(switched.has_value(), c.switched);
    EXPECT_EQ(rig.manager.LiveProfile().currentSource, c.want_source);
    // The device flag follows the option in every case, whether or not the source changed.
    EXPECT_EQ(rig.manager.Device().usbUdpOrScp, c.set);
    EXPECT_TRUE(test::eventually([&] { return amp_pin(rig) == (c.set ? 0 : 1); })) << "pin " << amp_pin(rig);
  }
}

TEST(OutputOps, VolumeSpreadsToGroupBridgedMatesAndPartner) {
  SyncRig<> rig;
  SceneProfile& p = rig.manager.LiveProfile();
  VolumeLimiter limiter(rig.clock);
  p.bridge.set(4, 1);  // outputs 8 and 9
  for (int c : {0, 8}) p.synchronizeGroup.set(c, 1);
  p.outputs.at(8)->gain = -10.0f;
  // Output 0 starts at 0 dB, so the edit moves it by -5 dB after holding; group member 8 goes from
  // -10 to -15 by the same step, and its bridge mate 9 takes -15 as well.
  const VolumeResult r = SetOutputVolume(rig.manager, rig.link, limiter, 0, -5.5, VolumeFlags{true, false, false});
  EXPECT_TRUE(r.sent);
  // The amplifier holds whole dB: -5.5 is held as -5 (a half step toward zero), and the group follows.
  EXPECT_FLOAT_EQ(p.outputs.at(0)->gain, -5.0f);
  EXPECT_FLOAT_EQ(p.outputs.at(8)->gain, -15.0f);
  EXPECT_FLOAT_EQ(p.outputs.at(9)->gain, -15.0f);
  EXPECT_FLOAT_EQ(p.outputs.at(3)->gain, 0.0f);
  EXPECT_EQ(r.changed, (ChangedOutputs{0, 8, 9}));
  // With link on, the partner follows by the same difference.
  p.linkOn = 1;
  // Output 0 goes from -5 to -3 (-3.5 held toward zero), a +2 dB step, so partner 4 goes from -20
  // to -18 and is listed last.
  p.linkPartner.set(0, 4);
  p.outputs.at(4)->gain = -20.0f;
  const VolumeResult linked = SetOutputVolume(rig.manager, rig.link, limiter, 0, -3.5, VolumeFlags{true, false, true});
  EXPECT_FLOAT_EQ(p.outputs.at(4)->gain, -18.0f);
  EXPECT_EQ(linked.changed.back(), 4);
  // Beyond the slider's range the gain stops at -60 dB.
  SetOutputVolume(rig.manager, rig.link, limiter, 0, -90.0, VolumeFlags{true, false, true});
  EXPECT_FLOAT_EQ(p.outputs.at(0)->gain, -60.0f);
}

TEST(OutputOps, VolumeDragSendsAtMostOneTrimPer200MsAndTheTimerSendsTheLast) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  // The limiter's own clock: the link's waits move the rig's clock on their own.
  ManualClock drag_clock;
  VolumeLimiter limiter(drag_clock);
  const size_t before = rig.amp.commands_received();
  struct Step {
    int64_t at_ms;
    double gainDb;
    bool sends;
  };
  // A step sends only when more than 200 ms have passed since the last send: 0 sends, 50, 120 and
  // 200 are held back, 201 sends and 260 is held back again.
  const Step drag[] = {{0, -10.0, true},    {50, -15.0, false}, {120, -20.0, false},
                       {200, -25.0, false}, {201, -30.0, true}, {260, -35.0, false}};
  int64_t t = 0;
  for (const Step& s : drag) {
    drag_clock.advance(s.at_ms - t);
    t = s.at_ms;
    const VolumeResult r =
        SetOutputVolume(rig.manager, rig.link, limiter, 2, s.gainDb, VolumeFlags{false, false, false});
    EXPECT_EQ(r.sent, s.sends) << s.at_ms;
    EXPECT_EQ(r.deferred, !s.sends) << s.at_ms;
  }
  // Two sends, one command each; the last one sent (-30 dB) is on the amplifier as 30.
  EXPECT_TRUE(test::eventually([&] { return rig.amp.commands_received() == before + 2; }));
  EXPECT_TRUE(AmpReaches(rig, DSP_TRIM_CH, 2, 30));
  // CACHE_TIMER fires: the deferred position goes out at once (with the mutes, as a user edit).
  drag_clock.advance(VolumeLimiter::kCacheTimerMs);
  const VolumeResult timer = SendPendingVolume(rig.manager, rig.link, limiter);
  EXPECT_TRUE(timer.sent);
  EXPECT_FALSE(limiter.pending());
  EXPECT_TRUE(AmpReaches(rig, DSP_TRIM_CH, 2, 35));
  EXPECT_TRUE(test::eventually([&] { return rig.amp.commands_received() == before + 4; }));
  // Nothing pending: the timer sends nothing.
  EXPECT_FALSE(SendPendingVolume(rig.manager, rig.link, limiter).sent);
}

// What the volume edit shows is what it reads back, in every language; anything else is refused and
// sends nothing.
TEST(OutputOps, VolumeEditAndUpDown) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  ManualClock drag;
  VolumeLimiter limiter(drag);
  struct Case {
    const char* text;
    const char* shown;
    std::optional<float> gain;
  };
  // shown is the off word the edit currently shows: typing it, in any letter case, means -60 dB;
  // an off word from another language, a word, or an empty text is refused; "-3dB" is accepted
  // with its unit, and "5" is held at 0 dB.
  const Case cases[] = {{"-12", "OFF", -12.0f},        {"OFF", "OFF", -60.0f},        {"关", "关", -60.0f},
                        {"ВЫКЛ", "Выкл", -60.0f},      {"-3dB", "关", -3.0f},         {"5", "OFF", 0.0f},
                        {"OFF", "Выкл", std::nullopt}, {"loud", "OFF", std::nullopt}, {"", "OFF", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case resets the gain, moves the limiter's clock far enough on that the edit is sent at
    // once, and waits for the link to go idle so the command count is steady.
    p.outputs.at(4)->gain = -20.0f;
    drag.advance(1000);
    ASSERT_TRUE(test::eventually([&] { return rig.link.idle(); }));
    const size_t before = rig.amp.commands_received();
    const std::optional<VolumeResult> r = SetChVolumeEdit(rig.manager, rig.link, limiter, 4, c.text, c.shown);
    ASSERT_EQ(r.has_value(), c.gain.has_value());
    EXPECT_FLOAT_EQ(p.outputs.at(4)->gain, c.gain.value_or(-20.0f));
    if (!c.gain) {
      EXPECT_TRUE(rig.link.idle());
      EXPECT_EQ(rig.amp.commands_received(), before);
      continue;
    }
    EXPECT_TRUE(r->sent);
    // The trim byte is the gain with its sign removed, for example -12 dB gives 12 and 0 dB gives
    // 0.
    EXPECT_TRUE(AmpReaches(rig, DSP_TRIM_CH, 4, static_cast<int>(-*c.gain)));
  }
  // Down from -59.5 stops at the -60 floor; the next step up goes to -59, a one-dB step.
  p.outputs.at(4)->gain = -59.5f;
  drag.advance(1000);
  SetChVolumeUp(rig.manager, rig.link, limiter, 4, false);
  EXPECT_FLOAT_EQ(p.outputs.at(4)->gain, -60.0f);
  drag.advance(1000);
  SetChVolumeUp(rig.manager, rig.link, limiter, 4, true);
  EXPECT_FLOAT_EQ(p.outputs.at(4)->gain, -59.0f);
  EXPECT_TRUE(AmpReaches(rig, DSP_TRIM_CH, 4, 59));
}

// The frame each routine puts on the wire, on the queued path, payload written out by hand.
TEST(OutputOps, RoutinesSendTheirCommandsByteForByte) {
  struct Case {
    const char* name;
    std::function<void(EqualizerManager&, DeviceLink&)> run;
    uint8_t sub;
    const char* payload;
  };
  const Case cases[] = {
      {"mute output 3", [](EqualizerManager& m, DeviceLink& l) { SetOutputMute(m, l, 3, true, Spread::kLinked); },
       DSP_MUTE_CH, "00 00 03 03 01"},
      {"phase output 9", [](EqualizerManager& m, DeviceLink& l) { SetOutputPhase(m, l, 9, true, Spread::kLinked); },
       DSP_PHASE_CH, "00 00 09 09 01"},
      {"solo output 2", [](EqualizerManager& m, DeviceLink& l) { SetOutputSolo(m, l, 2, true, Spread::kLinked); },
       DSP_CH_SOLO, "00 00 00 09 00 00 01 00 00 00 00 00 00 00"},
      {"bridge pair 3", [](EqualizerManager& m, DeviceLink& l) { SetBridgeFlag(m, l, 3, true, true); },
       DSP_OUPUT_BRIDGE, "00 00 05 00 00 00 01 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CatalogueRig<ManualClock> rig;
    // Command sending is enabled first; without this nothing is written, as the next test shows.
    rig.link->EnableCmdCtrl();
    // A fresh manager is used; only the frames the link writes are checked, and the first one must
    // match the expected report.
    EqualizerManager manager;
    c.run(manager, *rig.link);
    ASSERT_TRUE(test::eventually([&] { return !rig.written_reports().empty(); }));
    // Compared as hex strings so that a mismatch prints readable bytes.
    EXPECT_EQ(test::to_hex(rig.written_reports()[0]),
              test::to_hex(test::expected_report(CMD_DSP, c.sub, OP_SET, test::hex(c.payload))));
  }
}

TEST(OutputOps, NothingIsSentWhileCommandSendingIsOff) {
  test::CatalogueRig<ManualClock> rig;  // open, but sending not yet enabled (as during the initial read)
  EqualizerManager manager;
  // With sending off, the model still takes the mute and the bridge, but no frame is written.
  SetOutputMute(manager, *rig.link, 1, true, Spread::kLinked);
  SetBridgeFlag(manager, *rig.link, 0, true, true);
  EXPECT_EQ(manager.LiveProfile().outputs.at(1)->mute, 1u);
  EXPECT_TRUE(manager.LiveProfile().IsBridged(0));
  EXPECT_TRUE(rig.written_reports().empty());
}

}  // namespace
}  // namespace rm::sync_test
