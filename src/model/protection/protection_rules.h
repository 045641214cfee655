#pragma once
// The rules that keep a driver alive: a high-pass floor (with a least steepness), a largest EQ
// boost and an output gain cap. Each output's rules default from its role (a tweeter gets a high
// floor, a mid-high driver a lower one) and each rule can be set or switched off per output.
#include <optional>
#include <string>

namespace rm {

enum class ProtectionRule {
  kHighPassFloor,  // the high-pass corner stays at or above the floor
  kHighPassSlope,  // ... and at least this steep (part of the high-pass rule, switched with it)
  kBandBoost,      // no enabled peaking band lifts by more than this
  kGainCap,        // the output's gain stays at or below this
};

// What a role asks of its driver; decides the role defaults and how a sentence names the output.
enum class DriverClass { kUnassigned, kHigh, kMidHigh, kMid, kMidLow, kLow, kFullRange, kSubwoofer };

DriverClass DriverClassOfRole(int role);

// The high-pass part of an output's rules.
struct HighPassRule {
  int floorHz = 20;
  int minSlope = 2;  // filter order, in steps of 6 dB/oct
  bool operator==(const HighPassRule&) const = default;
};

// One output's rules; none = that rule is off.
struct OutputRules {
  std::optional<HighPassRule> highPass;
  std::optional<float> maxBoostDb;
  std::optional<float> gainCapDb;
  bool operator==(const OutputRules&) const = default;
};

// Role defaults: tweeters 1500 Hz and mid-high drivers 300 Hz, both at 12 dB/oct or steeper; every
// output +6 dB of largest boost and a 0 dB gain cap.
inline constexpr int kTweeterFloorHz = 1500;
inline constexpr int kMidHighFloorHz = 300;
inline constexpr int kDefaultMinSlope = 2;
inline constexpr float kDefaultMaxBoostDb = 6.0f;
inline constexpr float kDefaultGainCapDb = 0.0f;

OutputRules RoleDefaultRules(int role);

// Why a rule value cannot be kept (outside what the amplifier can do); none when all are fine.
std::optional<std::string> RulesOutOfRange(const OutputRules& rules);

}  // namespace rm
