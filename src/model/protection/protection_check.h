#pragma once
// The one check every path runs before a value goes to the amplifier: which outputs of a profile
// break which of their rules, each said as a sentence a user understands ("output 1 is a tweeter:
// its high-pass stays at or above 1500 Hz"). Holding brings a profile within its rules by moving
// each broken value to its limit (the high-pass up to the floor, a boost down to the cap), so what
// the model shows is what the amplifier may play. Paths that refuse (the client) check; paths that
// edit live (the window) hold. An EQ fit checks its result the same way before it is applied.
#include <string>
#include <vector>

#include "model/protection/driver_protection.h"

namespace rm {

class SceneProfile;

struct Violation {
  int output = -1;  // 0-9
  int role = 0;     // the output's role in the profile checked
  ProtectionRule rule = ProtectionRule::kHighPassFloor;
  int band = -1;       // the band, for kBandBoost
  double limit = 0.0;  // Hz, filter order or dB, as the rule counts
  double value = 0.0;  // what the profile holds, in the same unit
  bool operator==(const Violation&) const = default;
};

// "output 1 is a tweeter: its high-pass stays at or above 1500 Hz" (outputs counted from 1).
std::string ViolationSentence(const Violation& v);
// The sentences of a list, one a line.
std::string ViolationText(const std::vector<Violation>& list);

// What output c of the profile breaks; nothing while protection is off or for an invalid output.
std::vector<Violation> CheckOutput(const DriverProtection& protection, const SceneProfile& profile, int c);
// Every output, lowest first.
std::vector<Violation> CheckProfile(const DriverProtection& protection, const SceneProfile& profile);

// Moves each listed value of the profile to its limit (a high-pass floor above the low-pass takes
// the low-pass up with it).
void HoldAtLimits(SceneProfile& profile, const std::vector<Violation>& list);
// Brings output c within its rules and returns what was broken (and is now held at its limit).
std::vector<Violation> HoldOutput(const DriverProtection& protection, SceneProfile& profile, int c);
std::vector<Violation> HoldProfile(const DriverProtection& protection, SceneProfile& profile);

// The role output c's rules follow: its role, unless the role the user (or the amplifier) gave it
// asks for more protection, which a bridge partner's lent role cannot take away.
int ProtectedRole(const SceneProfile& profile, int c);

// The largest gain a peaking band of output c may have: where a dragged band handle stops.
float MaxBandGain(const DriverProtection& protection, const SceneProfile& profile, int c);

// The lowest high-pass corner output c may have (20 Hz when its high-pass rule is off): where a
// dragged corner handle stops.
int HighPassFloor(const DriverProtection& protection, const SceneProfile& profile, int c);

}  // namespace rm
