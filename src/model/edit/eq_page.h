#pragma once
// What the crossover page, the EQ page and the curve control show for the focused output, computed
// from the model so that the window's panels only copy values into their controls.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/edit/output_ops.h"
#include "model/profile/output_topology.h"

namespace rm {

class EqualizerManager;
class SceneProfile;

// Colour of a band row's type mark by band type (0 ... 6); others show as type 0.
uint32_t BandTypeColour(int type);

struct EqRowState {
  bool enabled = false;       // the row's controls (gain edit, slider, box, buttons)
  bool freqEditable = false;  // frequency and Q edits: only in PEQ mode
  bool gainEditable = false;  // gain edit, slider and box: only for peaking bands
  std::string freqText = "0";
  std::string qText = "0";
  std::string gainText = "0.0";
  int slider = 0;
  bool checked = false;
  uint32_t typeColour = 0;
};
// The 21 rows of output c's EQ page; rows beyond its band count are disabled and zero.
std::array<EqRowState, kMaxBandCount> EqPageRows(const SceneProfile& p, int c, bool peqMode);

struct CrossoverPageState {
  int hpType = 0, lpType = 0, hpSlope = 0, lpSlope = 0;
  std::string hpText, lpText;  // "%dHz"
  bool hpOddSlopes = true, lpOddSlopes = true;
};
CrossoverPageState CrossoverPage(const SceneProfile& p, int c);

// The bypass button's text key: "${restore_eq}" while output c's EQ is bypassed, else "${bypass_eq}".
const char* BypassButtonKey(const SceneProfile& p, int c);

// A band as the curve control takes it: gain 0 when disabled or bypassed.
struct CurveBand {
  int freq = 1000;
  float gain = 0.0f;
  float q = 1.0f;
  uint8_t enable = 1;
  uint8_t type = 0;
};
std::vector<CurveBand> CurveBands(const SceneProfile& p, int c);

// Outputs whose curves follow an edit of c: c, its partner and the same-class members of its
// synchronize group. Their curves are recomputed (each with its own EQ bypass) and returned.
ChangedOutputs RecomputeCurves(EqualizerManager& m, int c);

}  // namespace rm
