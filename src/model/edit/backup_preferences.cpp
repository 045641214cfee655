/*
 * Reads and writes the two backup preferences through the config store. The count is clamped both
 * when it is loaded and when it is stored, so an edited settings file cannot push it outside 1 to
 * 200.
 */
#include "model/edit/backup_preferences.h"

#include <algorithm>

#include "base/config_store.h"
#include "base/log.h"

namespace rm {

BackupPreferences LoadBackupPreferences(const ConfigStore& store) {
  BackupPreferences p;
  if (const auto v = store.ReadNumber(kBackupsKeptKey)) {
    p.kept = static_cast<int>(std::clamp<int64_t>(*v, kFewestBackupsKept, kMostBackupsKept));
  }
  // Any nonzero number counts as on, and a missing key leaves the default.
  if (const auto v = store.ReadNumber(kBackupBeforeChangesKey)) p.before_calibration_and_upgrade = *v != 0;
  return p;
}

int SetBackupsKept(ConfigStore& store, int kept) {
  kept = std::clamp(kept, kFewestBackupsKept, kMostBackupsKept);
  logf("backups kept %d\n", kept);
  store.WriteNumber(kBackupsKeptKey, kept);
  return kept;
}

void SetBackupBeforeChanges(ConfigStore& store, bool on) {
  logf("backup before calibration and upgrades %d\n", on ? 1 : 0);
  store.WriteNumber(kBackupBeforeChangesKey, on ? 1 : 0);
}

}  // namespace rm
