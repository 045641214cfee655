#pragma once
// The reads that fill the model from the amplifier, as plain functions over the device link.
// They only send requests; the replies come back as posted update records that the UI thread
// applies (record_apply.h). Both run on a worker thread and check the stop flag between requests.
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "link/device_link.h"
#include "model/sync/read_plan.h"

namespace rm {

enum class InitialReadResult : uint8_t {
  Read,             // every request tried; those left unanswered are listed by PC_UI_Status_Init
  NotReadable,      // handshake answered, but not model 94 in normal mode: nothing read (still success)
  HandshakeFailed,  // no valid handshake reply, even after retries
  NoReply,          // a later request could not be sent (the device is gone)
  Stopped,          // the stop flag ended the read
};

// Whether the read counts as a failed connection (the -1 of the connection sequence).
inline bool IsConnectFailure(InitialReadResult r) {
  return r == InitialReadResult::HandshakeFailed || r == InitialReadResult::NoReply || r == InitialReadResult::Stopped;
}

// PC_Connect(1), the handshake (tried up to kReadAttempts times), then the requests of
// InitialReadPlan() in order, each tried up to kReadAttempts times. The steps still unanswered
// after that are added to `unread`: the model holds defaults, not the amplifier's values, there.
InitialReadResult PC_UI_Status_Init(DeviceLink& link, const std::atomic<bool>& stop,
                                    std::vector<ReadStep>* unread = nullptr);

// Pause between selecting a slot and reading it.
inline constexpr int64_t kSceneSelectPauseMs = 1000;

// ReadScene(n, 255), the pause (through the link's clock, cut short by stop), then
// SceneSlotReadPlan(n). n outside 1-10 reads nothing and returns NoReply.
RunResult ReadSceneSlot(DeviceLink& link, uint8_t n, const std::atomic<bool>& stop);

}  // namespace rm
