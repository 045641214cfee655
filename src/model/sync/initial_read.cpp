/*
 * Implements the two reads that fill the model from the amplifier. PC_UI_Status_Init opens the
 * session, retries the handshake, checks the link, model and mode the handshake left on the link,
 * then runs the initial read plan; ReadSceneSlot selects one slot and reads its plan. Both poll
 * the stop flag and turn the plan runner's result into their own.
 */
#include "model/sync/initial_read.h"

#include "base/log.h"
#include "model/profile/scene_profile.h"

namespace rm {

InitialReadResult PC_UI_Status_Init(DeviceLink& link, const std::atomic<bool>& stop, std::vector<ReadStep>* unread) {
  logf("PC_UI_Status_Init\n");
  link.PC_Connect(1);
  // A handshake whose reply was bad, late or split is asked again; a late or split reply then
  // completes before the new one.
  bool handshake = false;
  // The loop ends at the first good handshake, after kReadAttempts tries, or as soon as stop is
  // set.
  for (int attempt = 1; attempt <= kReadAttempts && !handshake && !stop.load(); ++attempt) {
    handshake = link.Hand_Connect();
    if (!handshake) logf("PC_UI_Status_Init handshake attempt %d of %d failed\n", attempt, kReadAttempts);
  }
  if (!handshake) {
    logf("PC_UI_Status_Init handshake failed\n");
    // A stop during the handshake reports Stopped, not HandshakeFailed, so a cancel is not shown
    // as a failed device.
    return stop.load() ? InitialReadResult::Stopped : InitialReadResult::HandshakeFailed;
  }
  // Any one of the three checks failing returns NotReadable with nothing read, which
  // IsConnectFailure does not count as a failure.
  if (link.link_ok.load() == 0 || link.model.load() != kSupportedModel || link.mcu_normal_mode.load() == 0) {
    logf("PC_UI_Status_Init done\n");
    return InitialReadResult::NotReadable;
  }
  std::vector<ReadStep> gaps;
  const RunResult run = RunReadPlan(link, InitialReadPlan(), stop, &gaps);
  // The gaps are handed over whatever the run's outcome, so a stopped or cut-off read still
  // reports the steps it left unread.
  if (unread != nullptr) *unread = std::move(gaps);
  logf("PC_UI_Status_Init done\n");
  switch (run) {
    case RunResult::Done: return InitialReadResult::Read;
    case RunResult::NoReply: return InitialReadResult::NoReply;
    case RunResult::Stopped: return InitialReadResult::Stopped;
  }
  // Reached by no listed result; it gives every path a return.
  return InitialReadResult::NoReply;
}

RunResult ReadSceneSlot(DeviceLink& link, uint8_t n, const std::atomic<bool>& stop) {
  if (n < 1 || n > 10) return RunResult::NoReply;
  logf("read scene sceneId(%d)\n", n);
  // A failed send and a reply with no status both make the slot unreadable.
  if (!link.ReadScene(n, 255) || link.last_reply() == ReplyStatus::None) return RunResult::NoReply;
  // A true result from the wait is taken as the stop, and the slot plan is then not run.
  if (link.clock().wait_for([&] { return stop.load(); }, kSceneSelectPauseMs)) return RunResult::Stopped;
  return RunReadPlan(link, SceneSlotReadPlan(n), stop);
}

}  // namespace rm
