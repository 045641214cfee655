#pragma once
// Auto-save: while it is on, the live profile is written every minute as a scene file named by the
// local hour and minute ("1042.spf"), and the last ten writes are offered for loading. The files go
// into "autoSave/" under the working folder, or under the per-user data folder when the working
// folder takes no files (an installed program started from a read-only folder). Each entry keeps
// the path it was written to, so loading it reads from that same folder.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "preset/backup.h"
#include "preset/preset_file.h"

namespace rm {

inline constexpr int kAutoSaveEntryCount = 10;
inline constexpr std::string_view kAutoSaveFolderName = "autoSave";

struct AutoSaveEntry {
  std::filesystem::path path;  // empty while the entry stands for no file
  std::string label;           // "HH:MM" of the file, or empty
};

struct AutoSaveStepResult {
  int entry = 0;  // the entry the step used (0-9)
  PresetResult result;
  std::filesystem::path path;  // the file written, when result.ok()
};

class AutoSaver {
 public:
  // `dataFolder` is the fallback (none: only the working folder is tried). `ops` must outlive the
  // saver.
  AutoSaver(std::filesystem::path workingFolder, std::optional<std::filesystem::path> dataFolder,
            LocalTimeSource now = SystemLocalTime, FileOps& ops = SystemFileOps());

  // Writes `content` and moves on to the next entry, whether or not a file was written; after the
  // tenth entry the first is used again. A failed write leaves the entry as it was.
  AutoSaveStepResult Step(const SceneFileContent& content);

  const AutoSaveEntry& Entry(int index) const { return entries_.at(static_cast<size_t>(index)); }
  int NextEntry() const { return next_; }

 private:
  PresetResult WriteInto(const std::filesystem::path& folder, const std::string& fileName,
                         const SceneFileContent& content, std::filesystem::path& written);

  std::filesystem::path working_;
  std::optional<std::filesystem::path> data_;
  LocalTimeSource now_;
  FileOps& ops_;
  std::array<AutoSaveEntry, kAutoSaveEntryCount> entries_{};
  int next_ = 0;
};

}  // namespace rm
