#pragma once
// Every setting of a live profile as one flat list of numbers in a fixed order: the form in which a
// kept history stores its profiles, so that one profile can be written as the few numbers in which
// it differs from the one before. The connection's facts (model, firmware and flash versions) are
// not part of it: they come from the amplifier of each session.
//
// Each output has the band slots of its class; slots past its band count hold a reset band and are
// not taken back.
#include <span>
#include <string>
#include <vector>

#include "model/profile/scene_profile.h"

namespace rm {

// The names of the fields, in order ("output 3 band 5 gain"); its size is the length of every list.
const std::vector<std::string>& ProfileFieldNames();

std::vector<double> ProfileFieldValues(const SceneProfile& profile);

// Puts `values` (in the order of ProfileFieldNames) into `profile`. A list of another length or a
// value its field cannot hold (not finite, outside the field's type, a band count outside the
// output's class) leaves `profile` as it was and names the field in `error`.
bool SetProfileFields(SceneProfile& profile, std::span<const double> values, std::string& error);

}  // namespace rm
