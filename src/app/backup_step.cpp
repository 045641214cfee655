/*
 * Runs the backup taken before an overwrite as a single worker task. The whole configuration is
 * read off the UI thread. The completion handler then writes the file from the manager's content,
 * removes old backups and tells the user before calling done. A run asked for while the worker is
 * busy is refused. The loading view opened before the start is closed in the completion handler,
 * or at once when the worker does not start.
 */
#include "app/backup_step.h"

#include <QWidget>

#include "base/log.h"
#include "model/edit/backup_preferences.h"
#include "model/sync/main_view.h"
#include "model/sync/scene_threads.h"
#include "preset/backup.h"
#include "preset/preset_file.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app {

BackupStep::BackupStep(QWidget& parent, DeviceLink& link, EqualizerManager& manager, MainView& view)
    : parent_(parent), link_(link), manager_(manager), view_(view) {}

bool BackupStep::run(OnFailure on_failure, std::function<void(bool go_on)> done, Need need) {
  if (worker_.running()) return false;
  // Only Need::UnlessSwitchedOff looks at the stored preferences. When they switch backups off,
  // done(true) is called synchronously and no worker starts.
  if (need == Need::UnlessSwitchedOff && !LoadBackupPreferences(store_).before_calibration_and_upgrade) {
    logf("backup skipped: switched off in the preferences\n");
    done(true);
    return true;
  }
  view_.ShowLoading();
  DeviceLink* link = &link_;
  const bool started = worker_.start<RunResult>(
      &parent_, [link](const std::atomic<bool>& stop) { return ReadWholeConfiguration(*link, stop); },
      [this, on_failure, done](RunResult r) {
        view_.CloseLoading();
        BackupResult backup;
        // Any result other than Done counts as a failed backup, with the detail "amplifier not
        // read".
        if (r == RunResult::Done) {
          if (const auto folder = UserDataFolder()) backup = WriteBackup(WholeContentOf(manager_), *folder);
          else backup.result = PresetResult::Failed(PresetStatus::CreateError, "no user data folder");
        } else {
          backup.result = PresetResult::Failed(PresetStatus::CreateError, "amplifier not read");
        }
        if (!backup.result.ok()) {
          logf("backup failed: %s\n", backup.result.detail.c_str());
          // With Stop the user is only told and done(false) refuses the overwrite; with Ask the
          // user's answer to the question becomes go_on.
          if (on_failure == OnFailure::Stop) {
            view_.ShowMessage(MessageRequest{"backup_failed", {}, false});
            done(false);
          } else {
            done(view_.AskQuestion(MessageRequest{"backup_failed_ask", {}, false}));
          }
          return;
        }
        logf("backup written to %s\n", backup.path.string().c_str());
        // Old backups are removed only after a successful write, down to the number the
        // preferences keep.
        if (const auto folder = UserDataFolder()) PruneBackups(*folder, LoadBackupPreferences(store_).kept);
        const QString where = QString::fromStdU16String(backup.path.u16string());
        ui::MessageBox::notice(&parent_,
                               ui::tr_key(QStringLiteral("${backup_saved}")).replace(QLatin1String("%s"), where));
        done(true);
      });
  if (!started) view_.CloseLoading();
  return started;
}

}  // namespace rm::app
