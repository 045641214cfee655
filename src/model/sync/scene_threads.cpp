/*
 * Runs the device side of scene load, save and delete and of the whole-configuration read as
 * chains of link commands. Answered checks each step before the next one is sent. Load and the
 * whole read end in PC_UI_Status_Init, whose result FromInitialRead turns into Done, Stopped or
 * NoReply. Save sends the name before the settings and puts the previous name back when only the
 * name was taken. Load holds edit commands back for its whole run and lets them through again on
 * every path.
 */
#include "model/sync/scene_threads.h"

#include <string>

#include "base/log.h"
#include "model/sync/initial_read.h"
#include "model/units/scene_name_codec.h"

namespace rm {
namespace {

// Read and NotReadable both count as Done. HandshakeFailed, NoReply and any value outside the
// switch all give NoReply.
RunResult FromInitialRead(InitialReadResult r) {
  switch (r) {
    case InitialReadResult::Read:
    case InitialReadResult::NotReadable: return RunResult::Done;
    case InitialReadResult::Stopped: return RunResult::Stopped;
    case InitialReadResult::HandshakeFailed:
    case InitialReadResult::NoReply: break;
  }
  return RunResult::NoReply;
}

// A scene command succeeded only when the amplifier acknowledged that very command: a NOT_READY, a
// frame that failed its checksum or a report of another command is no acknowledgement.
bool Answered(DeviceLink& link, bool sent) { return sent && link.last_reply() == ReplyStatus::Replied; }

// The field always has exactly kSceneNameFieldBytes bytes: a longer name is cut, and a 3-byte name
// is followed by zeros up to the field size.
std::string NameField(std::string_view nameBytes) {
  std::string name(nameBytes.substr(0, kSceneNameFieldBytes));
  name.resize(kSceneNameFieldBytes, '\0');
  return name;
}

}  // namespace

RunResult LoadSceneSlotIntoLive(DeviceLink& link, uint8_t slot, const std::atomic<bool>& stop) {
  logf("LoadSenceThread start!\n");
  // Edit commands stay held back until EnableCmdCtrl below. No return comes between the two calls,
  // so they are let through again whatever the read returned.
  link.DisableCmdCtrl();
  RunResult result = RunResult::NoReply;
  // PC_UI_Status_Init runs only after ReadScene was acknowledged; otherwise the result stays
  // NoReply.
  if (Answered(link, link.ReadScene(slot, 0))) result = FromInitialRead(PC_UI_Status_Init(link, stop));
  link.EnableCmdCtrl();
  logf("LoadSenceThread end!\n");
  return result;
}

bool SaveLiveIntoSceneSlot(DeviceLink& link, uint8_t slot, std::string_view nameBytes,
                           std::string_view previousNameBytes) {
  logf("SaveSenceThread start!\n");
  const bool named = Answered(link, link.SetSceneName(slot, NameField(nameBytes)));
  const bool ok = named && Answered(link, link.SaveScene(slot, 0));
  if (named && !ok) {
    // The slot kept its settings, so it keeps its name too.
    logf("SaveSenceThread: save not acknowledged, name of scene(%d) put back\n", slot);
    // This restore's acknowledgement is not checked: ok is already false and stays false.
    link.SetSceneName(slot, NameField(previousNameBytes));
  }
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
  // The first result that is not Done (Stopped or NoReply) is returned at once, so the remaining
  // slots and the live re-read are skipped.
  for (uint8_t n = 1; n <= 10; ++n) {
    const RunResult r = ReadSceneSlot(link, n, stop);
    if (r != RunResult::Done) return r;
  }
  if (!Answered(link, link.ReadScene(0, 0))) return RunResult::NoReply;
  return FromInitialRead(PC_UI_Status_Init(link, stop));
}

}  // namespace rm
