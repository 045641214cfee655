#pragma once
// The worker loop of the upgrade windows, without any window: start the upgrade, step it to its
// end, and report through posted messages to the upgrade window's slot.
//
//   WM_UPGRADE_START_FAILED (1258)  wParam = the UpgradeStart status; nothing else follows
//   WM_UPGRADE_MCU_STARTED (1259) / WM_UPGRADE_DSP_STARTED (1260)  when announced
//   WM_UPGRADE_PROGRESS (1255)      wParam = percent; each value once, never lower than the last
//   WM_UPGRADE_FINISHED (1256)      the device took the whole image
//   WM_UPGRADE_FAILED (1257)        the transfer failed, or was stopped before its end
#include <atomic>
#include <cstdint>
#include <filesystem>

#include "base/poster.h"
#include "upgrade/firmware_upgrade.h"

namespace rm::upgrade {

enum class TransferAnnounce { None, Mcu, Dsp };

struct TransferOutcome {
  int start_status = UPG_START_FAIL;   // what UpgradeStart returned
  uint8_t result = UPG_RESULT_FAILED;  // UPG_RESULT_FINISHED or UPG_RESULT_FAILED
  bool stopped = false;                // the stop flag ended the loop first
};

// Runs on the caller's thread. The stop flag is read between steps; a stopped transfer is dropped
// (UpgradeAbort) so a new one can start. Queued link commands are disabled first.
TransferOutcome run_upgrade_transfer(FirmwareUpgrade& upgrade, DeviceLink& link, const std::filesystem::path& image,
                                     MessagePoster& poster, TransferAnnounce announce, const std::atomic<bool>& stop);

}  // namespace rm::upgrade
