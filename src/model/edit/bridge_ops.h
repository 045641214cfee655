#pragma once
// Bridging an output pair (2k, 2k+1): the pair then drives one speaker, so the odd output takes
// over everything of the even one; un-bridging leaves both outputs empty and silent until the user
// assigns them again. Runs on the UI thread; the caller waits for the send queue behind the loading
// window (WaitForIdleQueue).
#include "model/edit/output_ops.h"

namespace rm {

struct BridgeResult {
  bool valid = false;      // k names a pair
  ChangedOutputs changed;  // outputs whose settings the copy changed
};

// The bridge routine: stores the flag of pair k (0-4) and sends Output_Bridge_Ctrl with all five
// flags; with apply, also the bridge copy:
// - on: output 2k+1 takes 2k's bands, crossover, compressor switch, EQ bypass, delay, gain and mix
//   configuration (each sent), 2k's role as a bridge copy (its assigned role stays), then 2k's
//   phase, solo, mute and synchronize group.
// - off: both outputs get role 0 and phase 0 and an empty mix configuration (sent), and the last
//   solo is applied again.
BridgeResult SetBridge(EqualizerManager& m, DeviceLink& link, int k, bool on, bool apply);

}  // namespace rm
