/*
 * Checks EqualizerManager without a link: the scene slots from 0 to kSceneSlotCount, with slot 0
 * the live profile; the scene names; the reset on disconnection; the focused output and its
 * partner; and the response curves. CurveParamsOf turns a profile's crossover and bands into curve
 * parameters. The ManagerCurve fixture compares the manager's stored curve for an output, point by
 * point, with ComputeChannelCurveReference fed the same parameters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/response.h"
#include "model/profile/curve_params.h"
#include "model/equalizer_manager.h"
#include "model/profile/profile_ops.h"

namespace rm {
namespace {

TEST(EqualizerManager, StateAtConstruction) {
  EqualizerManager m;
  // The loop runs to kSceneSlotCount inclusive, because slot 0, the live profile, comes before the
  // numbered scenes. Every slot starts out equal to a default profile.
  for (int scene = 0; scene <= kSceneSlotCount; ++scene) {
    const SceneProfile* p = m.Profile(scene);
    ASSERT_NE(p, nullptr) << scene;
    EXPECT_TRUE(*p == SceneProfile()) << scene;
  }
  EXPECT_EQ(m.Profile(0), &m.LiveProfile());
  EXPECT_EQ(m.Device().mLinkPhase, 1);
  EXPECT_EQ(m.Device().mLinkMute, 1);
  EXPECT_EQ(m.LiveProfile().model, -1);
  // Scenes 1 to kSceneSlotCount have empty names. Slot 0, being live, has no name at all.
  for (int n = 1; n <= kSceneSlotCount; ++n) EXPECT_EQ(m.SceneName(n), std::optional<std::string>("")) << n;
}

TEST(EqualizerManager, RefusesSceneNumbersOutsideTheSlots) {
  EqualizerManager m;
  // The live slot 0 has no name. Slot 10 is the last that exists, so 11 and 255 are refused, and
  // so is -1.
  for (int bad : {-1, 11, 255}) {
    EXPECT_EQ(m.Profile(bad), nullptr) << bad;
    EXPECT_FALSE(m.SceneName(bad)) << bad;
    EXPECT_FALSE(m.SetSceneName(bad, "x")) << bad;
  }
  EXPECT_FALSE(m.SceneName(0));
  EXPECT_NE(m.Profile(1), m.Profile(10));
}

TEST(EqualizerManager, SceneNamesHoldSixteenBytes) {
  EqualizerManager m;
  EXPECT_TRUE(m.SetSceneName(3, "Evening"));
  EXPECT_EQ(m.SceneName(3), std::optional<std::string>("Evening"));
  // Twenty-one letters are cut to the first sixteen.
  EXPECT_TRUE(m.SetSceneName(10, "ABCDEFGHIJKLMNOPQRSTU"));
  EXPECT_EQ(m.SceneName(10), std::optional<std::string>("ABCDEFGHIJKLMNOP"));
  EXPECT_TRUE(m.SetSceneName(3, "Hi"));
  EXPECT_EQ(m.SceneName(3), std::optional<std::string>("Hi"));
}

TEST(EqualizerManager, DisconnectionResetsOnlyTheModelNumber) {
  EqualizerManager m;
  // Disconnecting puts the model number back to -1 and leaves other settings, such as the main
  // volume, as they were.
  m.LiveProfile().model = 94;
  m.LiveProfile().mainVolume = 12;
  m.OnDisconnected();
  EXPECT_EQ(m.LiveProfile().model, -1);
  EXPECT_EQ(m.LiveProfile().mainVolume, 12);
}

TEST(EqualizerManager, FocusComputesThePartner) {
  EqualizerManager m;
  // Bridge pair 2 joins outputs 4 and 5, so focusing 4 gives partner 5. Output 0 is unbridged and
  // has partner -1 until linkOn and BuildLinkPartners give it partner 1.
  m.LiveProfile().bridge.set(2, 1);
  EXPECT_TRUE(m.SetFocusedOutput(4));
  EXPECT_EQ(m.Device().focusedPartner, 5);
  EXPECT_TRUE(m.SetFocusedOutput(0));
  EXPECT_EQ(m.Device().focusedPartner, -1);
  m.LiveProfile().linkOn = 1;
  BuildLinkPartners(m.LiveProfile());
  EXPECT_EQ(m.RefreshFocusedPartner(), 1);
  // Output 10 is refused, and the focus stays on output 0.
  EXPECT_FALSE(m.SetFocusedOutput(10));
  EXPECT_EQ(m.Device().focusedOutput, 0);
}

TEST(CurveParams, ProfileValuesReachTheCurveInTheirPlaces) {
  SceneProfile p;
  ChannelSettings& ch = *p.outputs.at(2);
  ch.crossover.hp = FilterConfig{80, 1, 2, 0};
  ch.crossover.lp = FilterConfig{9000, 2, 3, 1};
  *p.Band(2, 5) = EqBand{-4.5f, 3.5f, 1250, 1, 1};
  *p.Band(2, 6) = EqBand{3.0f, 0.7f, 4000, 0, 0};  // disabled: no gain on the curve

  const ChannelCurveParams on = CurveParamsOf(p, 2, false);
  // The filter values come back in a different order. FilterConfig{80, 1, 2, 0} arrives as {80.0,
  // 2, 1, false}: the second and third values change places and the last becomes a flag.
  EXPECT_EQ(on.hp, (CrossoverFilterParams{80.0, 2, 1, false}));
  EXPECT_EQ(on.lp, (CrossoverFilterParams{9000.0, 3, 2, true}));
  ASSERT_EQ(on.bands.size(), 21u);
  EXPECT_EQ(on.bands[5], (CurveBandParams{1250.0, -4.5, 3.5, 1}));
  // The disabled band keeps its frequency and q, with q widened from the float 0.7f, but
  // contributes no gain.
  EXPECT_EQ(on.bands[6], (CurveBandParams{4000.0, 0.0, static_cast<double>(0.7f), 0}));
  // With the output's equaliser bypassed every band is flat, but keeps its place.
  const ChannelCurveParams bypassed = CurveParamsOf(p, 2, true);
  EXPECT_EQ(bypassed.bands[5], (CurveBandParams{1250.0, 0.0, 3.5, 1}));
  // Output 7 carries 11 bands, while output 2 carries 21.
  EXPECT_EQ(CurveParamsOf(p, 7, false).bands.size(), 11u);
}

class ManagerCurve : public ::testing::Test {
 protected:
  // The reference computation, point by point, for output c of the live profile.
  void ExpectReference(int c, bool eqBypass) {
    const ChannelCurve* curve = m.Curve(c);
    ASSERT_NE(curve, nullptr);
    std::vector<double> db(kCurvePointCount), phase(kCurvePointCount);
    ComputeChannelCurveReference(CurveParamsOf(m.LiveProfile(), c, eqBypass), kCurveSampleRate, curve->freq, db, phase);
    for (size_t k = 0; k < db.size(); ++k) {
      ASSERT_NEAR(curve->magnitude[k], db[k], 1e-6) << c << " point " << k;
      // Phase is compared modulo 24, taking the shorter way round, so values a whole period of 24
      // apart count as equal.
      const double d = std::fmod(std::abs(curve->phase[k] - phase[k]), 24.0);
      ASSERT_LE(std::min(d, 24.0 - d), 1e-6) << c << " point " << k;
    }
  }
  EqualizerManager m;
};

TEST_F(ManagerCurve, EveryOutputAfterAFullRecompute) {
  SceneProfile& live = m.LiveProfile();
  for (int c = 0; c < kOutputCount; ++c) {
    // Band gains cycle through -5, -2.5, 0, 2.5 and 5 dB, so every output has bands that cut, are
    // flat and boost.
    for (int j = 0; j < live.BandCount(c); ++j) live.Band(c, j)->eqGain = static_cast<float>((j % 5) - 2) * 2.5f;
  }
  live.outputs.at(3)->bypass = 1;
  m.UpdateAllChannelCurves();
  for (int c = 0; c < kOutputCount; ++c) ExpectReference(c, live.outputs.at(c)->bypass != 0);
  // The last of the curve's points sits at 48000.
  EXPECT_EQ(m.Curve(0)->freq[511], 48000.0);
}

TEST_F(ManagerCurve, DisabledBandOrBypassedEqualiserAddsNothing) {
  SceneProfile& live = m.LiveProfile();
  // A flat baseline comes first. After it, a 9 dB band that is disabled changes nothing, and the
  // same band enabled changes nothing while the equaliser is bypassed. Only enabled and not
  // bypassed does it raise point 300.
  ASSERT_TRUE(m.UpdateChannelCurve(1, false));
  const ChannelCurve flat = *m.Curve(1);
  live.Band(1, 10)->eqGain = 9.0f;
  live.Band(1, 10)->enable = 0;
  ASSERT_TRUE(m.UpdateChannelCurve(1, false));
  EXPECT_EQ(m.Curve(1)->magnitude, flat.magnitude);
  live.Band(1, 10)->enable = 1;
  ASSERT_TRUE(m.UpdateChannelCurve(1, true));
  EXPECT_EQ(m.Curve(1)->magnitude, flat.magnitude);
  ASSERT_TRUE(m.UpdateChannelCurve(1, false));
  EXPECT_GT(m.Curve(1)->magnitude[300] - flat.magnitude[300], 0.0);
  ExpectReference(1, false);
}

TEST_F(ManagerCurve, NoBandsGiveTheCrossoverAlone) {
  SceneProfile& live = m.LiveProfile();
  // With eqSize 0 on output 8, only the crossover shapes the curve.
  live.outputs.at(8)->eqSize = 0;
  ASSERT_TRUE(m.UpdateChannelCurve(8, false));
  const ChannelCurve& curve = *m.Curve(8);
  // Role 22: high-pass at 30 Hz order 4, low-pass at 50 Hz order 2, Butterworth.
  std::vector<double> hp(kCurvePointCount), hpPhase(kCurvePointCount), lp(kCurvePointCount), lpPhase(kCurvePointCount);
  ComputeCrossoverResponse(FilterSide::kHighPass, 30.0, 4, 1, curve.freq, hp, hpPhase);
  ComputeCrossoverResponse(FilterSide::kLowPass, 50.0, 2, 1, curve.freq, lp, lpPhase);
  // Magnitudes in dB add, so the curve equals the high-pass and low-pass responses summed point by
  // point.
  for (size_t k = 0; k < hp.size(); ++k) ASSERT_NEAR(curve.magnitude[k], hp[k] + lp[k], 1e-6) << k;
}

TEST_F(ManagerCurve, RefusesBadChannelsAndPointCounts) {
  // The band gain is changed after the baseline curve is taken. An unchanged curve 0 therefore
  // proves that none of the refused calls recomputed it: point counts 511 and 0, and outputs 10
  // and -1.
  m.UpdateChannelCurve(0, false);
  const ChannelCurve before = *m.Curve(0);
  m.LiveProfile().Band(0, 3)->eqGain = 6.0f;
  EXPECT_FALSE(m.UpdateChannelCurve(0, false, 511));
  EXPECT_FALSE(m.UpdateChannelCurve(0, false, 0));
  EXPECT_FALSE(m.UpdateChannelCurve(10, false));
  EXPECT_FALSE(m.UpdateChannelCurve(-1, false));
  EXPECT_EQ(m.Curve(0)->magnitude, before.magnitude);
  EXPECT_EQ(m.Curve(10), nullptr);
  EXPECT_EQ(m.Curve(-1), nullptr);
}

}  // namespace
}  // namespace rm
