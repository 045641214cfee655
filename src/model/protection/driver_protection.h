#pragma once
// The protection settings a user keeps: the whole protection on or off, and per output either its
// role's default rules or rules of its own. Kept in the per-user configuration under "protect_*"
// keys; a damaged entry gives that output its role defaults back, with a message.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/profile/output_topology.h"
#include "model/protection/protection_rules.h"

namespace rm {

class ConfigStore;

class DriverProtection {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The rules output c keeps with this role: its own when the user set them, else the role's.
  // An invalid output has no rules.
  OutputRules RulesFor(int c, int role) const;
  bool HasOwnRules(int c) const;
  // Gives output c rules of its own. Refused (the reason, nothing changed) for an invalid output or
  // a value outside the amplifier's ranges.
  std::optional<std::string> SetOwnRules(int c, const OutputRules& rules);
  // Output c follows its role's defaults again.
  void FollowRole(int c);

  // Reads the settings; returns one message per damaged entry (that part falls back to defaults).
  std::vector<std::string> Load(const ConfigStore& store);
  void Save(ConfigStore& store) const;

 private:
  bool enabled_ = true;
  std::array<std::optional<OutputRules>, kOutputCount> own_{};
};

}  // namespace rm
