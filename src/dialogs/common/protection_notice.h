#pragma once
// What the window says for the driver protection, shared by the main window and the dialogs: the
// notice of values held at their limits, the warning after a scene the amplifier loaded itself, and
// the question a role pick asks when the output's crossover breaks the new role's rules. The
// sentences naming the rules come from the model's check; only the framing text is the window's.
#include <vector>

#include "model/protection/protection_check.h"

class QWidget;

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

// Says what the protection held since the last call (the value shown is already the one sent);
// nothing when nothing was held.
void TellHeld(QWidget* owner, EqualizerManager& m);

// After a scene the amplifier loaded from its flash was read back: when it breaks rules, warns with
// the outputs and rules and offers to apply the floors, which are sent when accepted. True when
// floors were applied (the caller redraws).
bool OfferProtectionFloors(QWidget* owner, EqualizerManager& m, DeviceLink& link);

enum class RoleAnswer { kSetFloor, kKeepMuted };
// A role pick whose crossover breaks the role's high-pass rule: set the high-pass to the floor, or
// keep the output muted with the crossover it has.
RoleAnswer AskRoleHighPass(QWidget* owner, const std::vector<Violation>& broken);

}  // namespace rm::dialogs
