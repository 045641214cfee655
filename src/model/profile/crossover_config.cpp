/*
 * Derives the bpType code from which of the two slopes are nonzero.
 */
#include "model/profile/crossover_config.h"

namespace rm {

int32_t BpTypeFromSlopes(int32_t hpSlope, int32_t lpSlope) {
  if (hpSlope != 0 && lpSlope != 0) return kBpTypeBoth;
  if (hpSlope != 0) return kBpTypeHighPass;
  if (lpSlope != 0) return kBpTypeLowPass;
  return kBpTypeNone;
}

}  // namespace rm
