#pragma once
// Backups of the amplifier's whole configuration, taken before anything overwrites it (loading a
// whole-configuration file, a firmware upgrade, a factory reset, a calibration). A backup is a
// whole-configuration file in "backups/" under the per-user data folder, named by the local date
// and time it was taken.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/edit/backup_preferences.h"
#include "preset/preset_result.h"
#include "preset/preset_text.h"
#include "base/safe_write.h"

namespace rm {

inline constexpr std::string_view kAppFolderName = "rm2260-control";
inline constexpr std::string_view kBackupFolderName = "backups";

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The moment now, in the user's time zone; tests give a fixed one.
using LocalTimeSource = std::function<LocalDateTime()>;
LocalDateTime SystemLocalTime();

// Value of an environment variable, none when unset; tests give their own table.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> SystemEnvironment(const char* name);

// Where this program keeps the user's own files: $XDG_DATA_HOME/rm2260-control or
// ~/.local/share/rm2260-control on Linux, %APPDATA%\rm2260-control on Windows,
// ~/Library/Application Support/rm2260-control on macOS. None when the environment names no home.
std::optional<std::filesystem::path> UserDataFolder(const EnvironmentLookup& env = SystemEnvironment);

// "whole-YYYYMMDD-HHMMSS.wpf".
std::string BackupFileName(const LocalDateTime& when);

struct BackupResult {
  PresetResult result;
  std::filesystem::path path;  // the file written, when result.ok()
};

// Writes content into dataFolder/backups/ (created when missing) and returns where. A second
// backup within the same second gets "-2", "-3", ... rather than replacing the first.
BackupResult WriteBackup(const WholeFileContent& content, const std::filesystem::path& dataFolder,
                         const LocalTimeSource& now = SystemLocalTime, FileOps& ops = SystemFileOps());

// The backups in dataFolder/backups/, newest first: files named as BackupFileName() makes them
// (with a same-second "-N"), ordered by the time in the name and then N. Other files are not listed.
std::vector<std::filesystem::path> ListBackups(const std::filesystem::path& dataFolder);

// Removes all but the newest `keep` backups (keep clamped to kFewestBackupsKept ... kMostBackupsKept)
// and returns the files removed. Files that are not backups are never touched.
std::vector<std::filesystem::path> PruneBackups(const std::filesystem::path& dataFolder, int keep,
                                                FileOps& ops = SystemFileOps());

}  // namespace rm
