#pragma once
// Where the 24 speaker positions sit in the main window's small car map, and their short labels.
// Position n is the output role n: front left 1-6, front right 7-12, rear left 13-15,
// rear right 16-18, centre 19-21, subwoofers 22-24.
#include "model/profile/output_roles.h"

namespace rm::app {

struct SpeakerCell {
  int row;
  int column;
  const char* label;
};

// One position for every named role.
inline constexpr int kSpeakerCount = kLastNamedRole;

// Cell of speaker position n (1..24); the left half of the map is the car's left side.
inline constexpr SpeakerCell kSpeakerCells[kSpeakerCount] = {
    {0, 0, "FL-H"}, {0, 1, "FL-M"}, {0, 2, "FL-L"}, {1, 0, "FL-MH"}, {1, 1, "FL-ML"}, {1, 2, "FL"},
    {0, 5, "FR-H"}, {0, 4, "FR-M"}, {0, 3, "FR-L"}, {1, 5, "FR-MH"}, {1, 4, "FR-ML"}, {1, 3, "FR"},
    {3, 0, "RL-H"}, {3, 1, "RL-L"}, {3, 2, "RL"},   {3, 5, "RR-H"},  {3, 4, "RR-L"},  {3, 3, "RR"},
    {2, 0, "C-H"},  {2, 1, "C-L"},  {2, 2, "C"},    {2, 3, "SW-L"},  {2, 4, "SW-R"},  {2, 5, "SW"},
};

}  // namespace rm::app
