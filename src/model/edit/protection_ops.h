#pragma once
// The driver protection where the live settings jump as a whole or the amplifier acted on its own.
// A scene the amplifier loaded from its flash is already playing when it has been read back, so it
// can only be checked then and, if the user agrees, brought to the protection's limits. An undo, a
// redo or an A/B swap goes to a tune kept from earlier (maybe with protection off, or other rules):
// it is held at the limits before anything of it is sent. A role that asks for a higher floor than
// the output's crossover keeps is asked about first. UI thread only.
#include <vector>

#include "model/history/ab_slots.h"
#include "model/protection/protection_check.h"

namespace rm {

class DeviceLink;
class EqualizerManager;
class SceneProfile;

// What the live settings, as read back, break.
std::vector<Violation> LiveViolations(const EqualizerManager& m);
// Holds every output that breaks a rule at its limits and sends its filters, bands and gain;
// returns what was held.
std::vector<Violation> ApplyProtectionFloors(EqualizerManager& m, DeviceLink& link);

// Takes the live settings to `target` (an undo or redo step's) as MoveLiveTo does, with the
// target's broken values held at their limits first; what was held is noted for the window.
// Returns the commands queued.
int MoveLiveWithinRules(EqualizerManager& m, DeviceLink& link, const SceneProfile& target);
// The A/B swap with the tune swapped to held at the limits first (the slot then keeps what was
// played); what was held is noted for the window.
AbSlots::Swap SwapWithinRules(EqualizerManager& m, DeviceLink& link, AbSlots& ab);

// The high-pass rules output o would break with `role` (a bridge copy keeps the crossover it
// has, any other role pick takes the role's crossover): what a role pick asks about first.
std::vector<Violation> RoleHighPassViolations(const EqualizerManager& m, int o, int role, bool fromBridge);
// Output o takes the role but keeps the crossover the amplifier holds, muted: nothing it plays
// changes but the silence, until its high-pass is set within the rules (an unmute then holds it).
// False, nothing changed or sent, for an invalid output or role.
bool SetOutputRoleMuted(EqualizerManager& m, DeviceLink& link, int o, int role, bool fromBridge);

}  // namespace rm
