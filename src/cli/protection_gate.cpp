/*
 * Dry-runs edits against the model's protection and turns whatever it held into a refusal.
 */
#include "cli/protection_gate.h"

namespace rm::cli {

std::vector<Violation> WouldHold(AmpSession& session, const std::function<void()>& edits) {
  EqualizerManager& m = session.manager();
  const SceneProfile live = m.LiveProfile();
  const DeviceState device = m.Device();
  // Violations held earlier are drained and dropped, so the returned list holds only those from
  // these edits.
  m.TakeHeld();
  session.link().DisableCmdCtrl();
  edits();
  session.link().EnableCmdCtrl();
  // Restoring the copies undoes the edits in the model, so the real edit afterwards starts from
  // the same state.
  m.LiveProfile() = live;
  m.Device() = device;
  return m.TakeHeld();
}

bool GuardedByProtection(SettingId id) {
  using I = SettingId;
  switch (id) {
    case I::kOutputGain:
    case I::kOutputRole:
    case I::kHighPassFreq:
    case I::kHighPassType:
    case I::kHighPassSlope:
    case I::kLowPassFreq:
    case I::kLowPassType:
    case I::kLowPassSlope:
    case I::kBandFreq:
    case I::kBandQ:
    case I::kBandGain:
    case I::kBandType:
    case I::kBandEnable:
    case I::kOutputBypass: return true;
    default: return false;
  }
}

Status Refused(const std::vector<Violation>& broken) {
  if (broken.empty()) return {};
  return Status::Failed(kExitUsage, ViolationText(broken) + "nothing was sent");
}

}  // namespace rm::cli
