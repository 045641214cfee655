#pragma once
// Reading the preset file a command names: its kind from its extension, its content checked whole
// before the amplifier is touched.
#include <filesystem>

#include "cli/amp_session.h"
#include "preset/preset_text.h"

namespace rm::cli {

enum class PresetKind { kScene, kWhole };

struct PresetInput {
  PresetKind kind = PresetKind::kScene;
  SceneFileContent scene;
  WholeFileContent whole;
  // The live part: the scene file's profile or the whole file's live profile.
  const SceneProfile& live() const { return kind == PresetKind::kScene ? scene.profile : whole.whole.live; }
};

// By extension (.spf or .wpf); a usage error for any other.
Status PresetKindOf(const std::filesystem::path& file, PresetKind& kind);
// Reads the file; a file error (exit 3) that names the file and what is wrong. With `over`, the
// settings no preset file holds (the compressors) keep its values instead of the defaults.
Status ReadPresetInput(const std::filesystem::path& file, PresetInput& input, const SceneProfile* over = nullptr);
// A preset result as a status (Ok -> done).
Status FileStatus(const std::filesystem::path& file, const PresetResult& result);

}  // namespace rm::cli
