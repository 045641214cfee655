#pragma once
// The settings in which two live profiles differ, named as the window labels them (outputs 1-10,
// bands 1-21), with their values before and after: the text of an undo step and of the A/B count.
#include <string>
#include <vector>

#include "model/profile/scene_profile.h"

namespace rm {

struct SettingChange {
  std::string name;    // "output 3 band 5 gain"
  std::string before;  // "-3.0"
  std::string after;   // "-6.0"
  std::string unit;    // "dB", or empty
};

std::vector<SettingChange> ListSettingChanges(const SceneProfile& before, const SceneProfile& after);

// One line for a step: the change itself when there is one ("output 3 band 5 gain -3.0 → -6.0 dB"),
// else how many settings changed and where ("output 3: 4 settings", "12 settings").
std::string DescribeChanges(const std::vector<SettingChange>& changes);

}  // namespace rm
