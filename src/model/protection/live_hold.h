#pragma once
// The hold the live edits' sends run just before a value leaves for the amplifier: the part of an
// output about to be sent is brought within its protection rules in the live profile (so the
// window shows what the amplifier gets), and what was held is noted in the manager for the window
// to say. Every edit operation sends through these, so none needs a check of its own.
#include <vector>

#include "model/protection/protection_check.h"

namespace rm {

class EqualizerManager;

enum class LivePart { kHighPass, kBand, kBands, kGain };

// Holds the part (band b for kBand) of output c of the live profile; returns what was held.
std::vector<Violation> HoldLive(EqualizerManager& m, int c, LivePart part, int b = -1);

}  // namespace rm
