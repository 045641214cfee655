#pragma once
// The backup preferences, remembered in the settings file: how many backups are kept (key
// "backups_kept", 1 ... 200, default 20) and whether calibration and firmware upgrades take one
// first (key "backup_before_changes", default on). Loading a whole-configuration file always takes
// one: it replaces every setting at once. No widgets here.
#include <string_view>

namespace rm {

class ConfigStore;

inline constexpr std::string_view kBackupsKeptKey = "backups_kept";
inline constexpr std::string_view kBackupBeforeChangesKey = "backup_before_changes";
inline constexpr int kDefaultBackupsKept = 20;
inline constexpr int kFewestBackupsKept = 1;
inline constexpr int kMostBackupsKept = 200;

struct BackupPreferences {
  int kept = kDefaultBackupsKept;
  bool before_calibration_and_upgrade = true;
};

// Missing or out-of-range values give the default or the nearest limit.
BackupPreferences LoadBackupPreferences(const ConfigStore& store);
// Stores the count clamped to the limits and returns what was stored.
int SetBackupsKept(ConfigStore& store, int kept);
void SetBackupBeforeChanges(ConfigStore& store, bool on);

}  // namespace rm
