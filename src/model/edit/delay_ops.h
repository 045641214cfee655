#pragma once
// Output delays from the delay edits, sliders, up/down buttons and speaker delay edits, and the
// two kinds of output groups. A delay change reaches the other members of the output's synchronize
// group and its partner, each with its own Delay_Ctrl; delay link groups only mark outputs and never
// steer an edit. UI thread only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/edit/output_ops.h"

namespace rm {

// Delay unit change (comb_ch_unit item index): only how delays are shown and typed changes, never
// a stored value. False for an unknown index.
bool SetDelayUnit(EqualizerManager& m, int index);
// Set delay: output c's delay (ms, limited to 0..15) on the current unit's grid, stored and sent
// with Delay_Ctrl. False for an invalid output.
bool SetOutputDelay(EqualizerManager& m, DeviceLink& link, int c, double ms);
// Several outputs' delays (output, ms) at once: each stored as Set delay stores it (limited, on the
// current unit's grid), then one Delay_Ctrl carries all ten outputs. Synchronize groups and partners
// are left alone: each output gets exactly its own value. Invalid outputs are skipped; returns the
// outputs changed.
ChangedOutputs SetOutputDelays(EqualizerManager& m, DeviceLink& link,
                               const std::vector<std::pair<int, double>>& delays);
// Delay change: Set delay for c, then the difference is added to every other member of c's
// synchronize group (not c's partner), and then to the partner. Returns the outputs changed.
ChangedOutputs ChangeOutputDelay(EqualizerManager& m, DeviceLink& link, int c, double ms);
// SetChDelayEdit: the text as a number in the current unit (its unit suffix may follow). None
// when it is no number: the edit shows the stored delay again and nothing is sent.
std::optional<ChangedOutputs> SetChDelayEdit(EqualizerManager& m, DeviceLink& link, int c, std::string_view text);
// The delay slider of output c at a position in microseconds.
ChangedOutputs SetChDelaySlider(EqualizerManager& m, DeviceLink& link, int c, int microseconds);
// SetChDelayUp: the slider one step (21 us) up or down.
ChangedOutputs SetChDelayUp(EqualizerManager& m, DeviceLink& link, int c, bool up);

struct SpeakerDelay {
  int output = -1;  // the first output whose role is the speaker position; -1: nothing done
  ChangedOutputs changed;
  std::string shown;      // the speaker's label after the edit (the stored value when refused)
  bool accepted = false;  // the text was a number
};
// Speaker delay edit of position n (1-24): the number in the current unit, limited (cm 0-519 and
// in 0-204 as whole units, ms 0-15), stored for the first output with that role and spread as a
// delay change; Delay_Ctrl for each output changed.
SpeakerDelay SetSpeakerDelay(EqualizerManager& m, DeviceLink& link, int n, std::string_view text);

// Delay link group g of output c (and its bridged mate): stored, never sent. Returns the outputs
// whose group changed.
ChangedOutputs SetDelayLinkGroup(EqualizerManager& m, int c, int g);
// btn_reset_link ("Reset Groups"): every output leaves its synchronize and delay link group, so the
// link button can be used again. Nothing is sent; returns the outputs that were in a group.
ChangedOutputs ResetOutputGroups(EqualizerManager& m);

}  // namespace rm
