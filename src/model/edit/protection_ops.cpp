#include "model/edit/protection_ops.h"

#include <algorithm>

#include "model/edit/output_sends.h"
#include "model/equalizer_manager.h"

namespace rm {

std::vector<Violation> LiveViolations(const EqualizerManager& m) {
  return CheckProfile(m.Protection(), m.LiveProfile());
}

std::vector<Violation> ApplyProtectionFloors(EqualizerManager& m, DeviceLink& link) {
  const std::vector<Violation> found = LiveViolations(m);
  for (int c = 0; c < kOutputCount; ++c) {
    if (std::none_of(found.begin(), found.end(), [c](const Violation& v) { return v.output == c; })) continue;
    // The sends hold what they send.
    SendFilters(m, link, c);
    SendBands(m, link, c);
    SendTrim(m, link, c);
  }
  m.TakeHeld();  // the caller says what was held, from the list returned
  return found;
}

}  // namespace rm
