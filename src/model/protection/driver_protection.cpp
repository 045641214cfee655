/*
 * Keeps the per-user protection settings: a master switch and, for each output, optional rules of
 * its own that replace its role defaults in RulesFor. Load resets every field before reading the
 * store; an output whose entries are damaged falls back to role defaults, and a message reports
 * it. Save writes a layout that ReadOwn accepts: an "own" flag per output, each rule that is
 * present, and an "off" bit mask that marks the absent rules.
 */
#include "model/protection/driver_protection.h"

#include <cmath>
#include <cstdint>

#include "base/config_store.h"

namespace rm {
namespace {

constexpr const char* kEnabledKey = "protect_on";
// Bits of an output's "off" entry: which of its own rules are switched off.
constexpr int64_t kHighPassOff = 1;
constexpr int64_t kBoostOff = 2;
constexpr int64_t kGainCapOff = 4;
constexpr int64_t kAllOff = kHighPassOff | kBoostOff | kGainCapOff;

// Key(3, "hp_hz") gives "protect_ch3_hp_hz". Keys use the 0-based output index, while messages
// show c + 1.
std::string Key(int c, const char* name) { return "protect_ch" + std::to_string(c) + "_" + name; }

// Decibels are kept in tenths, as whole numbers.
int64_t Tenths(float db) { return std::lround(db * 10.0f); }
// Reverses Tenths: 35 becomes 3.5 dB. A saved value keeps one decimal, so 2.46 dB is stored as 25
// and loads as 2.5.
float FromTenths(int64_t tenths) { return static_cast<float>(tenths) / 10.0f; }

std::string DamagedText(int c) {
  return "The protection rules of output " + std::to_string(c + 1) +
         " in the settings file are damaged; it keeps its role's default rules.";
}

// An output's own rules from the store; none when an entry is missing, not a number or out of range.
std::optional<OutputRules> ReadOwn(const ConfigStore& store, int c) {
  // A missing or out-of-range "off" entry rejects the output's whole record, not just one rule.
  const auto off = store.ReadNumber(Key(c, "off"));
  if (!off || *off < 0 || *off > kAllOff) return std::nullopt;
  OutputRules rules;
  if ((*off & kHighPassOff) == 0) {
    const auto hz = store.ReadNumber(Key(c, "hp_hz"));
    const auto slope = store.ReadNumber(Key(c, "hp_slope"));
    // These bounds keep the values within int range before the casts below.
    if (!hz || !slope || std::abs(*hz) > 1'000'000 || std::abs(*slope) > 1'000) return std::nullopt;
    rules.highPass = HighPassRule{static_cast<int>(*hz), static_cast<int>(*slope)};
  }
  if ((*off & kBoostOff) == 0) {
    const auto boost = store.ReadNumber(Key(c, "boost"));
    // The value is in tenths, so the bound of 1000 means 100 dB.
    if (!boost || std::abs(*boost) > 1'000) return std::nullopt;
    rules.maxBoostDb = FromTenths(*boost);
  }
  if ((*off & kGainCapOff) == 0) {
    const auto cap = store.ReadNumber(Key(c, "gain_cap"));
    if (!cap || std::abs(*cap) > 1'000) return std::nullopt;
    rules.gainCapDb = FromTenths(*cap);
  }
  // After each entry passes its own bounds, the combined rules still have to pass the amplifier's
  // ranges.
  if (RulesOutOfRange(rules)) return std::nullopt;
  return rules;
}

}  // namespace

OutputRules DriverProtection::RulesFor(int c, int role) const {
  // An invalid output gets a default OutputRules, with no rule set.
  if (!IsValidOutput(c)) return {};
  const auto& own = own_[static_cast<size_t>(c)];
  return own ? *own : RoleDefaultRules(role);
}

bool DriverProtection::HasOwnRules(int c) const { return IsValidOutput(c) && own_[static_cast<size_t>(c)].has_value(); }

std::optional<std::string> DriverProtection::SetOwnRules(int c, const OutputRules& rules) {
  if (!IsValidOutput(c)) return "there is no output " + std::to_string(c + 1);
  // On refusal, own_ is left as it was.
  if (auto why = RulesOutOfRange(rules)) return why;
  own_[static_cast<size_t>(c)] = rules;
  return std::nullopt;
}

void DriverProtection::FollowRole(int c) {
  if (IsValidOutput(c)) own_[static_cast<size_t>(c)].reset();
}

std::vector<std::string> DriverProtection::Load(const ConfigStore& store) {
  std::vector<std::string> messages;
  // The switch is set to on before reading, so a missing key leaves protection on. A value other
  // than 0 or 1 also leaves it on and adds a message.
  enabled_ = true;
  if (const auto on = store.ReadNumber(kEnabledKey)) {
    if (*on == 0 || *on == 1) enabled_ = *on == 1;
    else messages.push_back("The protection switch in the settings file is damaged; protection stays on.");
  }
  for (int c = 0; c < kOutputCount; ++c) {
    auto& own = own_[static_cast<size_t>(c)];
    // Clearing first means an output whose "own" flag is now missing or 0 follows its role, even
    // if it had its own rules before Load.
    own.reset();
    const auto flag = store.ReadNumber(Key(c, "own"));
    if (!flag || *flag == 0) continue;
    // A flag other than 0 or 1 counts as damaged, in the same way as a failed ReadOwn.
    own = *flag == 1 ? ReadOwn(store, c) : std::nullopt;
    if (!own) messages.push_back(DamagedText(c));
  }
  return messages;
}

void DriverProtection::Save(ConfigStore& store) const {
  store.WriteNumber(kEnabledKey, enabled_ ? 1 : 0);
  for (int c = 0; c < kOutputCount; ++c) {
    const auto& own = own_[static_cast<size_t>(c)];
    store.WriteNumber(Key(c, "own"), own ? 1 : 0);
    if (!own) continue;
    // Collects a bit for each absent rule. ReadOwn reads no entry whose bit is set, so a value
    // left over from an earlier save is ignored.
    int64_t off = 0;
    if (own->highPass) {
      store.WriteNumber(Key(c, "hp_hz"), own->highPass->floorHz);
      store.WriteNumber(Key(c, "hp_slope"), own->highPass->minSlope);
    } else {
      off |= kHighPassOff;
    }
    if (own->maxBoostDb) store.WriteNumber(Key(c, "boost"), Tenths(*own->maxBoostDb));
    else off |= kBoostOff;
    if (own->gainCapDb) store.WriteNumber(Key(c, "gain_cap"), Tenths(*own->gainCapDb));
    else off |= kGainCapOff;
    store.WriteNumber(Key(c, "off"), off);
  }
}

}  // namespace rm
