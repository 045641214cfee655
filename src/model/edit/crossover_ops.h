#pragma once
// Edits of an output's crossover from the crossover page and the curve's corner handles: corner
// frequency (typed, K notation, or stepped), slope and filter type. Each edit is stored in output
// c, in the other members of its synchronize group (every class: a crossover is not band data) and
// in its partner, and sent with Filter_Ctrl: the members first, then c and the partner. No widgets
// here; UI thread only.
#include <string_view>

#include "model/edit/edit_sends.h"
#include "model/edit/output_ops.h"

namespace rm {

class DeviceLink;
class EqualizerManager;

inline constexpr int kMaxFilterSlope = 8;
inline constexpr int kMaxFilterType = 3;
// Filter type 2 exists only in even orders.
inline constexpr int kEvenOrderFilterType = 2;

struct CrossoverEdit {
  ChangedOutputs changed;  // outputs whose crossover changed: c, the group members, the partner
  int fs = 0;              // c's corner frequency afterwards, to show as "%dHz"
};

// Corner frequency of output c: limited to 20 ... 20 000 Hz, then a high-pass to at most the
// low-pass frequency (a low-pass to at least the high-pass one). Each member keeps its own high-pass
// below its own low-pass.
CrossoverEdit SetCrossoverFrequency(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, int hz);
// The same from the typed text; a text that is not a frequency changes and sends nothing and gives
// back the present frequency.
CrossoverEdit SetCrossoverFrequencyText(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side,
                                        std::string_view text);
// One step of the 200-step logarithmic scale, kept on its side of the other corner; nothing at the
// ends of the range.
CrossoverEdit StepCrossoverFrequency(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, bool up);

// Slope (order 0 ... 8, the combo index) of one side. Nothing when it is the present one or out of
// range; a type-2 filter takes an odd order as the next even one.
CrossoverEdit SetCrossoverSlope(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, int slope);

struct CrossoverTypeEdit {
  ChangedOutputs changed;
  int slope = 0;                 // c's slope afterwards (an odd order moves up under type 2)
  bool oddSlopesEnabled = true;  // slope items 1, 3, 5, 7
};
// Filter type (0 ... 3, the combo index) of one side; nothing when unchanged or out of range.
CrossoverTypeEdit SetCrossoverType(EqualizerManager& m, DeviceLink& link, int c, CrossoverSide side, int type);

// Whether the slope combo offers the odd orders for this filter type.
bool OddSlopesAllowed(int type);

}  // namespace rm
