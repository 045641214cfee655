#pragma once
// The device side of the scene window and of the whole-configuration save, as plain functions over
// the link. They run on worker threads and only send; the replies reach the model as posted
// records the UI thread applies, and the acknowledgements go to the scene window's slot.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "link/device_link.h"
#include "model/sync/read_plan.h"

namespace rm {

// LoadSenceThread: edit commands held back, the slot copied into the live settings (ReadScene from
// `slot` to 0, answered within the link's scene time-out), the whole live state read again, edit
// commands let through again (also when the read failed). Done only when ReadScene was acknowledged.
RunResult LoadSceneSlotIntoLive(DeviceLink& link, uint8_t slot, const std::atomic<bool>& stop);

// SaveSenceThread: the slot's 16 name bytes (zero-padded), then SaveScene(slot, 0). True only when
// both were acknowledged; when the name was taken but the save was not, the previous name is sent
// back, so the slot's name still matches the settings it holds.
bool SaveLiveIntoSceneSlot(DeviceLink& link, uint8_t slot, std::string_view nameBytes,
                           std::string_view previousNameBytes);

// DeleteSenceThread: DeleteScene(slot). True only when it was acknowledged.
bool DeleteSceneSlotOnDevice(DeviceLink& link, uint8_t slot);

// SaveWholeSceneThread's read: slots 1-10 one after another, then the live settings selected again
// (ReadScene 0 to 0) and read whole. Ends at the first part without a reply.
RunResult ReadWholeConfiguration(DeviceLink& link, const std::atomic<bool>& stop);

}  // namespace rm
