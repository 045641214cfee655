#pragma once
// Scene files (.spf) and whole-configuration files (.wpf) on disk. Writes go through the safe
// writer, so a failed write leaves the previous file as it was. Reads refuse files larger than
// kMaxPresetFileBytes before reading them, and change their target only when the whole file was
// good. The window shows result.messageKey() (or kPresetSavedKey after a write); these functions
// show nothing and log their outcome.
#include <cstdint>
#include <filesystem>

#include "model/equalizer_manager.h"
#include "preset/preset_result.h"
#include "preset/preset_text.h"
#include "base/safe_write.h"

namespace rm {

inline constexpr uintmax_t kMaxPresetFileBytes = 16u * 1024u * 1024u;

// Default extensions of the save dialogs.
inline constexpr std::string_view kSceneFileExtension = "spf";
inline constexpr std::string_view kWholeFileExtension = "wpf";

PresetResult WriteSceneFile(const SceneFileContent& content, const std::filesystem::path& path,
                            FileOps& ops = SystemFileOps());
PresetResult ReadSceneFile(const std::filesystem::path& path, SceneFileContent& content);
PresetResult WriteWholeFile(const WholeFileContent& content, const std::filesystem::path& path,
                            FileOps& ops = SystemFileOps());
PresetResult ReadWholeFile(const std::filesystem::path& path, WholeFileContent& content);

// The manager's live profile with its focused output; its whole configuration.
SceneFileContent SceneContentOf(const EqualizerManager& manager);
WholeFileContent WholeContentOf(const EqualizerManager& manager);
// Puts what a file held into the manager. A focused output outside 0-9 is not taken.
void StoreSceneContent(EqualizerManager& manager, const SceneFileContent& content);
void StoreWholeContent(EqualizerManager& manager, const WholeFileContent& content);

// Reads a file into the manager; on failure the manager is left as it was.
PresetResult ReadSceneFile(const std::filesystem::path& path, EqualizerManager& manager);
PresetResult ReadWholeFile(const std::filesystem::path& path, EqualizerManager& manager);

// The file's bytes, or OpenError when it cannot be read whole or is larger than `limit`.
PresetResult ReadFileBytes(const std::filesystem::path& path, std::string& out, uintmax_t limit = kMaxPresetFileBytes);

}  // namespace rm
