#pragma once
// The connection lifecycle: connect, the initial read on a worker thread, following the device's
// reports, plug events, profile pushes, factory reset and disconnect. Worker threads only send and
// post; everything that changes the model or the window runs on the UI thread, in HandleMessage
// (the window hands it every message posted to the main window) or in the operations below.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/sync/main_view.h"
#include "model/sync/profile_push.h"
#include "model/sync/read_back.h"
#include "model/sync/record_apply.h"

namespace rm {

// Posted by the push threads when they are done: refresh every control from the model.
inline constexpr uint32_t WM_REFRESH_FROM_MODEL = 1276;
// Posted by the push threads when the device did not take the whole push (no acknowledgement, or
// NOT_READY): tell the user and re-read the device.
inline constexpr uint32_t WM_PUSH_INCOMPLETE = 1277;

// Posted by a read-back after its last reply: compare what was sent with what came back.
inline constexpr uint32_t WM_READ_BACK_DONE = 1278;

// Upgrade status values of the link; any but UPG_IDLE makes connection events ignored.
inline constexpr int32_t UPG_IDLE = 0;
inline constexpr int32_t UPG_ENTER = 16;
inline constexpr int32_t UPG_START = 32;

// The firmware version this program carries; an older device is asked to upgrade.
inline constexpr int32_t kExpectedMasterVersion = 1;
inline constexpr int32_t kExpectedSlaveVersion = 28;

// Pauses of the worker threads, in ms.
inline constexpr int64_t kConnectSettleMs = 1000;
inline constexpr int64_t kWholePushStoreMs = 20000;

// Language key of the message shown when an amplifier is listed but cannot be opened.
inline constexpr const char* kNoPermissionKey = "device_no_permission";
// Language key of the question asked when settings could not be read: connect anyway, or not.
inline constexpr const char* kSettingsNotReadKey = "settings_not_read";
// Language key of the message shown when a push was not taken whole.
inline constexpr const char* kPushIncompleteKey = "push_incomplete";
// Language key of the heading over the settings the amplifier holds otherwise than they were sent.
inline constexpr const char* kReadBackDiffersKey = "read_back_differs";
// Language key of the message listing the settings whose queued edits the amplifier did not take.
inline constexpr const char* kSettingsNotTakenKey = "settings_not_taken";
// Language key of the message that names the firmware version the amplifier reports after an
// upgrade (two numbers, as the About window shows them: "v1.28").
inline constexpr const char* kUpgradedVersionKey = "update_done_version";
// Language key of the message shown when the user cancelled a read or push.
inline constexpr const char* kOperationCancelledKey = "operation_cancelled";

class ConnectionController {
 public:
  // Whether a marker file exists beside the program ("noForceUpdate.ini").
  using MarkerCheck = std::function<bool(const char* name)>;

  // The manager, link and view must outlive the controller. Messages go out through the link's
  // poster, waits through the link's clock.
  ConnectionController(EqualizerManager& manager, DeviceLink& link, MainView& view, MarkerCheck marker = nullptr);
  // Stops a running worker (closing the device so its waits end) and joins it.
  ~ConnectionController();
  ConnectionController(const ConnectionController&) = delete;
  ConnectionController& operator=(const ConnectionController&) = delete;

  // The connect button, a device arrival and start-up (showError = false). Toggles: when the
  // device is open already it disconnects instead.
  void Connect(bool showError);
  // notify: tell the device first (PC_Connect(0)), as for a user's disconnect.
  void Disconnect(bool notify = false);
  void DevicePlugin();
  void DevicePlugOut();
  // WM_CONNECT_DONE. When the read left settings unread, the user is told which and asked whether
  // to go on before command sending starts (so no edit can overwrite them unasked); no disconnects.
  void FinishConnect();
  // Closing the window: disconnects and joins any worker promptly.
  void Shutdown();
  // The loading window's Cancel: stops the worker's read or push (closing the device ends the
  // request it waits for), leaves the program disconnected and says so. Nothing when no worker runs.
  void CancelLongOperation();

  // Every message posted to the main window; false for ids it does not handle.
  bool HandleMessage(const PostedMessage& message);

  // SetCurSceneThread on a copy of the live profile (the caller has shown the loading window).
  void StartCurSceneThread();
  // SetWholeProfileThread on a copy of the live profile, the slots and their names.
  void StartWholeProfileThread();
  // A tune taken from a file: pushed under the loading window when an amplifier is connected and
  // no sequence runs; otherwise the window shows it until an amplifier is connected.
  enum class Push : uint8_t { kLiveScene, kWholeConfiguration };
  void PushOrShow(Push what);
  // Asks "${factory_default_tips}"; on yes shows the loading window and starts the factory-default thread.
  void ResetMcuFactoryDefault();
  // The two halves, for a caller that takes a backup between the question and the reset.
  bool ConfirmFactoryDefault();
  void StartFactoryDefault();
  // After an upgrade: the whole amplifier is read again, as after connecting.
  void ReadDeviceAgain();
  // A firmware transfer succeeded and the amplifier restarts: the next connection that completes
  // tells the user the version its handshake reports. The upgrade window is gone by then.
  void ReportVersionAfterUpgrade() { reportVersion_ = true; }

  // Read-back of bulk changes: after each push, and on VerifyBulkChange, the settings the recorded
  // commands wrote are read again and compared with the model. Without a recorder everything the
  // model compares is read. Off: nothing is read back.
  void SetReadBack(SentCommandRecorder* recorder, bool on);
  // After the edits of a bulk change were queued: once the queue has been sent (bounded wait), the
  // settings they wrote are read back on a worker; the outcome follows as WM_READ_BACK_DONE.
  void VerifyBulkChange();
  // What the last read-back found: the settings that differ (the model now holds the amplifier's
  // values for them), and whether it ran at all.
  const std::vector<SettingMismatch>& LastMismatches() const { return mismatches_; }
  bool ReadBackRan() const { return readBackRan_; }

  bool UpgradeUnderWay() const;
  bool WorkerRunning() const { return worker_running_.load(); }
  const DeviceReports& Reports() const { return reports_; }
  // The window's edits of reported switches (DSP effect, input noise filter) keep them here.
  DeviceReports& Reports() { return reports_; }

 private:
  void StartWorker(std::function<void()> body);
  // Sets the stop flag; with closeDevice the device is closed so a waiting request ends; joins.
  void StopWorker(bool closeDevice, bool notify);
  void ReadMcuValueThread();
  void Post(uint32_t id);
  void ApplyDsp(const PostedMessage& message);
  void SendBackClampedTrim(const PostedMessage& message);
  void ApplyMcu(const PostedMessage& message);
  void CheckFirmwareVersion();
  void OnForceUpdate();
  void OnRefreshFromModel();
  void OnPushIncomplete();
  // On the UI thread: keeps the model's copy of what is about to be read back.
  void PrepareReadBack();
  // On the worker, after the commands went out: reads back what they wrote.
  void RunReadBack();
  void FinishReadBack();
  // WM_QUEUED_NOT_TAKEN: names the groups of settings the amplifier did not take, then reads back.
  void OnQueuedNotTaken(const PostedMessage& message);
  // Reads the amplifier again on a worker, so the controls show what it really holds.
  void ReadBack();

  EqualizerManager& manager_;
  DeviceLink& link_;
  MainView& view_;
  MarkerCheck marker_;
  DeviceReports reports_;
  // The handshake of the present connection came from the bootloader (not a refused handshake).
  bool bootloaderAnswered_ = false;
  // Set by ReportVersionAfterUpgrade, taken by the next FinishConnect.
  bool reportVersion_ = false;
  // Groups of settings the last initial read could not read (written by the read thread before it
  // posts WM_CONNECT_DONE, taken by FinishConnect).
  std::mutex unreadMutex_;
  std::vector<std::string> unreadGroups_;

  SentCommandRecorder* recorder_ = nullptr;
  bool readBackOn_ = true;
  bool readBackRan_ = false;
  // The live profile as sent; the plan the worker reads (written before it posts WM_READ_BACK_DONE).
  SceneProfile readBackSent_;
  std::vector<ReadStep> readBackPlan_;
  std::vector<SettingMismatch> mismatches_;

  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> worker_running_{false};
};

}  // namespace rm
