#pragma once
// The driver protection where the amplifier acted on its own: a scene it loaded from its flash is
// already playing when it has been read back, so it can only be checked then and, if the user
// agrees, brought to the protection's limits. UI thread only.
#include <vector>

#include "model/protection/protection_check.h"

namespace rm {

class DeviceLink;
class EqualizerManager;

// What the live settings, as read back, break.
std::vector<Violation> LiveViolations(const EqualizerManager& m);
// Holds every output that breaks a rule at its limits and sends its filters, bands and gain;
// returns what was held.
std::vector<Violation> ApplyProtectionFloors(EqualizerManager& m, DeviceLink& link);

}  // namespace rm
