#pragma once
// What differs between two configurations, setting by setting, in the names of the setting table
// ("output.3.band.5.gain"); the slots of a whole configuration are prefixed "scene.N.".
#include <string>
#include <vector>

#include "model/profile/scene_profile.h"
#include "preset/preset_text.h"

namespace rm::cli {

struct Difference {
  std::string name;
  std::string before;  // "" when the setting does not exist on that side (an input of another source)
  std::string after;
  bool operator==(const Difference&) const = default;
};

std::vector<Difference> DiffProfiles(const SceneProfile& before, const SceneProfile& after,
                                     const std::string& prefix = {});
// The live profiles, then each slot's name and settings.
std::vector<Difference> DiffWhole(const WholeProfile& before, const WholeProfile& after);

}  // namespace rm::cli
