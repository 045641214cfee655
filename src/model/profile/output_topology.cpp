/*
 * Range checks and index arithmetic for the ten outputs: outputs 2k and 2k+1 form bridge pair k,
 * and outputs 0-3 form the class with 21 bands.
 */
#include "model/profile/output_topology.h"

namespace rm {

bool IsValidOutput(int c) { return c >= 0 && c < kOutputCount; }

int BridgePartner(int c) { return IsValidOutput(c) ? (c ^ 1) : -1; }

int BridgePairOf(int c) { return IsValidOutput(c) ? c / 2 : -1; }

bool SameClass(int a, int b) {
  if (!IsValidOutput(a) || !IsValidOutput(b)) return false;
  return (a <= kLastLargeClassOutput) == (b <= kLastLargeClassOutput);
}

int ClassBandCount(int c) {
  if (!IsValidOutput(c)) return 0;
  return c <= kLastLargeClassOutput ? kMaxBandCount : kSmallBandCount;
}

// There is no range check, so -1 gives "CH0".
std::string OutputLabel(int c) { return "CH" + std::to_string(c + 1); }

}  // namespace rm
