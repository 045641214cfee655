#include "model/sync/scene_threads.h"

#include <string>

#include "base/log.h"
#include "model/sync/initial_read.h"
#include "model/units/scene_name_codec.h"

namespace rm {
namespace {

RunResult FromInitialRead(InitialReadResult r) {
  switch (r) {
    case InitialReadResult::Read:
    case InitialReadResult::NotReadable:
      return RunResult::Done;
    case InitialReadResult::Stopped:
      return RunResult::Stopped;
    case InitialReadResult::HandshakeFailed:
    case InitialReadResult::NoReply:
      break;
  }
  return RunResult::NoReply;
}

bool Answered(DeviceLink& link, bool sent) { return sent && link.last_read_length() > 0; }

}  // namespace

RunResult LoadSceneSlotIntoLive(DeviceLink& link, uint8_t slot, const std::atomic<bool>& stop) {
  logf("LoadSenceThread start!\n");
  link.DisableCmdCtrl();
  RunResult result = RunResult::NoReply;
  if (Answered(link, link.ReadScene(slot, 0))) result = FromInitialRead(PC_UI_Status_Init(link, stop));
  link.EnableCmdCtrl();
  logf("LoadSenceThread end!\n");
  return result;
}

bool SaveLiveIntoSceneSlot(DeviceLink& link, uint8_t slot, std::string_view nameBytes) {
  logf("SaveSenceThread start!\n");
  std::string name(nameBytes.substr(0, kSceneNameFieldBytes));
  name.resize(kSceneNameFieldBytes, '\0');
  const bool ok = Answered(link, link.SetSceneName(slot, name)) && Answered(link, link.SaveScene(slot, 0));
  logf("SaveSenceThread end!\n");
  return ok;
}

bool DeleteSceneSlotOnDevice(DeviceLink& link, uint8_t slot) {
  logf("DeleteSenceThread start!\n");
  const bool ok = Answered(link, link.DeleteScene(slot));
  logf("DeleteSenceThread end!\n");
  return ok;
}

RunResult ReadWholeConfiguration(DeviceLink& link, const std::atomic<bool>& stop) {
  for (uint8_t n = 1; n <= 10; ++n) {
    const RunResult r = ReadSceneSlot(link, n, stop);
    if (r != RunResult::Done) return r;
  }
  if (!Answered(link, link.ReadScene(0, 0))) return RunResult::NoReply;
  return FromInitialRead(PC_UI_Status_Init(link, stop));
}

}  // namespace rm
