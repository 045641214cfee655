#pragma once
// The sends the crossover and EQ edits share: one band, one crossover filter, one output's EQ
// bypass. Each goes on the link's queued path with the live profile's scene and source 0.
#include <vector>

namespace rm {

class DeviceLink;
class EqualizerManager;

enum class CrossoverSide { kHighPass, kLowPass };

// EQ_Ctrl for band b of output c after the send limits; a disabled band is sent flat, since the
// command has no enable field.
bool SendBand(EqualizerManager& m, DeviceLink& link, int c, int b);
// Filter_Ctrl for output c's high-pass (filter 2) or low-pass (filter 1).
bool SendFilter(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side);
// PEQ_Bypass_Ctrl for output c with its bypass flag.
bool SendEqBypass(EqualizerManager& m, DeviceLink& link, int c);

// The other members of c's synchronize group (not c, not `partner`), lowest first; with
// sameClassOnly, only those that share band data with c.
std::vector<int> GroupMembers(const EqualizerManager& m, int c, int partner, bool sameClassOnly);

}  // namespace rm
