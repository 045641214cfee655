#pragma once
// The scene file (.spf) and the whole-configuration file (.wpf) as JSON text. Writing prints the
// keys in a fixed order with no white space; float fields are widened to double first and printed
// with the digits the JSON library needs (a Q of 0.7 as 0.699999988079071), so they read back as
// the same float.
//
// Reading is strict: every number key must hold a JSON number (true, false, strings and null are
// refused), every array must have exactly its size, keys are matched without regard to case and
// the first of equal keys wins; unknown keys are ignored. A read works on a copy and replaces
// `content` only when the whole text was good, so a bad file changes nothing. The optional
// cross-source tables keep their previous values when absent or ill-shaped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/sync/profile_push.h"
#include "model/profile/scene_profile.h"
#include "preset/preset_result.h"

namespace rm {

inline constexpr std::string_view kPresetModelName = "RM-2260QPRO";

// A profile as a scene file carries it: the settings and the output in focus ("currOutChannel").
struct SceneFileContent {
  SceneProfile profile;
  int32_t focusedOutput = 0;
};

// What a whole-configuration file carries: the live profile, the ten scene slots, their names
// (raw bytes as the amplifier keeps them, at most 16 each) and the output in focus.
struct WholeFileContent {
  WholeProfile whole;
  int32_t focusedOutput = 0;
};

// None only when memory ran out while building the text.
std::optional<std::string> SceneFileText(const SceneFileContent& content);
std::optional<std::string> WholeFileText(const WholeFileContent& content);

// Text that is not JSON: OpenError for a scene file, LoadError for a whole-configuration file.
PresetResult ParseSceneText(std::string_view text, SceneFileContent& content);
PresetResult ParseWholeText(std::string_view text, WholeFileContent& content);

}  // namespace rm
