#pragma once
// The chain every program talks to the amplifier through, built in one place: what goes out is
// recorded for the read back, the link frames and queues it, and the controller runs connections,
// applies the replies and reads back bulk changes. The window and the client differ only in the
// transport they give it, the view and whether read back is on.
#include <memory>

#include "link/device_link.h"
#include "model/sync/connection_controller.h"
#include "model/sync/read_back.h"

namespace rm {

class Clock;
class EqualizerManager;
class HidTransport;
class MainView;
class MessagePoster;

struct AmpStack {
  // Declared in the order they are built; destroyed the other way round, the controller first.
  std::unique_ptr<SentCommandRecorder> recorder;
  std::unique_ptr<DeviceLink> link;
  std::unique_ptr<ConnectionController> controller;
};

// The transport, poster, clock, manager and view must outlive the stack.
AmpStack BuildAmpStack(HidTransport& transport, MessagePoster& poster, Clock& clock, EqualizerManager& manager,
                       MainView& view, bool verifyBulkChanges, ConnectionController::MarkerCheck marker = nullptr);

}  // namespace rm
