#include "model/sync/connection_controller.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "base/log.h"
#include "link/messages.h"
#include "link/update_records.h"
#include "model/edit/queue_wait.h"
#include "model/sync/initial_read.h"
#include "model/units/output_gain.h"

namespace rm {

namespace {

constexpr const char* kNoForceUpdateFile = "noForceUpdate.ini";
constexpr uint64_t kHandshakeKind = 0x08;

}  // namespace

ConnectionController::ConnectionController(EqualizerManager& manager, DeviceLink& link, MainView& view,
                                           MarkerCheck marker)
    : manager_(manager), link_(link), view_(view), marker_(std::move(marker)) {
  if (!marker_) marker_ = [](const char* name) { return marker_file_exists(name); };
}

ConnectionController::~ConnectionController() { StopWorker(true, false); }

// Not only while the device re-enumerates into upgrade mode: a plug event handled while blocks flow
// would close the link under the transfer, or reopen it and hand it over twice.
bool ConnectionController::UpgradeUnderWay() const { return link_.upgrade_state.load() != UPG_IDLE; }

void ConnectionController::Post(uint32_t id) { link_.poster().post_value(WindowSlot::Main, id, 0, 0); }

void ConnectionController::StartWorker(std::function<void()> body) {
  StopWorker(false, false);
  stop_ = false;
  worker_running_ = true;
  worker_ = std::thread([this, body = std::move(body)] {
    body();
    worker_running_ = false;
  });
}

void ConnectionController::StopWorker(bool closeDevice, bool notify) {
  stop_ = true;
  // Closing the device ends a request that waits for its reply; the worker then sees the flag.
  if (closeDevice) link_.close(notify);
  if (worker_.joinable()) worker_.join();
}

void ConnectionController::Connect(bool showError) {
  logf("EqualizerManager::Connect\n");
  if (UpgradeUnderWay()) {
    logf("sys_upg_status UPG_ENTER or UPG_START\n");
    return;
  }
  if (link_.is_open()) {
    Disconnect(true);
    return;
  }
  StopWorker(false, false);
  const OpenResult opened = link_.open();
  if (!opened.opened) {
    logf("Can not conect usb devices, please connect devices again!\n");
    if (showError) {
      // Listed but not openable is a permission problem on Linux: say how to fix it.
      view_.ShowMessage(MessageRequest{opened.device_listed ? kNoPermissionKey : "device_connect_fail", {}, false});
    }
    view_.SetConnectButton(ConnectButton::Disconnected);
    return;
  }
  view_.ClosePopups();
  logf("Connect OK！\n");
  view_.SetConnectButton(ConnectButton::Connecting);
  reports_.mcuNormalMode = false;
  bootloaderAnswered_ = false;
  if (!marker_(kNoForceUpdateFile) && view_.ForcedUpgradePending() && view_.UpgradeWindowOpen()) {
    view_.SetConnectButton(ConnectButton::Connected);
    view_.HandConnectionToUpgradeWindow();
    return;
  }
  link_.DisableCmdCtrl();
  Post(WM_SHOW_LOADING);
  StartWorker([this] { ReadMcuValueThread(); });
}

void ConnectionController::ReadMcuValueThread() {
  logf("Read mcu value thread start!\n");
  std::vector<ReadStep> unread;
  const InitialReadResult result = PC_UI_Status_Init(link_, stop_, &unread);
  {
    std::lock_guard lock(unreadMutex_);
    unreadGroups_ = ReadGroupKeys(unread);
  }
  if (IsConnectFailure(result)) {
    Post(WM_CLOSE_LOADING);
    // A stop comes from a disconnect or a closing window, which have already cleaned up.
    if (result != InitialReadResult::Stopped) {
      Post(WM_CONNECT_FAIL);
      Post(WM_DISCONNECT);
    }
    logf("Read mcu value thread end!\n");
    return;
  }
  // The curves and UpdateEqualizer follow on the UI thread, when WM_CONNECT_DONE is handled.
  if (link_.clock().wait_for([this] { return stop_.load(); }, kConnectSettleMs)) {
    Post(WM_CLOSE_LOADING);
  } else {
    Post(WM_CONNECT_DONE);
    Post(WM_CLOSE_LOADING);
  }
  logf("Read mcu value thread end!\n");
}

void ConnectionController::Disconnect(bool notify) {
  logf("EqualizerManager::Disconnect\n");
  if (UpgradeUnderWay()) {
    logf("sys_upg_status UPG_ENTER or UPG_START\n");
    return;
  }
  view_.CloseUpgradeWindow();
  link_.DisableCmdCtrl();
  StopWorker(true, notify);
  link_.close(notify);
  view_.SetConnectButton(ConnectButton::Disconnected);
  manager_.OnDisconnected();
}

void ConnectionController::Shutdown() {
  stop_ = true;
  link_.DisableCmdCtrl();
  StopWorker(true, link_.is_open());
  manager_.OnDisconnected();
}

void ConnectionController::CancelLongOperation() {
  if (!WorkerRunning()) return;
  logf("long operation cancelled by the user\n");
  Disconnect(true);
  view_.CloseLoading();
  view_.ShowMessage(MessageRequest{kOperationCancelledKey, {}, false});
}

void ConnectionController::DevicePlugin() {
  logf("DevicePlugin\n");
  if (UpgradeUnderWay()) {
    logf("sys_upg_status UPG_ENTER or UPG_START\n");
    return;
  }
  // A handle still open here belongs to a device that left during a transfer (its removal was not
  // acted on then): it is dead, and connecting would only toggle it closed.
  if (link_.is_open()) {
    StopWorker(true, false);
    link_.close(false);
  }
  Connect(false);
}

void ConnectionController::DevicePlugOut() {
  logf("DevicePlugOut\n");
  if (UpgradeUnderWay()) {
    logf("sys_upg_status UPG_ENTER or UPG_START\n");
    return;
  }
  Disconnect(false);
  if (!view_.ForcedUpgradePending() && !view_.UpgradeWindowOpen()) {
    view_.ShowMessage(MessageRequest{"device_plugout", {}, true});
  }
}

void ConnectionController::FinishConnect() {
  logf("EqualizerManager::FinishConnect\n");
  if (UpgradeUnderWay()) return;
  // Only the connection right after the upgrade has its version to report; a failed one (the
  // bootloader answering, another model) reports nothing and says so its own way.
  const bool report_version = std::exchange(reportVersion_, false);
  if (!reports_.mcuNormalMode) {
    // The amplifier answered from its bootloader: nothing can be read, and only a firmware upgrade
    // brings its application back. (A refused handshake has posted this message itself.)
    if (bootloaderAnswered_ && link_.is_open()) Post(WM_DEVICE_STATUS_ABNORMAL);
    return;
  }
  // Another model was already named when its handshake arrived; it is dropped here, before the
  // button could show it as connected.
  if (!link_.is_open() || manager_.LiveProfile().model != kSupportedModel) {
    Disconnect(false);
    return;
  }
  std::vector<std::string> unread;
  {
    std::lock_guard lock(unreadMutex_);
    unread.swap(unreadGroups_);
  }
  if (!unread.empty()) {
    // The model holds defaults there, which any edit could send over the amplifier's own values.
    logf("FinishConnect: %d groups of settings unread\n", static_cast<int>(unread.size()));
    if (!view_.AskQuestion(MessageRequest{kSettingsNotReadKey, {}, false, unread})) {
      Disconnect(true);
      return;
    }
  }
  view_.SetConnectButton(ConnectButton::Connected);
  link_.EnableCmdCtrl();
  manager_.UpdateAllChannelCurves();
  view_.UpdateEqualizer();
  if (report_version) {
    const SceneProfile& live = manager_.LiveProfile();
    // Deferred: the loading window, whose closing is already posted, goes first.
    view_.ShowMessage(MessageRequest{kUpgradedVersionKey, {live.masterVersion, live.slaveVersion}, true});
  }
  CheckFirmwareVersion();
}

void ConnectionController::CheckFirmwareVersion() {
  const SceneProfile& live = manager_.LiveProfile();
  const int32_t m = live.masterVersion;
  const int32_t s = live.slaveVersion;
  if (m == kExpectedMasterVersion && s == kExpectedSlaveVersion) return;
  if (m > kExpectedMasterVersion || (m == kExpectedMasterVersion && s > kExpectedSlaveVersion)) {
    Post(WM_DSP_FW_NEWER);
  } else if (!marker_(kNoForceUpdateFile)) {
    Post(WM_FORCE_UPDATE);
  }
}

void ConnectionController::OnForceUpdate() {
  if (marker_(kNoForceUpdateFile)) return;
  const SceneProfile& live = manager_.LiveProfile();
  if (!view_.AskQuestion(
          MessageRequest{"update_tips",
                         {live.masterVersion, live.slaveVersion, kExpectedMasterVersion, kExpectedSlaveVersion},
                         false})) {
    return;
  }
  logf("Start force update!\n");
  view_.StartForcedUpgrade();
}

void ConnectionController::ApplyDsp(const PostedMessage& message) {
  const ApplyResult applied = ReadDspValueCallback(manager_, reports_, message);
  if (applied.has(kDspStatusReport)) {
    Disconnect(false);
    if (applied.has(kShowDspOff)) view_.ShowMessage(MessageRequest{"dsp_is_off", {}, false});
    return;
  }
  if (applied.scene == 0 && applied.has(kTrimChanged)) SendBackClampedTrim(message);
  if (applied.has(kLinkDroppedByUnlock)) {
    link_.CH_Link_Ctrl(static_cast<uint8_t>(manager_.LiveProfile().scene), 0, {}, false);
  }
  // A scene slot took the value: the window shows the live profile and does not move.
  if ((applied.effects & ~kSceneSlotChanged) != 0) view_.ApplyToControls(applied);
}

// The device gets back the gain the slider could hold, for the one output it reported and only when
// the slider could not hold what it reported. Trims arrive one output at a time: sending all ten
// here would put the model's values of the outputs not yet read on the amplifier — during a read
// back, an edit the amplifier had just refused, left there when the run ends before the rest of
// the read's send-backs go out.
void ConnectionController::SendBackClampedTrim(const PostedMessage& message) {
  const auto* r = message.record<TrimUpdate>();
  if (r == nullptr || r->channel >= static_cast<uint32_t>(kOutputCount)) return;
  const SceneProfile& live = manager_.LiveProfile();
  const float held = live.outputs.at(static_cast<int>(r->channel))->gain;
  if (std::fabs(held - r->trim) < 0.05f) return;
  const float trim = TrimSendValue(held);
  const auto c = static_cast<uint8_t>(r->channel);
  link_.Trim_Ctrl(static_cast<uint8_t>(live.scene), 0, c, c, std::span<const float>(&trim, 1), false);
}

void ConnectionController::ApplyMcu(const PostedMessage& message) {
  // A handshake that arrives after its connection was closed must not bring the model number back.
  if (message.wparam == kHandshakeKind && !link_.is_open()) {
    logf("handshake of a closed connection ignored\n");
    return;
  }
  const ApplyResult applied = ReadMcuValueCallback(manager_, reports_, message);
  if (message.wparam == kHandshakeKind) bootloaderAnswered_ = !reports_.mcuNormalMode;
  if (applied.has(kWrongModel)) {
    view_.ShowMessage(MessageRequest{"device_not_match", {static_cast<int>(applied.value)}, false});
  }
  if (applied.effects != kNoEffect) view_.ApplyToControls(applied);
}

void ConnectionController::OnRefreshFromModel() {
  manager_.UpdateAllChannelCurves();
  view_.RefreshFromModel();
  view_.UpdateEqualizer();
}

bool ConnectionController::HandleMessage(const PostedMessage& message) {
  switch (message.id) {
    case WM_READ_DSP_VALUE: ApplyDsp(message); return true;
    case WM_READ_MCU_VALUE: ApplyMcu(message); return true;
    case WM_READ_SCENE_VALUE: {
      const ApplyResult applied = ReadSenceValueCallback(manager_, reports_, message);
      if (applied.effects != kNoEffect) view_.ApplyToControls(applied);
      return true;
    }
    case WM_READ_KTV_VALUE: ReadKtvValueCallback(manager_, reports_, message); return true;
    case WM_CONNECT_DONE: FinishConnect(); return true;
    case WM_CONNECT_FAIL: view_.ShowMessage(MessageRequest{"device_connect_fail", {}, false}); return true;
    case WM_DISCONNECT: Disconnect(false); return true;
    case WM_FORCE_UPDATE: OnForceUpdate(); return true;
    case WM_DSP_FW_NEWER: {
      const SceneProfile& live = manager_.LiveProfile();
      view_.ShowMessage(MessageRequest{"dsp_fw_new_tips", {live.masterVersion, live.slaveVersion}, false});
      return true;
    }
    case WM_DEVICE_REBOOT:
      view_.CloseLoading();
      view_.ShowMessage(MessageRequest{"device_reboot", {}, false});
      return true;
    case WM_SHOW_LOADING: view_.ShowLoading(); return true;
    case WM_CLOSE_LOADING: view_.CloseLoading(); return true;
    case WM_REFRESH_FROM_MODEL: OnRefreshFromModel(); return true;
    case WM_PUSH_INCOMPLETE: OnPushIncomplete(); return true;
    case WM_READ_BACK_DONE: FinishReadBack(); return true;
    case WM_QUEUED_NOT_TAKEN: OnQueuedNotTaken(message); return true;
    default: return false;
  }
}

void ConnectionController::StartCurSceneThread() {
  // What goes out is held to the driver protection first, and the window shows what went.
  manager_.NoteHeld(HoldProfile(manager_.Protection(), manager_.LiveProfile()));
  auto profile = std::make_shared<SceneProfile>(manager_.LiveProfile());
  PrepareReadBack();
  StartWorker([this, profile] {
    logf("SetCurSceneThread start!\n");
    if (SetReadCurProfileToMCU(link_, *profile, stop_) == PushResult::NoReply) {
      Post(WM_CLOSE_LOADING);
      Post(WM_PUSH_INCOMPLETE);
    } else {
      RunReadBack();
      Post(WM_REFRESH_FROM_MODEL);
      Post(WM_CLOSE_LOADING);
    }
    logf("SetCurSceneThread end!\n");
  });
}

void ConnectionController::PushOrShow(Push what) {
  if (link_.is_open() && !WorkerRunning()) {
    view_.ShowLoading();
    if (what == Push::kLiveScene) {
      StartCurSceneThread();
    } else {
      StartWholeProfileThread();
    }
    return;
  }
  manager_.UpdateAllChannelCurves();
  view_.RefreshFromModel();
  view_.UpdateEqualizer();
}

void ConnectionController::StartWholeProfileThread() {
  manager_.NoteHeld(HoldProfile(manager_.Protection(), manager_.LiveProfile()));
  // A slot is held too: the amplifier plays it as soon as that scene is loaded.
  for (int n = 1; n <= kSceneSlotCount; ++n) HoldProfile(manager_.Protection(), *manager_.Profile(n));
  auto whole = std::make_shared<WholeProfile>();
  whole->live = manager_.LiveProfile();
  for (int n = 1; n <= kSceneSlotCount; ++n) {
    whole->slot_profiles[static_cast<size_t>(n - 1)] = *manager_.Profile(n);
    whole->names[static_cast<size_t>(n - 1)] = manager_.SceneName(n).value_or("");
  }
  PrepareReadBack();
  StartWorker([this, whole] {
    logf("SetWholeProfileThread start!\n");
    if (SetReadWholeProfileToMCU(link_, *whole, stop_) == PushResult::NoReply) {
      Post(WM_CLOSE_LOADING);
      Post(WM_PUSH_INCOMPLETE);
      logf("SetWholeProfileThread end!\n");
      return;
    }
    Post(WM_REFRESH_FROM_MODEL);
    // The device stores ten scenes meanwhile.
    link_.clock().wait_for([this] { return stop_.load(); }, kWholePushStoreMs);
    // Read once the scenes are stored, so the reads do not meet the amplifier busy writing flash.
    if (!stop_.load()) RunReadBack();
    Post(WM_CLOSE_LOADING);
    logf("SetWholeProfileThread end!\n");
  });
}

void ConnectionController::OnPushIncomplete() {
  // The device holds part of what was pushed: say so, then show what it really holds.
  view_.ShowMessage(MessageRequest{kPushIncompleteKey, {}, false});
  ReadBack();
}

void ConnectionController::OnQueuedNotTaken(const PostedMessage& message) {
  const auto* record = message.record<QueuedFailures>();
  if (record == nullptr || record->failures.empty()) return;
  std::vector<std::string> groups;
  for (const QueuedFailure& f : record->failures) {
    const std::string key = ReadGroupKeyOfCommand(f.cls, f.subcmd);
    if (std::find(groups.begin(), groups.end(), key) == groups.end()) groups.push_back(key);
  }
  logf("%d queued commands not taken\n", static_cast<int>(record->failures.size()));
  // The controls show the edits; the amplifier holds something else: say which, then read it back.
  view_.ShowMessage(MessageRequest{kSettingsNotTakenKey, {}, false, groups});
  // A read already under way (a push's read-back, a connect) shows the amplifier's values anyway.
  if (!WorkerRunning()) ReadBack();
}

void ConnectionController::ReadBack() {
  if (!link_.is_open()) return;
  view_.ShowLoading();
  StartWorker([this] {
    logf("Reread after push start!\n");
    const InitialReadResult result = PC_UI_Status_Init(link_, stop_);
    if (result != InitialReadResult::Stopped) Post(WM_REFRESH_FROM_MODEL);
    Post(WM_CLOSE_LOADING);
    logf("Reread after push end!\n");
  });
}

void ConnectionController::SetReadBack(SentCommandRecorder* recorder, bool on) {
  recorder_ = recorder;
  readBackOn_ = on;
}

void ConnectionController::PrepareReadBack() {
  readBackSent_ = manager_.LiveProfile();
  readBackPlan_.clear();
  mismatches_.clear();
  readBackRan_ = false;
}

void ConnectionController::RunReadBack() {
  if (!readBackOn_) return;
  readBackPlan_ = recorder_ ? ReadBackPlan(recorder_->Take()) : FullReadBackPlan();
  logf("read-back of %d requests start\n", static_cast<int>(readBackPlan_.size()));
  // Requests left unanswered keep the model's values: nothing is compared for them.
  std::vector<ReadStep> unread;
  RunReadPlan(link_, readBackPlan_, stop_, &unread);
  for (const ReadStep& step : unread) {
    readBackPlan_.erase(std::remove(readBackPlan_.begin(), readBackPlan_.end(), step), readBackPlan_.end());
  }
  logf("read-back end, %d requests unanswered\n", static_cast<int>(unread.size()));
  Post(WM_READ_BACK_DONE);
}

void ConnectionController::VerifyBulkChange() {
  if (!readBackOn_ || !link_.is_open()) return;
  PrepareReadBack();
  // The loading window takes the input while the amplifier is read: an edit made meanwhile would be
  // overwritten by a reply sent before it, and compared against a profile that did not have it.
  view_.ShowLoading();
  StartWorker([this] {
    if (!WaitForIdleQueue(link_, link_.clock(), kResetQueueWaitSteps)) {
      logf("read-back skipped: the queue was not sent\n");
    } else {
      RunReadBack();
    }
    Post(WM_CLOSE_LOADING);
  });
}

void ConnectionController::FinishReadBack() {
  readBackRan_ = true;
  SceneProfile& live = manager_.LiveProfile();
  mismatches_ = CompareWithAmplifier(readBackSent_, live, readBackPlan_);
  KeepModelWhereEqual(readBackSent_, live);
  if (mismatches_.empty()) return;
  logf("%s:\n", MismatchHeading(mismatches_.size()).c_str());
  std::vector<std::string> lines;
  for (const SettingMismatch& m : mismatches_) {
    logf("  %s\n", MismatchLine(m).c_str());
    lines.push_back(MismatchLine(m));
  }
  MessageRequest message{kReadBackDiffersKey, {static_cast<int>(mismatches_.size())}, false, std::move(lines)};
  message.literalItems = true;
  view_.ShowMessage(message);
  // The window shows what the amplifier holds.
  OnRefreshFromModel();
}

void ConnectionController::ResetMcuFactoryDefault() {
  if (ConfirmFactoryDefault()) StartFactoryDefault();
}

bool ConnectionController::ConfirmFactoryDefault() {
  logf("EqualizerManager::ResetMcuFactoryDefault\n");
  return view_.AskQuestion(MessageRequest{"factory_default_tips", {}, false});
}

void ConnectionController::ReadDeviceAgain() {
  logf("EqualizerManager::ReadDeviceAgain\n");
  if (!link_.is_open() || UpgradeUnderWay()) return;
  link_.DisableCmdCtrl();
  Post(WM_SHOW_LOADING);
  StartWorker([this] { ReadMcuValueThread(); });
}

void ConnectionController::StartFactoryDefault() {
  Post(WM_SHOW_LOADING);
  StartWorker([this] {
    logf("Factory default thread start!\n");
    link_.Factory_Default();
    Post(WM_DEVICE_REBOOT);
    logf("Factory default thread end!\n");
  });
}

}  // namespace rm
