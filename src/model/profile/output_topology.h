#pragma once
// Output channels, bridge pairs and the two band classes.
#include <string>

namespace rm {

inline constexpr int kOutputCount = 10;
inline constexpr int kBridgePairCount = 5;
inline constexpr int kMaxBandCount = 21;    // outputs 0-3
inline constexpr int kSmallBandCount = 11;  // outputs 4-9
inline constexpr int kLastLargeClassOutput = 3;

bool IsValidOutput(int c);
// Partner in the bridge pair (c XOR 1); -1 for an invalid output.
int BridgePartner(int c);
// Index of the bridge pair of output c; -1 for an invalid output.
int BridgePairOf(int c);
// Both outputs valid and both <= 3 or both >= 4: only then do they share band data.
bool SameClass(int a, int b);
// Band count of the output's class (21 or 11); 0 for an invalid output.
int ClassBandCount(int c);
// "CH%d" with index + 1.
std::string OutputLabel(int c);

}  // namespace rm
