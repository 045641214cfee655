#pragma once
// The backup taken before anything overwrites what the amplifier holds beyond its live settings (a
// whole-configuration load, a firmware transfer, a factory reset, an applied calibration). The
// whole configuration is read on a worker thread while the loading window shows, written under the
// user's "backups" folder, and the user is told where the file is. A failed backup either stops the
// overwrite or, where the caller allows it, asks whether to go on without one.
#include <functional>

#include "app/app_config.h"
#include "ui/worker_thread.h"

class QWidget;

namespace rm {
class DeviceLink;
class EqualizerManager;
class MainView;
}  // namespace rm

namespace rm::app {

class BackupStep {
 public:
  enum class OnFailure {
    Stop,  // "backup_failed", and the overwrite does not happen
    Ask,   // "backup_failed_ask": the user chooses whether to go on without a backup
  };

  // Calibration and firmware upgrades may go without a backup when the preferences say so; a
  // whole-configuration load and a factory reset always take one.
  enum class Need {
    Always,
    UnlessSwitchedOff,
  };

  BackupStep(QWidget& parent, DeviceLink& link, EqualizerManager& manager, MainView& view);

  // Runs the backup; done(true) goes on with the overwrite, done(false) stops it. done is called on
  // the UI thread, after the user has been told where the backup is (or that there is none), and
  // after backups beyond the number the preferences keep were removed. A backup switched off goes
  // on at once. False when a backup is already running (done is not called).
  bool run(OnFailure on_failure, std::function<void(bool go_on)> done, Need need = Need::Always);
  bool running() const { return worker_.running(); }

 private:
  QWidget& parent_;
  DeviceLink& link_;
  EqualizerManager& manager_;
  MainView& view_;
  AppConfigStore store_;
  ui::WorkerThread worker_;
};

}  // namespace rm::app
