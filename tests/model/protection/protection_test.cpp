// Driver protection on its own: the rules a role brings, the check and its sentences, holding a
// profile at the limits, and the rules kept in the settings store (damaged entries included).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/config_store.h"
#include "model/profile/scene_profile.h"
#include "model/protection/protection_check.h"

namespace rm {
namespace {

constexpr int kTweeter = 1;   // front left high
constexpr int kMidHigh = 10;  // front right mid-high
constexpr int kWoofer = 3;    // front left low

// Tweeter roles 1, 7, 13, 16 and 19 get a high-pass floor of 1500 Hz with order 2, and mid-high
// roles 4 and 10 get 300 Hz. Every other role, including -1, gets no high-pass rule. Every role
// gets a 6 dB boost limit and a 0 dB gain cap.
TEST(ProtectionRules, RoleDefaults) {
  struct Case {
    int role;
    std::optional<HighPassRule> highPass;
  };
  const Case cases[] = {
      {1, HighPassRule{1500, 2}},  {7, HighPassRule{1500, 2}}, {13, HighPassRule{1500, 2}}, {16, HighPassRule{1500, 2}},
      {19, HighPassRule{1500, 2}}, {4, HighPassRule{300, 2}},  {10, HighPassRule{300, 2}},  {0, std::nullopt},
      {2, std::nullopt},           {3, std::nullopt},          {6, std::nullopt},           {22, std::nullopt},
      {26, std::nullopt},          {-1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    const OutputRules rules = RoleDefaultRules(c.role);
    EXPECT_EQ(rules.highPass, c.highPass);
    EXPECT_EQ(rules.maxBoostDb, 6.0f);
    EXPECT_EQ(rules.gainCapDb, 0.0f);
  }
}

// Output 0 as a tweeter with a compliant crossover, bands and gain; each case breaks one thing.
SceneProfile TweeterProfile(int role = kTweeter) {
  // The high-pass is active at 3400 Hz with slope 2, the low-pass is bypassed, the bands are flat,
  // and the gain of -3 dB is under the 0 dB cap.
  SceneProfile p;
  p.outputRole.set(0, role);
  ChannelSettings& ch = *p.outputs.at(0);
  ch.crossover.hp = FilterConfig{3400, 3, 2, 0};
  ch.crossover.lp = FilterConfig{20000, 3, 0, 1};
  ch.crossover.bpType = kBpTypeHighPass;
  ch.gain = -3.0f;
  for (EqBand& b : p.BandRow(0)) b.eqGain = 0.0f;
  return p;
}

TEST(ProtectionCheck, SaysWhichRuleAndWhy) {
  struct Case {
    const char* what;
    int role;
    void (*breakIt)(SceneProfile&);
    const char* sentence;  // nullptr: compliant
  };
  // The floor is inclusive, so exactly 1500 Hz passes. Slopes 1 and 0 both fail the order-2 rule,
  // worded as 12 dB/oct. Sentences count from 1, so output 0 is "output 1" and band index 4 is
  // "band 5". A boost on a disabled or all-pass band is not counted.
  const Case cases[] = {
      {"compliant", kTweeter, [](SceneProfile&) {}, nullptr},
      {"high-pass below the floor", kTweeter, [](SceneProfile& p) { p.outputs.at(0)->crossover.hp.fs = 50; },
       "output 1 is a tweeter: its high-pass stays at or above 1500 Hz"},
      {"high-pass at the floor", kTweeter, [](SceneProfile& p) { p.outputs.at(0)->crossover.hp.fs = 1500; }, nullptr},
      {"high-pass too shallow", kTweeter, [](SceneProfile& p) { p.outputs.at(0)->crossover.hp.slope = 1; },
       "output 1 is a tweeter: its high-pass stays at 12 dB/oct or steeper"},
      {"high-pass off", kTweeter, [](SceneProfile& p) { p.outputs.at(0)->crossover.hp.slope = 0; },
       "output 1 is a tweeter: its high-pass stays at 12 dB/oct or steeper"},
      {"mid-high below its floor", kMidHigh, [](SceneProfile& p) { p.outputs.at(0)->crossover.hp.fs = 200; },
       "output 1 is a mid-high driver: its high-pass stays at or above 300 Hz"},
      {"woofer has no floor", kWoofer, [](SceneProfile& p) { p.outputs.at(0)->crossover.hp.fs = 20; }, nullptr},
      {"band boost", kWoofer, [](SceneProfile& p) { p.Band(0, 4)->eqGain = 12.0f; },
       "output 1 is a woofer: its EQ boosts by at most +6.0 dB (band 5)"},
      {"boost of a disabled band", kTweeter,
       [](SceneProfile& p) {
         *p.Band(0, 4) = EqBand{12.0f, 1.0f, 1000, 0, 0};
       },
       nullptr},
      {"boost of an all-pass band", kTweeter,
       [](SceneProfile& p) {
         *p.Band(0, 4) = EqBand{12.0f, 1.0f, 1000, 1, 1};
       },
       nullptr},
  };
  // A default DriverProtection is enabled, and the same one serves every case.
  DriverProtection protection;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneProfile p = TweeterProfile(c.role);
    c.breakIt(p);
    const std::vector<Violation> found = CheckProfile(protection, p);
    if (!c.sentence) {
      EXPECT_TRUE(found.empty()) << ViolationText(found);
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << ViolationText(found);
    EXPECT_EQ(found[0].output, 0);
    EXPECT_EQ(ViolationSentence(found[0]), c.sentence);
    // Held, the profile keeps its rules; protection off lets the broken value through.
    SceneProfile held = p;
    // HoldProfile returns the violations it corrected, and they match what the check found. After
    // the hold, the same check finds nothing.
    EXPECT_EQ(HoldProfile(protection, held), found);
    EXPECT_TRUE(CheckProfile(protection, held).empty());
    DriverProtection off;
    off.SetEnabled(false);
    EXPECT_TRUE(CheckProfile(off, p).empty());
    SceneProfile untouched = p;
    HoldProfile(off, untouched);
    EXPECT_EQ(untouched, p);
  }
}

// The high-pass at 50 Hz was bypassed with slope 0, so it rises to 1500 Hz, gets slope 2 and has
// its bypass cleared. The low-pass at 1000 Hz is lifted to 1500 Hz, and with both filters active
// the band-pass type becomes both. The +9 dB boost is clamped to +6, while the -9 dB cut and the
// -3 dB gain are left alone.
TEST(ProtectionCheck, HoldMovesOnlyTheBrokenValueToItsLimit) {
  DriverProtection protection;
  SceneProfile p = TweeterProfile();
  ChannelSettings& ch = *p.outputs.at(0);
  ch.crossover.hp = FilterConfig{50, 2, 0, 1};  // type 2 takes even orders only
  ch.crossover.lp = FilterConfig{1000, 3, 2, 0};
  ch.crossover.bpType = kBpTypeLowPass;
  p.Band(0, 2)->eqGain = 9.0f;
  p.Band(0, 3)->eqGain = -9.0f;
  HoldOutput(protection, p, 0);
  EXPECT_EQ(ch.crossover.hp, (FilterConfig{1500, 2, 2, 0}));
  EXPECT_EQ(ch.crossover.lp.fs, 1500) << "the low-pass never sits below the high-pass";
  EXPECT_EQ(ch.crossover.bpType, kBpTypeBoth);
  EXPECT_EQ(p.Band(0, 2)->eqGain, 6.0f);
  EXPECT_EQ(p.Band(0, 3)->eqGain, -9.0f);
  EXPECT_EQ(ch.gain, -3.0f);
  // HighPassFloor gives the role's floor, or 20 Hz when the role has no high-pass rule.
  EXPECT_EQ(HighPassFloor(protection, p, 0), 1500);
  EXPECT_EQ(HighPassFloor(protection, p, 1), 20) << "output 2 is full range by default";
}

TEST(ProtectionCheck, OwnRulesReplaceTheRoleAndCanBeOff) {
  DriverProtection protection;
  SceneProfile p = TweeterProfile();
  p.outputs.at(0)->crossover.hp.fs = 1000;
  p.Band(0, 1)->eqGain = 8.0f;
  // Under the tweeter role, the 1000 Hz high-pass and the +8 dB boost break one rule each.
  ASSERT_EQ(CheckOutput(protection, p, 0).size(), 2u);

  OutputRules own;
  own.highPass = HighPassRule{800, 2};
  own.gainCapDb = -6.0f;
  // SetOwnRules returns no message when it accepts the rules.
  ASSERT_EQ(protection.SetOwnRules(0, own), std::nullopt);
  // The own rules replace the role's rules entirely. With an 800 Hz floor and these rules, only
  // the gain of -3 dB above the -6 dB cap is a violation.
  const std::vector<Violation> found = CheckOutput(protection, p, 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(ViolationSentence(found[0]), "output 1 is a tweeter: its gain stays at or below -6.0 dB");
  // FollowRole drops the own rules, and the tweeter role's two violations come back.
  protection.FollowRole(0);
  EXPECT_EQ(CheckOutput(protection, p, 0).size(), 2u);
}

// The accepted ranges are a floor of 20 to 20000 Hz, order 1 to 8, boost 0 to 12 dB and gain cap
// -60 to 0 dB. A default-built OutputRules is accepted. A refusal returns a message, and only
// accepted rules are stored. Output 10 is refused.
TEST(ProtectionCheck, RuleValuesOutsideTheAmplifiersRangesAreRefused) {
  struct Case {
    OutputRules rules;
    bool refused;
  };
  const Case cases[] = {
      {{HighPassRule{19, 2}, 6.0f, 0.0f}, true},
      {{HighPassRule{20001, 2}, 6.0f, 0.0f}, true},
      {{HighPassRule{1500, 0}, 6.0f, 0.0f}, true},
      {{HighPassRule{1500, 9}, 6.0f, 0.0f}, true},
      {{std::nullopt, 12.5f, 0.0f}, true},
      {{std::nullopt, -1.0f, 0.0f}, true},
      {{std::nullopt, 6.0f, 0.5f}, true},
      {{std::nullopt, 6.0f, -60.5f}, true},
      {{HighPassRule{20000, 8}, 12.0f, -60.0f}, false},
      {{HighPassRule{20, 1}, 0.0f, 0.0f}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    DriverProtection protection;
    const auto refused = protection.SetOwnRules(3, c.rules);
    EXPECT_EQ(refused.has_value(), c.refused) << refused.value_or("accepted");
    EXPECT_EQ(protection.HasOwnRules(3), !c.refused);
  }
  DriverProtection protection;
  EXPECT_TRUE(protection.SetOwnRules(10, {}).has_value());
}

// Save then Load through an in-memory store restores the off switch and output 4's own rules, and
// Load reports no messages. An output without own rules follows its role.
TEST(ProtectionStore, KeepsTheSwitchAndOwnRules) {
  MemoryConfigStore store;
  DriverProtection saved;
  saved.SetEnabled(false);
  OutputRules own;
  own.highPass = HighPassRule{2500, 3};
  own.maxBoostDb = 3.5f;
  ASSERT_EQ(saved.SetOwnRules(4, own), std::nullopt);
  saved.Save(store);

  DriverProtection loaded;
  EXPECT_TRUE(loaded.Load(store).empty());
  EXPECT_FALSE(loaded.enabled());
  EXPECT_TRUE(loaded.HasOwnRules(4));
  EXPECT_EQ(loaded.RulesFor(4, kWoofer), own);
  EXPECT_FALSE(loaded.HasOwnRules(5));
  EXPECT_EQ(loaded.RulesFor(5, kTweeter), RoleDefaultRules(kTweeter));
}

// Each case overwrites one saved key. A value out of range drops output 4's own rules with a
// message naming output 5 (counted from 1), so that output falls back to its role. A damaged
// switch leaves protection on.
TEST(ProtectionStore, DamagedEntriesFallBackToRoleDefaultsWithAMessage) {
  struct Case {
    const char* key;
    int64_t value;
    const char* message;  // nullptr: read as it is
  };
  const Case cases[] = {
      {"protect_ch4_hp_hz", 5, "The protection rules of output 5 in the settings file are damaged"},
      {"protect_ch4_hp_slope", 12, "The protection rules of output 5 in the settings file are damaged"},
      {"protect_ch4_boost", 999, "The protection rules of output 5 in the settings file are damaged"},
      {"protect_ch4_off", 99, "The protection rules of output 5 in the settings file are damaged"},
      {"protect_ch4_own", 7, "The protection rules of output 5 in the settings file are damaged"},
      {"protect_on", 3, "The protection switch in the settings file is damaged; protection stays on."},
      {"protect_ch4_gain_cap", -20, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MemoryConfigStore store;
    DriverProtection saved;
    OutputRules own = RoleDefaultRules(kWoofer);
    own.highPass = HighPassRule{2500, 3};
    ASSERT_EQ(saved.SetOwnRules(4, own), std::nullopt);
    saved.Save(store);
    store.WriteNumber(c.key, c.value);

    DriverProtection loaded;
    const std::vector<std::string> messages = loaded.Load(store);
    EXPECT_TRUE(loaded.enabled());
    if (!c.message) {
      EXPECT_TRUE(messages.empty());
      // The stored -20 reads back as -2.0 dB, so the gain cap is stored in tenths of a dB.
      EXPECT_EQ(loaded.RulesFor(4, kWoofer).gainCapDb, -2.0f);
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    // rfind from position 0 tests for a prefix, so the message may carry more text after it.
    EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
    if (std::string(c.key) != "protect_on") {
      EXPECT_FALSE(loaded.HasOwnRules(4));
      EXPECT_EQ(loaded.RulesFor(4, kTweeter), RoleDefaultRules(kTweeter));
    }
  }
}

}  // namespace
}  // namespace rm
