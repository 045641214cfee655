#pragma once
// Keyboard moves between the main window's edits: the left/right cycle over all edits and the
// Return path through one EQ band row. Pure functions over control names.
#include <QString>

namespace rm::app {

struct FocusCycleState {
  int band_count = 21;             // bands of the current channel
  bool first_freq_enabled = true;  // band 0's frequency edit (disabled in GEQ mode)
  bool last_q_enabled = true;      // the last band's Q edit
};

// The edit after (forward) or before `current` in the cycle: band frequencies, band Qs, band
// gains, the ten channel volumes, the ten channel delays, "hp_freq", "lp_freq", "edit_main_volume",
// and around again. Empty when `current` is not part of the cycle.
QString next_in_cycle(const QString& current, bool forward, const FocusCycleState& state);

// The edit Return moves to inside the EQ rows: frequency -> Q -> gain -> next band's frequency,
// wrapping after the last band. Empty when `current` is not an EQ edit.
QString next_on_return(const QString& current, int band_count);

}  // namespace rm::app
