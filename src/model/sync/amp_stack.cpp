/*
 * Builds the recorder, link and controller in that order, each wrapping the one before, and hands
 * the recorder to the controller for read back.
 */
#include "model/sync/amp_stack.h"

#include <utility>

namespace rm {

AmpStack BuildAmpStack(HidTransport& transport, MessagePoster& poster, Clock& clock, EqualizerManager& manager,
                       MainView& view, bool verifyBulkChanges, ConnectionController::MarkerCheck marker) {
  AmpStack stack;
  stack.recorder = std::make_unique<SentCommandRecorder>(transport);
  stack.link = std::make_unique<DeviceLink>(*stack.recorder, poster, clock);
  stack.link->configure(LinkConfig{});
  stack.controller = std::make_unique<ConnectionController>(manager, *stack.link, view, std::move(marker));
  // The stack keeps owning the recorder; the controller holds only its pointer.
  stack.controller->SetReadBack(stack.recorder.get(), verifyBulkChanges);
  return stack;
}

}  // namespace rm
