/*
 * Compares two configurations by flattening each into named settings through the setting table and
 * matching them by name. DiffProfiles reports in the first side's order, then adds what only the
 * second has. DiffWhole runs it on the live profiles, then on each slot under a "scene.N." prefix,
 * together with the slot's decoded name.
 */
#include "cli/profile_diff.h"

#include <map>

#include "cli/setting_table.h"
#include "model/units/scene_name_codec.h"

namespace rm::cli {

std::vector<Difference> DiffProfiles(const SceneProfile& before, const SceneProfile& after, const std::string& prefix) {
  const auto a = ProfileSettings(before, nullptr);
  const auto b = ProfileSettings(after, nullptr);
  // `later` starts as the second side's settings, and each name matched from the first side is
  // erased from it. For example, with a = {x=1} and b = {x=2, y=3}, x is reported as 1 to 2 and
  // then y as "" to 3.
  std::map<std::string, std::string> later(b.begin(), b.end());
  std::vector<Difference> out;
  for (const auto& [name, value] : a) {
    const auto it = later.find(name);
    const std::string other = it == later.end() ? std::string() : it->second;
    if (other != value) out.push_back({prefix + name, value, other});
    if (it != later.end()) later.erase(it);
  }
  // Settings only the second has, in its order.
  for (const auto& [name, value] : b) {
    if (later.count(name)) out.push_back({prefix + name, "", value});
  }
  return out;
}

std::vector<Difference> DiffWhole(const WholeProfile& before, const WholeProfile& after) {
  std::vector<Difference> out = DiffProfiles(before.live, after.live);
  // The loop counts slots from `before` but indexes `after` with the same n, so `after` needs at
  // least as many slots and names.
  for (size_t n = 0; n < before.slot_profiles.size(); ++n) {
    const std::string prefix = "scene." + std::to_string(n + 1) + ".";
    const std::string x = DecodeSceneName(before.names[n]);
    const std::string y = DecodeSceneName(after.names[n]);
    if (x != y) out.push_back({prefix + "name", x, y});
    const auto slot = DiffProfiles(before.slot_profiles[n], after.slot_profiles[n], prefix);
    out.insert(out.end(), slot.begin(), slot.end());
  }
  return out;
}

}  // namespace rm::cli
