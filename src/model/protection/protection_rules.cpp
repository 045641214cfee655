/*
 * Maps role codes to driver classes, derives each output's default rules from its class, and
 * checks a rule set against the amplifier's ranges, returning a sentence for the first value out
 * of range in the order high-pass floor, slope, boost, gain cap.
 */
#include "model/protection/protection_rules.h"

#include <array>
#include <cstdio>

#include "model/edit/crossover_ops.h"
#include "model/profile/channel_settings.h"
#include "model/profile/crossover_config.h"
#include "model/profile/eq_band.h"

namespace rm {
namespace {

// Index = role code 0..24, as the role table's crossover rows group them.
constexpr std::array<DriverClass, 25> kRoleClasses = {
    DriverClass::kUnassigned, DriverClass::kHigh,      DriverClass::kMid,       DriverClass::kLow,
    DriverClass::kMidHigh,    DriverClass::kMidLow,    DriverClass::kFullRange, DriverClass::kHigh,
    DriverClass::kMid,        DriverClass::kLow,       DriverClass::kMidHigh,   DriverClass::kMidLow,
    DriverClass::kFullRange,  DriverClass::kHigh,      DriverClass::kLow,       DriverClass::kFullRange,
    DriverClass::kHigh,       DriverClass::kLow,       DriverClass::kFullRange, DriverClass::kHigh,
    DriverClass::kLow,        DriverClass::kFullRange, DriverClass::kSubwoofer, DriverClass::kSubwoofer,
    DriverClass::kSubwoofer,
};

// Formats two numbers into a fixed 160-byte buffer; snprintf truncates longer text, so the result
// holds at most 159 characters.
std::string Printed(const char* format, double a, double b) {
  std::array<char, 160> text{};
  std::snprintf(text.data(), text.size(), format, a, b);
  return text.data();
}

}  // namespace

DriverClass DriverClassOfRole(int role) {
  // Any code outside 0..24, negative ones included, counts as unassigned, which gets no high-pass
  // rule by default.
  if (role < 0 || role >= static_cast<int>(kRoleClasses.size())) return DriverClass::kUnassigned;
  return kRoleClasses[static_cast<size_t>(role)];
}

OutputRules RoleDefaultRules(int role) {
  OutputRules rules;
  rules.maxBoostDb = kDefaultMaxBoostDb;
  rules.gainCapDb = kDefaultGainCapDb;
  // Only the high and mid-high classes get a high-pass rule; for example role 7 maps to kHigh,
  // giving a 1500 Hz floor at order 2.
  switch (DriverClassOfRole(role)) {
    case DriverClass::kHigh: rules.highPass = HighPassRule{kTweeterFloorHz, kDefaultMinSlope}; break;
    case DriverClass::kMidHigh: rules.highPass = HighPassRule{kMidHighFloorHz, kDefaultMinSlope}; break;
    default: break;
  }
  return rules;
}

std::optional<std::string> RulesOutOfRange(const OutputRules& rules) {
  if (rules.highPass) {
    const HighPassRule& hp = *rules.highPass;
    if (hp.floorHz < kFilterMinFreq || hp.floorHz > kFilterMaxFreq)
      return Printed("a high-pass floor lies within %g ... %g Hz", kFilterMinFreq, kFilterMaxFreq);
    // The slope is a filter order, so the message shows it in dB/oct, order 1 being 6 dB/oct.
    if (hp.minSlope < 1 || hp.minSlope > kMaxFilterSlope)
      return Printed("a high-pass steepness lies within %g ... %g dB/oct", 6, 6 * kMaxFilterSlope);
  }
  // Written as a negated range so that a NaN boost fails too.
  if (rules.maxBoostDb && !(*rules.maxBoostDb >= 0.0f && *rules.maxBoostDb <= kBandMaxGainDb))
    return Printed("a largest boost lies within %g ... %+g dB", 0, kBandMaxGainDb);
  if (rules.gainCapDb && !(*rules.gainCapDb >= kOutputMinGainDb && *rules.gainCapDb <= kOutputMaxGainDb))
    return Printed("a gain cap lies within %g ... %g dB", kOutputMinGainDb, kOutputMaxGainDb);
  return std::nullopt;
}

}  // namespace rm
