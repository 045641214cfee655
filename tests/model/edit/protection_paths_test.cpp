// Driver protection on every path that edits or pushes the live settings: a violating value is held
// at its limit in the model and on the virtual amplifier, a compliant one passes unchanged, and
// with protection off everything passes as it was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "amp_state.h"
#include "fit/eq_fit.h"
#include "link/dsp_subcommands.h"
#include "model/edit/bridge_ops.h"
#include "model/edit/crossover_ops.h"
#include "model/edit/eq_ops.h"
#include "model/edit/output_ops.h"
#include "model/edit/protection_ops.h"
#include "model/edit/role_ops.h"
#include "model/history/ab_slots.h"
#include "model/history/edit_history.h"
#include "model/profile/output_roles.h"

namespace rm::sync_test {
namespace {

// Output 4's default role is a centre tweeter: high-pass at or above 1500 Hz, 12 dB/oct or steeper.
constexpr int kTweeterOut = 4;
constexpr int kBand = 3;

enum class Quantity { kHighPassFs, kHighPassSlope, kBandGain, kGain, kMute };

// A quantity as the model holds it and as the amplifier stored it.
struct Seen {
  double model = 0;
  double amp = 0;
};

Seen Look(SyncRig<>& rig, Quantity q, int c) {
  const SceneProfile& p = rig.manager.LiveProfile();
  const ChannelSettings& ch = *p.outputs.at(c);
  // Crossover entry: hp type, hp freq (2), hp slope, lp type, lp freq (2), lp slope.
  const std::vector<uint8_t> x = AmpEntry(rig, DSP_FILTER_SET, c);
  switch (q) {
    case Quantity::kHighPassFs: return {double(ch.crossover.hp.fs), double(x.at(1) << 8 | x.at(2))};
    case Quantity::kHighPassSlope: return {double(ch.crossover.hp.slope), double(x.at(3))};
    case Quantity::kBandGain: {
      const std::vector<uint8_t> e = AmpBand(rig, c, kBand);
      return {p.Band(c, kBand)->eqGain, (e.at(4) & 0x1F) + e.at(5) / 10.0 - 18.0};
    }
    case Quantity::kGain: return {ch.gain, -double(AmpByte(rig, DSP_TRIM_CH, c))};
    case Quantity::kMute: return {double(ch.mute), double(AmpByte(rig, DSP_MUTE_CH, c))};
  }
  return {};
}

struct PathCase {
  const char* path;
  Quantity what;
  int output;
  std::function<void(SyncRig<>&)> act;
  double held;       // with protection on
  double asked;      // with protection off
  bool said = true;  // a held value is noted for the window; a dragged handle just stops
};

void PushLive(SyncRig<>& rig) {
  rig.controller->StartCurSceneThread();
  ASSERT_TRUE(rig.settle());
}

// The live settings with the tweeter's high-pass at `hz`: a tune kept from earlier.
SceneProfile TweeterAt(SyncRig<>& rig, int hz) {
  SceneProfile p = rig.manager.LiveProfile();
  p.outputs.at(kTweeterOut)->crossover.hp.fs = hz;
  return p;
}

HistoryStep Step(const SceneProfile& before, const SceneProfile& after) {
  return HistoryStep{"", before, after, "edit", 0, true};
}

// An undo (or redo) of a step that left (or leaves) the tweeter's high-pass at 50 Hz.
void StepBackOrForward(SyncRig<>& rig, bool redo) {
  const SceneProfile live = rig.manager.LiveProfile();
  EditHistory history;
  if (redo) history.Restore({Step(live, TweeterAt(rig, 50))}, 0);
  else history.Restore({Step(TweeterAt(rig, 50), live)}, 1);
  const EditHistory::Move move = redo ? history.Redo(live) : history.Undo(live);
  ASSERT_EQ(move.outcome, EditHistory::Outcome::kDone);
  MoveLiveWithinRules(rig.manager, rig.link, *move.target);
}

// The tweeter takes its own role again with a floor above the role's crossover (4000 Hz).
void RaiseTweeterFloor(SyncRig<>& rig) {
  OutputRules rules = RoleDefaultRules(19);
  rules.highPass = HighPassRule{4000, 2};
  ASSERT_EQ(rig.manager.Protection().SetOwnRules(kTweeterOut, rules), std::nullopt);
}

std::vector<PathCase> Cases() {
  using HP = CrossoverSide;
  return {
      {"typed high-pass", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) { SetCrossoverFrequencyText(r.manager, r.link, kTweeterOut, HP::kHighPass, "50"); }, 1500, 50},
      {"typed high-pass above the floor", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) { SetCrossoverFrequencyText(r.manager, r.link, kTweeterOut, HP::kHighPass, "2k"); }, 2000,
       2000},
      {"stepped high-pass", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         r.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.fs = 1500;
         StepCrossoverFrequency(r.manager, r.link, kTweeterOut, HP::kHighPass, false);
       },
       1500, 1449},
      {"high-pass switched off", Quantity::kHighPassSlope, kTweeterOut,
       [](SyncRig<>& r) { SetCrossoverSlope(r.manager, r.link, kTweeterOut, HP::kHighPass, 0); }, 2, 0},
      {"high-pass at 6 dB/oct", Quantity::kHighPassSlope, kTweeterOut,
       [](SyncRig<>& r) { SetCrossoverSlope(r.manager, r.link, kTweeterOut, HP::kHighPass, 1); }, 2, 1},
      {"corner handle released", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         CurveSendThrottle throttle(r.clock);
         DragCorner(r.manager, r.link, throttle, kTweeterOut, HP::kHighPass, 100, true);
       },
       1500, 100, false},
      {"typed band gain", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         SetBand(r.manager, r.link, kTweeterOut, kBand, BandValues{1000, 1.0f, 12.0f});
       },
       6, 12},
      {"typed band cut", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         SetBand(r.manager, r.link, kTweeterOut, kBand, BandValues{1000, 1.0f, -12.0f});
       },
       -12, -12},
      {"band handle released", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         CurveSendThrottle throttle(r.clock);
         DragBand(r.manager, r.link, throttle, kTweeterOut, kBand, CurveBandDrag{1000, 1.0f, 10.0f, 0}, true);
       },
       6, 10, false},
      {"REW import", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         std::vector<std::optional<EqBand>> bands(static_cast<size_t>(r.manager.LiveProfile().BandCount(kTweeterOut)));
         bands[kBand] = EqBand{12.0f, 2.0f, 3000, 1, 0};
         ReplaceBands(r.manager, r.link, kTweeterOut, bands);
       },
       6, 12},
      {"Reset EQ", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         r.manager.LiveProfile().Band(kTweeterOut, kBand)->eqGain = 4.0f;
         ResetOutputEq(r.manager, r.link, kTweeterOut);
       },
       0, 0},
      {"output gain over its own cap", Quantity::kGain, 0,
       [](SyncRig<>& r) {
         VolumeLimiter limiter(r.clock);
         SetOutputVolume(r.manager, r.link, limiter, 0, 0.0, VolumeFlags{true, false, true});
       },
       -6, 0},
      {"output gain under its own cap", Quantity::kGain, 0,
       [](SyncRig<>& r) {
         VolumeLimiter limiter(r.clock);
         SetOutputVolume(r.manager, r.link, limiter, 0, -10.0, VolumeFlags{true, false, true});
       },
       -10, -10},
      {"bridge copy of a subwoofer onto a tweeter", Quantity::kHighPassFs, 5,
       [](SyncRig<>& r) {
         // Outputs 4 and 5: the tweeter's mate was wired as a tweeter too, then output 4 became a
         // subwoofer; bridging copies its crossover (and lends its role) to output 5.
         SceneProfile& p = r.manager.LiveProfile();
         p.outputRole.set(5, 19);
         p.assignedRole.set(5, 19);
         p.outputRole.set(kTweeterOut, 22);
         p.outputs.at(kTweeterOut)->crossover = RoleCrossoverDefaults(22);
         SetBridge(r.manager, r.link, 2, true, true);
       },
       1500, 30},
      {"role taken with a bridge copy", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         r.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.fs = 80;
         SetOutputValue(r.manager, r.link, kTweeterOut, "output_menu_front_left_high_freq", true);
       },
       1500, 80},
      {"scene file pushed", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         r.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.fs = 40;
         PushLive(r);
       },
       1500, 40},
      {"scene file pushed with a boost", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         r.manager.LiveProfile().Band(kTweeterOut, kBand)->eqGain = 9.5f;
         PushLive(r);
       },
       6, 9.5},
      {"undo to a high-pass below the floor", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) { StepBackOrForward(r, false); }, 1500, 50},
      {"redo to a high-pass below the floor", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) { StepBackOrForward(r, true); }, 1500, 50},
      {"undo of a compliant step", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         const SceneProfile live = r.manager.LiveProfile();
         EditHistory history;
         history.Restore({Step(TweeterAt(r, 2500), live)}, 1);
         MoveLiveWithinRules(r.manager, r.link, *history.Undo(live).target);
       },
       2500, 2500},
      {"A/B swap to a tune below the floor", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         AbSlots ab;
         ab.Store(AbSlot::kB, TweeterAt(r, 50));
         ab.Store(AbSlot::kA, r.manager.LiveProfile());
         ASSERT_TRUE(SwapWithinRules(r.manager, r.link, ab).done);
       },
       1500, 50},
      {"fitted EQ applied", Quantity::kBandGain, kTweeterOut,
       [](SyncRig<>& r) {
         fit::FitResult fitted;
         fitted.bands = {EqBand{-3.0f, 2.0f, 200, 1, 0}, EqBand{-2.0f, 2.0f, 400, 1, 0}, EqBand{-1.0f, 2.0f, 800, 1, 0},
                         EqBand{12.0f, 2.0f, 3000, 1, 0}};
         ReplaceBands(r.manager, r.link, kTweeterOut,
                      fit::SlotsForOutput(r.manager.LiveProfile(), kTweeterOut, fitted));
       },
       6, 12},
      {"device scene brought to the floors", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         // What a scene of the amplifier's own leaves: sent with the protection off, read back.
         const bool on = r.manager.Protection().enabled();
         r.manager.Protection().SetEnabled(false);
         SetCrossoverFrequency(r.manager, r.link, kTweeterOut, CrossoverSide::kHighPass, 60);
         r.manager.Protection().SetEnabled(on);
         ApplyProtectionFloors(r.manager, r.link);
       },
       1500, 60, false},
      {"role picked, high-pass set to the floor", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         RaiseTweeterFloor(r);
         SetOutputValue(r.manager, r.link, kTweeterOut, "output_menu_center_high_freq", false);
       },
       4000, 3400},
      {"role picked, output kept muted", Quantity::kMute, kTweeterOut,
       [](SyncRig<>& r) {
         RaiseTweeterFloor(r);
         SetOutputRoleMuted(r.manager, r.link, kTweeterOut, 19, false);
       },
       1, 1, false},
      // The factory tweeter stands at 20 Hz: kept muted, it stays there until it is unmuted.
      {"kept muted, its crossover untouched", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         RaiseTweeterFloor(r);
         SetOutputRoleMuted(r.manager, r.link, kTweeterOut, 19, false);
       },
       20, 20, false},
      {"kept muted, then unmuted", Quantity::kHighPassFs, kTweeterOut,
       [](SyncRig<>& r) {
         RaiseTweeterFloor(r);
         SetOutputRoleMuted(r.manager, r.link, kTweeterOut, 19, false);
         SetOutputMute(r.manager, r.link, kTweeterOut, false, Spread::kSelfOnly);
       },
       4000, 20},
      {"whole file pushed", Quantity::kHighPassSlope, kTweeterOut,
       [](SyncRig<>& r) {
         r.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.slope = 0;
         r.controller->StartWholeProfileThread();
         ASSERT_TRUE(r.settle());
       },
       2, 0},
  };
}

TEST(ProtectionPaths, HeldOnEveryPathAndOffLetsThrough) {
  for (const PathCase& c : Cases()) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.path) + (on ? " (protection on)" : " (protection off)"));
      SyncRig<> rig;
      ASSERT_TRUE(rig.connect());
      rig.manager.Protection().SetEnabled(on);
      OutputRules capped = RoleDefaultRules(*rig.manager.LiveProfile().outputRole.at(0));
      capped.gainCapDb = -6.0f;
      ASSERT_EQ(rig.manager.Protection().SetOwnRules(0, capped), std::nullopt);
      // The virtual amplifier's factory tweeter high-pass is 6 dB/oct; each case starts compliant.
      rig.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.slope = 2;
      c.act(rig);
      ASSERT_TRUE(Drained(rig));
      const Seen seen = Look(rig, c.what, c.output);
      const double want = on ? c.held : c.asked;
      EXPECT_NEAR(seen.model, want, 0.05);
      EXPECT_NEAR(seen.amp, want, 0.05);
      // A held value is said once, naming the output.
      const std::vector<Violation> held = rig.manager.TakeHeld();
      if (on && c.said && c.held != c.asked) {
        // (A push also holds output 0's gain, which stands above its own cap.)
        EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](const Violation& v) { return v.output == c.output; }))
            << ViolationText(held);
      } else {
        EXPECT_TRUE(held.empty()) << ViolationText(held);
      }
    }
  }
}

TEST(ProtectionPaths, DraggedHandlesStopAtTheLimitBeforeAnythingIsSent) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  CurveSendThrottle throttle(rig.clock);
  DragCorner(rig.manager, rig.link, throttle, kTweeterOut, CrossoverSide::kHighPass, 4000, false);
  // Within the throttle's interval: nothing is sent, the handle still stops at the floor.
  const CornerDrag corner =
      DragCorner(rig.manager, rig.link, throttle, kTweeterOut, CrossoverSide::kHighPass, 300, false);
  EXPECT_FALSE(corner.sent);
  EXPECT_EQ(corner.fs, 1500);
  EXPECT_EQ(rig.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.fs, 1500);
  const BandEdit band = DragBand(rig.manager, rig.link, throttle, kTweeterOut, kBand,
                                 CurveBandDrag{1000, 1.0f, 11.0f, kBandTypePeakingCode}, false);
  EXPECT_FALSE(band.sent);
  EXPECT_FLOAT_EQ(rig.manager.LiveProfile().Band(kTweeterOut, kBand)->eqGain, 6.0f);
  // An all-pass band's gain is not played: it is not held.
  DragBand(rig.manager, rig.link, throttle, kTweeterOut, kBand, CurveBandDrag{1000, 1.0f, 11.0f, kBandTypeAllpassCode},
           false);
  EXPECT_FLOAT_EQ(rig.manager.LiveProfile().Band(kTweeterOut, kBand)->eqGain, 11.0f);
}

TEST(ProtectionPaths, SceneTheAmplifierLoadedIsToldAndBroughtToTheFloors) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  // What a scene of the amplifier's own would leave: read back, already playing.
  rig.manager.Protection().SetEnabled(false);
  rig.manager.LiveProfile().outputs.at(kTweeterOut)->crossover.hp.slope = 2;
  SetCrossoverFrequency(rig.manager, rig.link, kTweeterOut, CrossoverSide::kHighPass, 60);
  SetBand(rig.manager, rig.link, 2, kBand, BandValues{1000, 1.0f, 9.0f});
  ASSERT_TRUE(Drained(rig));
  rig.manager.Protection().SetEnabled(true);
  const std::vector<Violation> found = LiveViolations(rig.manager);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(ViolationSentence(found[0]), "output 3 is a full-range speaker: its EQ boosts by at most +6.0 dB (band 4)");
  EXPECT_EQ(ViolationSentence(found[1]), "output 5 is a tweeter: its high-pass stays at or above 1500 Hz");

  EXPECT_EQ(ApplyProtectionFloors(rig.manager, rig.link), found);
  ASSERT_TRUE(Drained(rig));
  EXPECT_TRUE(LiveViolations(rig.manager).empty());
  EXPECT_EQ(Look(rig, Quantity::kHighPassFs, kTweeterOut).amp, 1500);
  EXPECT_NEAR(Look(rig, Quantity::kBandGain, 2).amp, 6.0, 0.05);
}

}  // namespace
}  // namespace rm::sync_test
