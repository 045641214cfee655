/*
 * Compares an output's high-pass, EQ bands and gain with its protection rules. Each break becomes
 * a Violation holding the limit and the offending value, and HoldAtLimits sets the profile to
 * those limits. CheckOutput changes nothing; HoldOutput and HoldProfile check first and then apply
 * the result. Rules are chosen through ProtectedRole, which takes whichever of the current and
 * assigned roles asks more of the high-pass. ViolationSentence turns a record into user text, and
 * MaxBandGain and HighPassFloor give the limits for edit controls.
 */
#include "model/protection/protection_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "model/edit/crossover_ops.h"
#include "model/profile/scene_profile.h"

namespace rm {
namespace {

// Numbers the output from 1 and names the driver class of the role. An unassigned class gives the
// generic "is protected".
std::string Subject(const Violation& v) {
  const std::string output = "output " + std::to_string(v.output + 1);
  switch (DriverClassOfRole(v.role)) {
    case DriverClass::kHigh: return output + " is a tweeter";
    case DriverClass::kMidHigh: return output + " is a mid-high driver";
    case DriverClass::kMid: return output + " is a midrange driver";
    case DriverClass::kMidLow: return output + " is a mid-low driver";
    case DriverClass::kLow: return output + " is a woofer";
    case DriverClass::kFullRange: return output + " is a full-range speaker";
    case DriverClass::kSubwoofer: return output + " is a subwoofer";
    case DriverClass::kUnassigned: break;
  }
  return output + " is protected";
}

// The text goes through a 96-byte buffer, so longer output would be cut short.
std::string Printed(const char* format, double a) {
  std::array<char, 96> text{};
  std::snprintf(text.data(), text.size(), format, a);
  return text.data();
}

// How much a driver class asks of the high-pass: a tweeter most, a mid-high driver next.
int HighPassDemand(int role) {
  // A tweeter class gives 2 and a mid-high class gives 1; every other class gives 0. Only
  // ProtectedRole compares these values.
  switch (DriverClassOfRole(role)) {
    case DriverClass::kHigh: return 2;
    case DriverClass::kMidHigh: return 1;
    default: return 0;
  }
}

// Only enabled peaking bands count, because the gain of an allpass band is not used.
bool Boosting(const EqBand& band) { return band.enable == 1 && band.type == kBandTypePeakingCode; }

void Add(std::vector<Violation>& out, int c, int role, ProtectionRule rule, int band, double limit, double value) {
  out.push_back(Violation{c, role, rule, band, limit, value});
}

// A high-pass at least `slope` steep: a filter that was off is switched on, and a type that
// exists only in even orders takes the next even one.
void RaiseSlope(ChannelSettings& ch, int slope) {
  FilterConfig& hp = ch.crossover.hp;
  // The slope is never lowered. For the even-order type, with slope 2 and a limit of 3, s becomes
  // 3, which is odd, so it is raised to 4, capped at kMaxFilterSlope.
  int s = std::max(hp.slope, slope);
  if (hp.type == kEvenOrderFilterType && s % 2 == 1) s = std::min(s + 1, kMaxFilterSlope);
  hp.slope = s;
  // The bypass is cleared so that the steeper slope actually takes effect.
  hp.bypass = 0;
  // bpType is recomputed because it depends on the high-pass slope that just changed.
  ch.crossover.bpType = BpTypeFromSlopes(hp.slope, ch.crossover.lp.slope);
}

}  // namespace

std::string ViolationSentence(const Violation& v) {
  switch (v.rule) {
    case ProtectionRule::kHighPassFloor:
      return Subject(v) + ": its high-pass stays at or above " + Printed("%g Hz", v.limit);
    case ProtectionRule::kHighPassSlope:
      // The limit counts slope steps, printed at 6 dB/oct each: a limit of 2 reads "12 dB/oct or
      // steeper".
      return Subject(v) + ": its high-pass stays at " + Printed("%g dB/oct or steeper", 6.0 * v.limit);
    case ProtectionRule::kBandBoost:
      // The band is shown from 1, and the gain is printed with its sign, such as "+3.0 dB".
      return Subject(v) + ": its EQ boosts by at most " + Printed("%+.1f dB", v.limit) + " (band " +
             std::to_string(v.band + 1) + ")";
    case ProtectionRule::kGainCap: return Subject(v) + ": its gain stays at or below " + Printed("%.1f dB", v.limit);
  }
  return Subject(v);
}

std::string ViolationText(const std::vector<Violation>& list) {
  std::string text;
  for (const Violation& v : list) text += ViolationSentence(v) + "\n";
  return text;
}

std::vector<Violation> CheckOutput(const DriverProtection& protection, const SceneProfile& profile, int c) {
  std::vector<Violation> out;
  const ChannelSettings* ch = profile.outputs.at(c);
  // With protection off or an invalid output, the list is empty.
  if (!protection.enabled() || !ch) return out;
  const int role = ProtectedRole(profile, c);
  const OutputRules rules = protection.RulesFor(c, role);
  if (rules.highPass) {
    const FilterConfig& hp = ch->crossover.hp;
    // The slope and the floor are checked separately, so one high-pass can give two violations.
    if (hp.slope < rules.highPass->minSlope)
      Add(out, c, role, ProtectionRule::kHighPassSlope, -1, rules.highPass->minSlope, hp.slope);
    if (hp.fs < rules.highPass->floorHz)
      Add(out, c, role, ProtectionRule::kHighPassFloor, -1, rules.highPass->floorHz, hp.fs);
  }
  if (rules.maxBoostDb) {
    // Bands are checked whether or not the output's EQ is bypassed: switching the bypass off
    // sends no band again.
    const auto row = profile.BandRow(c);
    for (size_t b = 0; b < row.size(); ++b) {
      if (Boosting(row[b]) && row[b].eqGain > *rules.maxBoostDb)
        Add(out, c, role, ProtectionRule::kBandBoost, static_cast<int>(b), *rules.maxBoostDb, row[b].eqGain);
    }
  }
  // The gain is compared with the cap directly, with no rounding.
  if (rules.gainCapDb && ch->gain > *rules.gainCapDb)
    Add(out, c, role, ProtectionRule::kGainCap, -1, *rules.gainCapDb, ch->gain);
  return out;
}

std::vector<Violation> CheckProfile(const DriverProtection& protection, const SceneProfile& profile) {
  std::vector<Violation> out;
  for (int c = 0; c < kOutputCount; ++c) {
    auto one = CheckOutput(protection, profile, c);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

void HoldAtLimits(SceneProfile& profile, const std::vector<Violation>& list) {
  for (const Violation& v : list) {
    ChannelSettings* ch = profile.outputs.at(v.output);
    if (!ch) continue;
    const int c = v.output;
    switch (v.rule) {
      // The limit comes from an int rule, so converting it back to int keeps its value.
      case ProtectionRule::kHighPassSlope: RaiseSlope(*ch, static_cast<int>(v.limit)); break;
      case ProtectionRule::kHighPassFloor:
        // The frequency is set to the floor itself, not to the nearest value above it.
        ch->crossover.hp.fs = static_cast<int32_t>(v.limit);
        // The low-pass never sits below the high-pass of the same output.
        ch->crossover.lp.fs = std::max(ch->crossover.lp.fs, ch->crossover.hp.fs);
        break;
      case ProtectionRule::kBandBoost:
        // Band returns nullptr when v.band is no longer within BandCount, and the entry is then
        // skipped.
        if (EqBand* band = profile.Band(c, v.band)) band->eqGain = static_cast<float>(v.limit);
        break;
      case ProtectionRule::kGainCap: ch->gain = static_cast<float>(v.limit); break;
    }
  }
}

std::vector<Violation> HoldOutput(const DriverProtection& protection, SceneProfile& profile, int c) {
  // The returned records keep the values measured before holding, which the messages need.
  std::vector<Violation> broken = CheckOutput(protection, profile, c);
  HoldAtLimits(profile, broken);
  return broken;
}

std::vector<Violation> HoldProfile(const DriverProtection& protection, SceneProfile& profile) {
  std::vector<Violation> out;
  for (int c = 0; c < kOutputCount; ++c) {
    auto one = HoldOutput(protection, profile, c);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

// If outputRole is in a woofer class (demand 0) and assignedRole is in a tweeter class (demand 2),
// the assigned role decides. On equal demand, the current role is used.
int ProtectedRole(const SceneProfile& profile, int c) {
  const int role = profile.outputRole.value_or(c, 0);
  const int assigned = profile.assignedRole.value_or(c, 0);
  return HighPassDemand(assigned) > HighPassDemand(role) ? assigned : role;
}

float MaxBandGain(const DriverProtection& protection, const SceneProfile& profile, int c) {
  // With protection off, the full band range of kBandMaxGainDb applies.
  if (!protection.enabled()) return kBandMaxGainDb;
  const OutputRules rules = protection.RulesFor(c, ProtectedRole(profile, c));
  // A looser own rule cannot raise the limit above kBandMaxGainDb.
  return rules.maxBoostDb ? std::min(*rules.maxBoostDb, kBandMaxGainDb) : kBandMaxGainDb;
}

int HighPassFloor(const DriverProtection& protection, const SceneProfile& profile, int c) {
  if (!protection.enabled()) return kFilterMinFreq;
  const OutputRules rules = protection.RulesFor(c, ProtectedRole(profile, c));
  // A floor below the filter's lowest frequency is raised to kFilterMinFreq.
  return rules.highPass ? std::max(rules.highPass->floorHz, kFilterMinFreq) : kFilterMinFreq;
}

}  // namespace rm
