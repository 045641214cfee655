// Crossover and EQ edits of the focused output: what they store, how they spread to synchronize
// members and partners, and what reaches the virtual amplifier.
#include "model/edit/eq_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "link/dsp_subcommands.h"
#include "model/edit/crossover_ops.h"
#include "model/edit/eq_page.h"
#include "model/units/frequency_text.h"
#include "amp_state.h"
#include "model/sync/sync_rig.h"
#include "support/settings_snapshot.h"

namespace rm::sync_test {
namespace {

// A band as the amplifier stored it from EQ_Ctrl.
struct AmpBand {
  int freq = 0;
  double q = 0;
  double gain = 0;
  int type = 0;
};

// Reads the six bytes the simulated amplifier holds for band b of output c: frequency big-endian
// in bytes 0 and 1, Q as whole part plus hundredths, type in the top three bits of byte 4, and
// gain as its low five bits plus tenths minus 18; for example, byte 4 of 0x36 with byte 5 of 5
// gives type 1 and gain 22 + 0.5 - 18 = 4.5 dB.
AmpBand AmpBandOf(SyncRig<>& rig, int c, int b) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().eq_band(c, b);
    AmpBand out;
    out.freq = e[0] << 8 | e[1];
    out.q = e[2] + e[3] / 100.0;
    out.gain = (e[4] & 0x1F) + e[5] / 10.0 - 18.0;
    out.type = e[4] >> 5;
    return out;
  });
}

// Output c's high-pass (first) or low-pass frequency as the amplifier stored it from Filter_Ctrl.
int AmpCorner(SyncRig<>& rig, int c, CrossoverSide side) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().entry(*sim::find_channel_family(DSP_FILTER_SET), 0, c);
    const uint8_t* half = side == CrossoverSide::kHighPass ? e : e + 4;
    return half[1] << 8 | half[2];
  });
}

// The first byte of output c's EQ-bypass entry.
int AmpBypass(SyncRig<>& rig, int c) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    return static_cast<int>(*d.live().entry(*sim::find_channel_family(DSP_EQ_BYPASS), 0, c));
  });
}

// Everything queued before it has reached the amplifier; returns how many commands that was since
// `before` (the fence itself not counted).
size_t SentSince(SyncRig<>& rig, size_t before) {
  const std::array<int32_t, 1> mute{0};
  // A mute-channel command goes in behind everything already queued and serves as the fence that
  // the wait below looks for.
  rig.link.Mute_Ch_Ctrl(0, 0, 0, 0, mute, false);
  size_t n = 0;
  EXPECT_TRUE(test::eventually([&] {
    n = rig.amp.commands_received();
    return rig.link.idle() && n > before;
  }));
  // The fence is received too, so it is taken off: with before at 10, two edit commands plus the
  // fence give n of 13 and a result of 2.
  return n - before - 1;
}

// Every test using this fixture starts with the rig connected, and stops at once if connecting
// fails; p() is the manager's live profile.
struct Connected : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(rig.connect()); }
  SceneProfile& p() { return rig.manager.LiveProfile(); }
  SyncRig<> rig;
};

// A k stands for thousands, and one digit after it gives hundreds, so "1k2" is 1200; two digits
// after k, a decimal point, a sign, a missing leading digit or a number too large are refused,
// while 25000 parses even though it is above 20000.
TEST(FrequencyText, KNotationAndPlainHertz) {
  struct Case {
    const char* text;
    std::optional<int> hz;
  };
  const Case cases[] = {{"1k2", 1200},  {"2k5", 2500},    {"10K", 10000}, {"3k", 3000}, {" 80 ", 80},
                        {"125Hz", 125}, {"25000", 25000}, {"1k25", {}},   {"1.5k", {}}, {"k5", {}},
                        {"abc", {}},    {"", {}},         {"12x", {}},    {"-40", {}},  {"99999999999", {}}};
  for (const Case& c : cases) EXPECT_EQ(ParseFrequencyText(c.text), c.hz) << c.text;
}

// The scale has 200 positions, with position = 200 * log(f / 20) / log(1000); stepping up from 20
// always gives a larger frequency, ends at 20000, and takes between 150 and 200 steps.
TEST(FrequencyText, LogStepsWalkTheWholeRangeAndStopAtItsEnds) {
  EXPECT_FALSE(StepFrequencyLog(20000, true));
  EXPECT_FALSE(StepFrequencyLog(20, false));
  int f = 20, steps = 0;
  while (const std::optional<int> next = StepFrequencyLog(f, true)) {
    ASSERT_GT(*next, f);
    f = *next;
    ++steps;
  }
  EXPECT_EQ(f, 20000);
  EXPECT_LE(steps, 200);
  EXPECT_GE(steps, 150);  // near the bottom two positions round to one frequency and are skipped
  // 1000 Hz lies at position 113.26 of 200: up to 114, down to 112.
  EXPECT_EQ(StepFrequencyLog(1000, true), 1026);
  EXPECT_EQ(StepFrequencyLog(1000, false), 957);
}

// The shown band supplies the value for any field that does not parse or whose frequency is
// outside 20 to 20000, while Q and gain are clamped instead; worked from the cases: 25000 and 19
// both fall back to 630, Q 12 becomes 9.00 and 0.1 becomes 0.50, gain 20 becomes 12.0 and -30
// becomes -18.0.
TEST(BandRow, TypedValuesAreLimitedOrFallBack) {
  EqBand shown;
  shown.freq = 630;
  shown.eqFactor = 2.0f;
  shown.eqGain = -3.0f;
  struct Case {
    const char *freq, *q, *gain;
    int want_freq;
    const char *want_q, *want_gain;
    int want_slider;
  };
  const Case cases[] = {
      {"1k2", "1.41", "-3.0", 1200, "1.40", "-3.0", -30},  // Q in tenths, as the amplifier holds it
      {"1k2", "2.79", "-3.0", 1200, "2.80", "-3.0", -30},     {"25000", "12", "20", 630, "9.00", "12.0", 120},
      {"19", "0.1", "-30", 630, "0.50", "-18.0", -180},       {"abc", "q", "loud", 630, "2.00", "-3.0", -30},
      {"20000", "0.5", "+4.56 dB", 20000, "0.50", "4.6", 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    const BandRowEntry e = ParseBandRow(shown, c.freq, c.q, c.gain);
    EXPECT_EQ(e.values.freq, c.want_freq);
    EXPECT_EQ(e.freqText, std::to_string(c.want_freq));
    EXPECT_EQ(e.qText, c.want_q);
    EXPECT_EQ(e.gainText, c.want_gain);
    EXPECT_EQ(e.slider, c.want_slider);
    // The slider is in tenths of a dB, so "+4.56 dB" is stored as 4.6 with slider 46.
    EXPECT_FLOAT_EQ(e.values.gain, c.want_slider / 10.0f);
  }
}

TEST_F(Connected, CornerFrequenciesClampAndStayOnTheirSide) {
  // Output 2 starts with its low-pass at 5000 Hz and its high-pass at 100 Hz; the cases run in
  // order, and each one starts from the corners the previous ones left behind.
  ChannelSettings& ch = *p().outputs.at(2);
  ch.crossover.lp.fs = 5000;
  ch.crossover.hp.fs = 100;
  struct Case {
    CrossoverSide side;
    const char* text;
    int want;
  };
  // Worked from the cases: a high-pass of 8000 is held at the 5000 low-pass, 5 is raised to 20,
  // and a low-pass of 10 is raised to 20; once the high-pass is at 400, a low-pass of 300 is
  // raised to 400.
  const Case cases[] = {
      {CrossoverSide::kHighPass, "1k2", 1200},   {CrossoverSide::kHighPass, "8000", 5000},
      {CrossoverSide::kHighPass, "5", 20},       {CrossoverSide::kLowPass, "10", 20},
      {CrossoverSide::kLowPass, "25000", 20000}, {CrossoverSide::kHighPass, "400", 400},
      {CrossoverSide::kLowPass, "300", 400},
  };
  for (const Case& c : cases) {
    const CrossoverEdit e = SetCrossoverFrequencyText(rig.manager, rig.link, 2, c.side, c.text);
    EXPECT_EQ(e.fs, c.want) << c.text;
    EXPECT_TRUE(test::eventually([&] { return AmpCorner(rig, 2, c.side) == c.want; })) << c.text;
  }
  // Whatever was typed, the high-pass never ends above the low-pass.
  EXPECT_LE(ch.crossover.hp.fs, ch.crossover.lp.fs);
  // A malformed entry keeps the frequency and sends nothing.
  const size_t before = rig.amp.commands_received();
  EXPECT_EQ(SetCrossoverFrequencyText(rig.manager, rig.link, 2, CrossoverSide::kLowPass, "fast").fs, 400);
  // SentSince waits for its own fence, so a count of 0 means no command went out for the malformed
  // text.
  EXPECT_EQ(SentSince(rig, before), 0u);
}

// The corners start 40 Hz apart, so the second step up of the high-pass is held at the low-pass,
// and the low-pass cannot step down past the high-pass.
TEST_F(Connected, CornerStepsFollowTheLogScaleAndStopAtTheOtherCorner) {
  ChannelSettings& ch = *p().outputs.at(0);
  ch.crossover.hp.fs = 1000;
  ch.crossover.lp.fs = 1040;
  EXPECT_EQ(StepCrossoverFrequency(rig.manager, rig.link, 0, CrossoverSide::kHighPass, true).fs, 1026);
  // From 1026, the next log position would be about 1062, above the 1040 low-pass, so the step
  // stops at 1040.
  EXPECT_EQ(StepCrossoverFrequency(rig.manager, rig.link, 0, CrossoverSide::kHighPass, true).fs, 1040);
  EXPECT_EQ(StepCrossoverFrequency(rig.manager, rig.link, 0, CrossoverSide::kLowPass, false).fs, 1040);
  ch.crossover.lp.fs = 20000;
  // A low-pass already at 20000 cannot step up, and the edit reports no changed outputs.
  EXPECT_TRUE(StepCrossoverFrequency(rig.manager, rig.link, 0, CrossoverSide::kLowPass, true).changed.empty());
  EXPECT_TRUE(test::eventually([&] { return AmpCorner(rig, 0, CrossoverSide::kHighPass) == 1040; }));
}

TEST_F(Connected, TypeTwoForcesEvenSlopesAndGreysTheOddOnes) {
  // Output 4 is a tweeter: switching its high-pass off is the protection's to refuse, not this case's.
  rig.manager.Protection().SetEnabled(false);
  ChannelSettings& ch = *p().outputs.at(4);
  ch.crossover.hp.type = 1;
  // Under type 1 the odd slope 3 is accepted, and the filter is left switched on.
  ASSERT_FALSE(SetCrossoverSlope(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 3).changed.empty());
  EXPECT_EQ(ch.crossover.hp.bypass, 0);
  const CrossoverTypeEdit two = SetCrossoverType(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 2);
  // Switching to type 2 moves the odd slope 3 up to the even 4 and greys out the odd choices on
  // the page as well.
  EXPECT_EQ(two.slope, 4);
  EXPECT_FALSE(two.oddSlopesEnabled);
  EXPECT_EQ(ch.crossover.hp.slope, 4);
  EXPECT_FALSE(CrossoverPage(p(), 4).hpOddSlopes);
  // Under type 2 an odd order cannot be chosen.
  SetCrossoverSlope(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 5);
  // Under type 2 the odd order 5 becomes 6.
  EXPECT_EQ(ch.crossover.hp.slope, 6);
  const CrossoverTypeEdit back = SetCrossoverType(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 1);
  EXPECT_TRUE(back.oddSlopesEnabled);
  EXPECT_TRUE(SetCrossoverType(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 1).changed.empty());
  // Repeating the current type changes nothing, and type 4 is not taken either.
  EXPECT_TRUE(SetCrossoverType(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 4).changed.empty());
  // Slope 0 switches the filter off.
  SetCrossoverSlope(rig.manager, rig.link, 4, CrossoverSide::kHighPass, 0);
  EXPECT_EQ(ch.crossover.hp.bypass, 1);
  // The band-pass type is worked out again from both slopes after the high-pass is switched off.
  EXPECT_EQ(ch.crossover.bpType, BpTypeFromSlopes(0, ch.crossover.lp.slope));
}

TEST_F(Connected, CrossoverSpreadsToEveryGroupMemberAndThePartner) {
  // Group 2 holds outputs 1 and 6, and bridge pair 0 makes output 0 the partner of 1; the changed
  // list gives the edited output, then its group members, then its partner.
  for (int c : {1, 6}) p().synchronizeGroup.set(c, 2);
  p().bridge.set(0, 1);  // output 1's partner is 0
  // Output 6's low-pass is set to 20000, well above the new 150 Hz high-pass.
  p().outputs.at(6)->crossover.lp.fs = 20000;
  test::SettingsWatch watch(rig.amp);
  const CrossoverEdit e = SetCrossoverFrequency(rig.manager, rig.link, 1, CrossoverSide::kHighPass, 150);
  EXPECT_EQ(e.changed, (ChangedOutputs{1, 6, 0}));
  for (int c : {0, 1, 6}) {
    EXPECT_EQ(p().outputs.at(c)->crossover.hp.fs, 150) << c;
    EXPECT_TRUE(test::eventually([&] { return AmpCorner(rig, c, CrossoverSide::kHighPass) == 150; })) << c;
  }
  EXPECT_NE(p().outputs.at(3)->crossover.hp.fs, 150);
  ASSERT_TRUE(Drained(rig));
  // The watch confirms that no setting changed on the amplifier apart from the three crossovers;
  // Drained first lets everything queued arrive.
  EXPECT_TRUE(watch.ChangedOnly({"crossover out 0", "crossover out 1", "crossover out 6"}));
}

TEST_F(Connected, BandEditsSpreadOnlyWithinTheClass) {
  // Output 6 carries the same group number as 1 and 2, but its band stays as it was, and the
  // curves recomputed after the edit cover 1 and 2 only.
  for (int c : {1, 2, 6}) p().synchronizeGroup.set(c, 3);
  const EqBand six_before = *p().Band(6, 4);
  test::SettingsWatch watch(rig.amp);
  const BandEdit e = SetBand(rig.manager, rig.link, 1, 4, BandValues{1200, 2.0f, 4.5f});
  EXPECT_EQ(e.changed, (ChangedOutputs{1, 2}));
  EXPECT_EQ(*p().Band(6, 4), six_before);
  for (int c : {1, 2}) {
    EXPECT_EQ(p().Band(c, 4)->freq, 1200);
    EXPECT_TRUE(test::eventually([&] {
      const AmpBand a = AmpBandOf(rig, c, 4);
      return a.freq == 1200 && std::fabs(a.gain - 4.5) < 1e-6 && std::fabs(a.q - 2.0) < 1e-6;
    })) << c;
  }
  ASSERT_TRUE(Drained(rig));
  EXPECT_TRUE(watch.ChangedOnly({"band out 1 #4", "band out 2 #4"}));
  // Only the curves of the same class follow.
  EXPECT_EQ(RecomputeCurves(rig.manager, 1), (ChangedOutputs{1, 2}));
}

TEST_F(Connected, TheOnlyGainSetToZeroTurnsBypassOnAndAGainTurnsItOff) {
  // After the reset every band of output 3 is flat, so band 7 ends up holding the only gain.
  ResetOutputEq(rig.manager, rig.link, 3);
  SetBand(rig.manager, rig.link, 3, 7, BandValues{450, 5.8f, 2.0f});
  EXPECT_EQ(p().outputs.at(3)->bypass, 0);
  // Setting that gain back to 0 leaves no band with gain, so bypass turns on; the result reports
  // both the new state and that it changed, and the button switches to the restore text.
  const BandEdit flat = SetBand(rig.manager, rig.link, 3, 7, BandValues{450, 5.8f, 0.0f});
  EXPECT_TRUE(flat.bypass);
  EXPECT_TRUE(flat.bypassChanged);
  EXPECT_STREQ(BypassButtonKey(p(), 3), "${restore_eq}");
  EXPECT_TRUE(test::eventually([&] { return AmpBypass(rig, 3) == 1; }));
  // A gain on any band turns bypass off again and reaches the amplifier.
  const BandEdit again = SetBand(rig.manager, rig.link, 3, 2, BandValues{40, 5.8f, -1.0f});
  EXPECT_FALSE(again.bypass);
  EXPECT_STREQ(BypassButtonKey(p(), 3), "${bypass_eq}");
  EXPECT_TRUE(test::eventually([&] { return AmpBypass(rig, 3) == 0; }));
}

// Band 1 and the disabled band 2 carry gain while the output is bypassed; the edit zeroes them,
// enables band 2 again and clears bypass before it applies band 3.
TEST_F(Connected, EditingABypassedOutputFlattensItFirst) {
  p().Band(5, 1)->eqGain = 6.0f;
  p().Band(5, 2)->eqGain = -4.0f;
  p().Band(5, 2)->enable = 0;
  p().outputs.at(5)->bypass = 1;
  SetBand(rig.manager, rig.link, 5, 3, BandValues{160, 1.0f, 3.0f});
  EXPECT_EQ(p().Band(5, 1)->eqGain, 0.0f);
  EXPECT_EQ(p().Band(5, 2)->eqGain, 0.0f);
  EXPECT_EQ(p().Band(5, 2)->enable, 1);
  EXPECT_EQ(p().outputs.at(5)->bypass, 0);
  EXPECT_TRUE(test::eventually([&] { return std::fabs(AmpBandOf(rig, 5, 3).gain - 3.0) < 1e-6; }));
  EXPECT_EQ(AmpBandOf(rig, 5, 1).gain, 0.0);
}

TEST_F(Connected, RowButtonsStepFromTheShownBand) {
  EqBand& band = *p().Band(0, 10);
  // The steps run in order on the same band, so each case starts from what the previous one left.
  band = EqBand{1.0f, 8.98f, 630, 1, 0};
  struct Case {
    BandStep step;
    bool up;
    bool changes;
    EqBand want;
  };
  const Case cases[] = {
      {BandStep::kQ, true, false, {1.0f, 8.98f, 630, 1, 0}},  // within 0.05 of 9
      {BandStep::kQ, false, true, {1.0f, 8.9f, 630, 1, 0}},   // a step is one tenth, landing on the tenths
      {BandStep::kGain, true, true, {1.1f, 8.9f, 630, 1, 0}},
      {BandStep::kFreq, true, true, {1.1f, 8.9f, 632, 1, 0}},  // 630 Hz sits just below position 100
  };
  for (const Case& c : cases) {
    const BandEdit e = StepBand(rig.manager, rig.link, 0, 10, c.step, c.up);
    EXPECT_EQ(!e.changed.empty(), c.changes);
    EXPECT_NEAR(band.eqGain, c.want.eqGain, 1e-5);
    EXPECT_NEAR(band.eqFactor, c.want.eqFactor, 1e-5);
    EXPECT_EQ(band.freq, c.want.freq);
  }
  // The top of the band's range, above the protection's largest boost.
  rig.manager.Protection().SetEnabled(false);
  band.eqGain = 12.0f;
  StepBand(rig.manager, rig.link, 0, 10, BandStep::kGain, true);
  EXPECT_FLOAT_EQ(band.eqGain, 12.0f);
}

TEST_F(Connected, EnableBoxHidesAndRestoresTheStoredGain) {
  // Bridge pair 1 makes output 3 the partner of output 2.
  p().bridge.set(1, 1);  // outputs 2 and 3
  SetBand(rig.manager, rig.link, 2, 5, BandValues{112, 3.0f, -6.0f});
  const BandEnableEdit off = ToggleBandEnable(rig.manager, rig.link, 2, 5);
  EXPECT_FALSE(off.enabled);
  // Unchecking keeps the stored -6 dB but shows 0 on the slider and the row; the partner's band is
  // also switched off.
  EXPECT_EQ(off.slider, 0);
  EXPECT_EQ(p().Band(2, 5)->eqGain, -6.0f);
  EXPECT_EQ(p().Band(3, 5)->enable, 0);
  EXPECT_EQ(EqPageRows(p(), 2, true)[5].gainText, "0.0");
  // Used only to wait until the queue has reached the amplifier.
  SentSince(rig, 0);
  EXPECT_EQ(AmpBandOf(rig, 3, 5).gain, 0.0);  // the partner's band is sent flat
  const BandEnableEdit on = ToggleBandEnable(rig.manager, rig.link, 2, 5);
  EXPECT_TRUE(on.enabled);
  // Checking the box again brings back the slider at -60, which is -6 dB in tenths.
  EXPECT_EQ(on.slider, -60);
  EXPECT_TRUE(test::eventually([&] { return std::fabs(AmpBandOf(rig, 2, 5).gain + 6.0) < 1e-6; }));
  // A flat band's box changes nothing.
  EXPECT_TRUE(ToggleBandEnable(rig.manager, rig.link, 2, 6).changed.empty());
}

TEST_F(Connected, BandTypeReachesTheAmplifierAndColoursTheRow) {
  test::SettingsWatch watch(rig.amp);
  // The allpass code is stored on the amplifier as type 1, and the watch shows that only that band
  // changed.
  ASSERT_FALSE(SetBandType(rig.manager, rig.link, 7, 2, kBandTypeAllpassCode).empty());
  EXPECT_TRUE(test::eventually([&] { return AmpBandOf(rig, 7, 2).type == 1; }));
  ASSERT_TRUE(Drained(rig));
  EXPECT_TRUE(watch.ChangedOnly({"band out 7 #2"}));
  const EqRowState row = EqPageRows(p(), 7, true)[2];
  // The allpass row gets its own colour, and its gain cannot be edited.
  EXPECT_EQ(row.typeColour, 0xFF0088FFu);
  EXPECT_FALSE(row.gainEditable);
  // Type 9 is refused and changes no outputs.
  EXPECT_TRUE(SetBandType(rig.manager, rig.link, 7, 2, 9).empty());
  EXPECT_EQ(BandTypeColour(0), 0x00666666u);
}

TEST_F(Connected, ResetFlattensOutputMembersAndPartnerOnTheAmplifier) {
  // Bridge pair 2 joins outputs 4 and 5, group 1 holds 4 and 8, and band 3 of all three gets 5 dB
  // before output 4's bypass is sent.
  p().bridge.set(2, 1);  // outputs 4 and 5
  for (int c : {4, 8}) p().synchronizeGroup.set(c, 1);
  for (int c : {4, 5, 8}) SetBand(rig.manager, rig.link, c, 3, BandValues{200, 2.0f, 5.0f});
  p().outputs.at(4)->bypass = 1;
  SendEqBypass(rig.manager, rig.link, 4);
  SentSince(rig, 0);
  ASSERT_EQ(AmpBypass(rig, 4), 1);
  test::SettingsWatch watch(rig.amp);
  const ChangedOutputs outs = ResetOutputEq(rig.manager, rig.link, 4);
  // The reset covers the output, then its group member, then its partner, and clears output 4's
  // bypass on the amplifier too.
  EXPECT_EQ(outs, (ChangedOutputs{4, 8, 5}));
  SentSince(rig, 0);  // everything queued has reached the amplifier
  for (int c : outs) {
    EXPECT_EQ(*p().Band(c, 3), (EqBand{0.0f, 5.8f, 160, 1, 0})) << c;
    EXPECT_EQ(AmpBandOf(rig, c, 3).gain, 0.0) << c;
  }
  // The member's bands are sent one by one; the output and its partner are reset by the device.
  EXPECT_EQ(AmpBandOf(rig, 8, 3).freq, 160);
  EXPECT_EQ(p().outputs.at(4)->bypass, 0);
  EXPECT_EQ(AmpBypass(rig, 4), 0);
  // The amplifier's own reset table puts every band of the output and its partner back (Q 5.8).
  EXPECT_TRUE(watch.ChangedOnly({"band out 4 *", "band out 5 *", "band out 8 *", "eq bypass out 4"}));
}

// The question depends on what the rows show: nothing when all are flat, bypass-all when any gain
// shows, restore-all once bypassed.
TEST_F(Connected, BypassButtonAsksByWhatTheRowsShowAndSpreadsToGroupAndPartner) {
  ResetOutputEq(rig.manager, rig.link, 0);
  EXPECT_EQ(BypassButtonQuestion(p(), 0), BypassQuestion::kNone);  // all flat: nothing asked
  p().Band(0, 4)->eqGain = 2.0f;
  EXPECT_EQ(BypassButtonQuestion(p(), 0), BypassQuestion::kBypassAll);
  p().bridge.set(0, 1);
  for (int c : {0, 6}) p().synchronizeGroup.set(c, 5);
  // Bypass spreads to group member 6 and partner 1; output 2 is outside both and its amplifier
  // bypass stays 0.
  EXPECT_EQ(SetOutputEqBypass(rig.manager, rig.link, 0, true), (ChangedOutputs{0, 6, 1}));
  // Bypassed: the rows show 0, the stored gain is there to restore.
  EXPECT_EQ(BypassButtonQuestion(p(), 0), BypassQuestion::kRestoreAll);
  SentSince(rig, 0);
  for (int c : {0, 1, 6}) EXPECT_EQ(AmpBypass(rig, c), 1) << c;
  EXPECT_EQ(AmpBypass(rig, 2), 0);
}

TEST_F(Connected, ImportedBandsReplaceTheOutputsAndFollowTheClass) {
  p().bridge.set(1, 1);  // outputs 2 and 3
  for (int c : {2, 7}) p().synchronizeGroup.set(c, 6);
  p().outputs.at(2)->bypass = 1;
  // One optional entry for each of the 21 bands; bands whose entry is empty are replaced by a flat
  // band, as band 5 is here.
  std::vector<std::optional<EqBand>> bands(21);
  bands[0] = EqBand{-4.5f, 2.0f, 63, 1, 0};
  bands[2] = EqBand{0.0f, 0.7f, 2500, 0, 1};
  p().Band(2, 5)->eqGain = 6.0f;  // replaced by a flat band
  // The import reaches partner 3 but not output 7, which carries the same group number, and it
  // clears output 2's bypass.
  EXPECT_EQ(ReplaceBands(rig.manager, rig.link, 2, bands), (ChangedOutputs{2, 3}));
  SentSince(rig, 0);
  for (int c : {2, 3}) {
    EXPECT_EQ(*p().Band(c, 0), *bands[0]) << c;
    EXPECT_EQ(*p().Band(c, 2), *bands[2]) << c;
    EXPECT_EQ(p().Band(c, 5)->eqGain, 0.0f) << c;
    EXPECT_NEAR(AmpBandOf(rig, c, 0).gain, -4.5, 1e-6) << c;
    EXPECT_EQ(AmpBandOf(rig, c, 2).type, 1) << c;
    EXPECT_EQ(p().outputs.at(c)->bypass, 0) << c;
  }
  EXPECT_NE(p().Band(7, 0)->freq, 63);  // another class
}

TEST_F(Connected, PageRowsShowBandsInUseAndBlankTheRest) {
  p().Band(6, 0)->eqGain = 2.5f;
  // With the flag true the rows are editable: band 0's 2.5 dB shows as "2.5" with slider 25, row
  // 10 is enabled, and row 11 is disabled with frequency text "0".
  const auto peq = EqPageRows(p(), 6, true);
  EXPECT_EQ(peq[0].gainText, "2.5");
  EXPECT_EQ(peq[0].slider, 25);
  EXPECT_TRUE(peq[0].checked);
  EXPECT_TRUE(peq[10].enabled);
  EXPECT_FALSE(peq[11].enabled);
  EXPECT_EQ(peq[11].freqText, "0");
  // With the flag false, frequencies cannot be edited.
  EXPECT_FALSE(EqPageRows(p(), 6, false)[0].freqEditable);
  // Once bypassed, the rows show 0.0 unchecked and the curve draws band 0 flat, while the stored
  // 2.5 dB is kept.
  p().outputs.at(6)->bypass = 1;
  EXPECT_EQ(EqPageRows(p(), 6, true)[0].gainText, "0.0");
  EXPECT_FALSE(EqPageRows(p(), 6, true)[0].checked);
  EXPECT_EQ(CurveBands(p(), 6)[0].gain, 0.0f);
}

// A curve drag: at most one send of the focused band per 500 ms, the final event always; a hover
// or a click on a band, even a disabled one, changes and sends nothing.
TEST_F(Connected, CurveDragSendsOncePer500MsAndTheFinalAlways) {
  ManualClock drag_clock;
  CurveSendThrottle throttle(drag_clock);
  // Bridge pair 3 makes output 7 the partner of 6, so each send is two commands.
  p().bridge.set(3, 1);  // outputs 6 and 7
  struct Step {
    int64_t at_ms;
    float gain;
    bool final;
    bool sends;
  };
  // Sends happen at 0, at 501 (more than 500 ms after the last send) and on the final event at
  // 750; events at 100, 400 and 700 are held back, yet each one still writes the model.
  const Step drag[] = {{0, 1.0f, false, true},   {100, 2.0f, false, false}, {400, 3.0f, false, false},
                       {501, 4.0f, false, true}, {700, 5.0f, false, false}, {750, 5.0f, true, true}};
  int64_t t = 0;
  for (const Step& s : drag) {
    drag_clock.advance(s.at_ms - t);
    t = s.at_ms;
    const size_t before = rig.amp.commands_received();
    const BandEdit e = DragBand(rig.manager, rig.link, throttle, 6, 3, CurveBandDrag{160, 5.8f, s.gain, 0}, s.final);
    EXPECT_EQ(e.sent, s.sends) << s.at_ms;
    EXPECT_FLOAT_EQ(p().Band(6, 3)->eqGain, s.gain);
    // Sent: the band of 6, its partner's band; the partner's model follows on every event.
    EXPECT_EQ(SentSince(rig, before), s.sends ? 2u : 0u) << s.at_ms;
    EXPECT_FLOAT_EQ(p().Band(7, 3)->eqGain, s.gain);
  }
  EXPECT_NEAR(AmpBandOf(rig, 6, 3).gain, 5.0, 1e-6);
  EXPECT_NEAR(AmpBandOf(rig, 7, 3).gain, 5.0, 1e-6);

  // Hovering over and clicking a disabled band: the control holds the shown values.
  p().Band(6, 5)->eqGain = 4.0f;
  p().Band(6, 5)->enable = 0;
  const EqBand shown = ShownBand(p(), 6, 5);
  // A second passes, so the throttle cannot be what holds the hover and click back; sending the
  // band's shown values is what counts as no change.
  drag_clock.advance(1000);
  const size_t before = rig.amp.commands_received();
  const CurveBandDrag hover{shown.freq, shown.eqFactor, shown.eqGain, shown.type};
  EXPECT_TRUE(DragBand(rig.manager, rig.link, throttle, 6, 5, hover, false).changed.empty());
  EXPECT_TRUE(DragBand(rig.manager, rig.link, throttle, 6, 5, hover, true).changed.empty());
  EXPECT_EQ(p().Band(6, 5)->enable, 0);
  EXPECT_EQ(p().Band(6, 5)->eqGain, 4.0f);
  EXPECT_EQ(SentSince(rig, before), 0u);
}

// The second event comes 100 ms after the first, so it is held back and left pending.
TEST_F(Connected, AHeldBackDragIsSentByARelease) {
  ManualClock drag_clock;
  CurveSendThrottle throttle(drag_clock);
  DragBand(rig.manager, rig.link, throttle, 1, 2, CurveBandDrag{40, 5.8f, 2.0f, 0}, false);
  drag_clock.advance(100);
  DragBand(rig.manager, rig.link, throttle, 1, 2, CurveBandDrag{40, 5.8f, -3.0f, 0}, false);
  EXPECT_TRUE(throttle.pending());
  // The release arrives at the last position.
  const BandEdit release = DragBand(rig.manager, rig.link, throttle, 1, 2, CurveBandDrag{40, 5.8f, -3.0f, 0}, true);
  EXPECT_TRUE(release.sent);
  EXPECT_TRUE(test::eventually([&] { return std::fabs(AmpBandOf(rig, 1, 2).gain + 3.0) < 1e-6; }));
}

// One throttle serves both band and corner drags: the band send at 0 holds back the corner event
// 200 ms later, although the model takes its 90 Hz.
TEST_F(Connected, CornerDragSharesTheThrottleAndTheReleaseSpreads) {
  ManualClock drag_clock;
  CurveSendThrottle throttle(drag_clock);
  // Group 4 joins outputs 0 and 9; both low-passes go to 20000, well above the dragged high-pass.
  for (int c : {0, 9}) p().synchronizeGroup.set(c, 4);
  p().outputs.at(0)->crossover.lp.fs = 20000;
  p().outputs.at(9)->crossover.lp.fs = 20000;
  EXPECT_TRUE(DragBand(rig.manager, rig.link, throttle, 0, 1, CurveBandDrag{28, 5.8f, 1.0f, 0}, false).sent);
  drag_clock.advance(200);
  const CornerDrag held = DragCorner(rig.manager, rig.link, throttle, 0, CrossoverSide::kHighPass, 90, false);
  EXPECT_FALSE(held.sent);
  EXPECT_EQ(p().outputs.at(0)->crossover.hp.fs, 90);
  const CornerDrag release = DragCorner(rig.manager, rig.link, throttle, 0, CrossoverSide::kHighPass, 95, true);
  EXPECT_TRUE(release.sent);
  // The release sends 95 Hz and spreads it to group member 9.
  EXPECT_EQ(release.changed, (ChangedOutputs{0, 9}));
  EXPECT_TRUE(test::eventually([&] { return AmpCorner(rig, 9, CrossoverSide::kHighPass) == 95; }));
}

}  // namespace
}  // namespace rm::sync_test
