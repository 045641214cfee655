#pragma once
// The driver protection for the client: where the window holds a value at its limit, a script is
// refused (exit 2, with the sentence of each rule, and nothing sent), since nobody watches the
// value being held. Edits are tried first with command sending off through the same operations and
// sends as for real, so the one check in the model decides; files are checked whole.
#include <functional>
#include <string>
#include <vector>

#include "cli/amp_session.h"
#include "cli/setting_table.h"
#include "model/protection/protection_check.h"

namespace rm::cli {

// Runs `edits` with command sending off and returns what the protection held meanwhile; the live
// settings and the device state are put back as they were, and sending is on again.
std::vector<Violation> WouldHold(AmpSession& session, const std::function<void()>& edits);

// Whether a setting's operation sends what the protection watches (gain, crossover, bands, role).
bool GuardedByProtection(SettingId id);

// kExitUsage with one sentence a line and "nothing was sent"; done for an empty list.
Status Refused(const std::vector<Violation>& broken);

}  // namespace rm::cli
