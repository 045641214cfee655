/*
 * Drives one upgrade on the calling thread: UpgradeStart, then UpgradeStep in a loop until a step
 * returns a result above 100 or the stop flag is set, posting each stage to the upgrade window.
 * After a successful start, one closing message follows, finished or failed; a failed start posts
 * only its status.
 */
#include "upgrade/transfer_run.h"

#include "base/log.h"
#include "link/messages.h"

namespace rm::upgrade {

TransferOutcome run_upgrade_transfer(FirmwareUpgrade& upgrade, DeviceLink& link, const std::filesystem::path& image,
                                     MessagePoster& poster, TransferAnnounce announce, const std::atomic<bool>& stop) {
  TransferOutcome outcome;
  // This is disabled before the start so that queued commands cannot read the upgrade's replies.
  link.DisableCmdCtrl();
  outcome.start_status = upgrade.UpgradeStart(image, false);
  if (outcome.start_status != UPG_FILE_VALID) {
    poster.post_value(WindowSlot::Upgrade, WM_UPGRADE_START_FAILED, static_cast<uint64_t>(outcome.start_status), 0);
    return outcome;
  }
  if (announce == TransferAnnounce::Mcu) poster.post_value(WindowSlot::Upgrade, WM_UPGRADE_MCU_STARTED, 0, 0);
  if (announce == TransferAnnounce::Dsp) poster.post_value(WindowSlot::Upgrade, WM_UPGRADE_DSP_STARTED, 0, 0);

  // It starts at -1 so that a first progress of 0 is still posted.
  int posted = -1;
  for (;;) {
    if (stop.load()) {
      outcome.stopped = true;
      upgrade.UpgradeAbort();
      break;
    }
    const uint8_t result = upgrade.UpgradeStep();
    // Values above 100 are the end results; 0 to 100 is progress.
    if (result > 100) {
      outcome.result = result;
      break;
    }
    // Each value once: thousands of equal steps would only flood the window's queue.
    if (result > posted) {
      posted = result;
      poster.post_value(WindowSlot::Upgrade, WM_UPGRADE_PROGRESS, result, 0);
    }
  }
  // A stopped transfer is reported as failed, since its result stays UPG_RESULT_FAILED.
  const bool finished = outcome.result == UPG_RESULT_FINISHED && !outcome.stopped;
  logf("upgrade transfer %s\n", finished ? "finished" : outcome.stopped ? "stopped" : "failed");
  poster.post_value(WindowSlot::Upgrade, finished ? WM_UPGRADE_FINISHED : WM_UPGRADE_FAILED, 0, 0);
  return outcome;
}

}  // namespace rm::upgrade
