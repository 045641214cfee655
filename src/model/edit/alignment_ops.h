#pragma once
// Time alignment of the outputs from the distances of their speakers to the listening position:
// planned on the amplifier's delay grid (the current delay unit's steps), then applied as one
// change of every delay. UI thread only; the window and the client share it.
#include <span>

#include "curve/time_alignment.h"
#include "model/edit/output_ops.h"
#include "model/units/delay_units.h"

namespace rm {

// The steps delays are stored in for a delay unit (whole microseconds for ms, 15 ms / 519 for cm,
// 15 ms / 204 for in) and the 15 ms range.
DelayGrid AmplifierDelayGrid(DelayUnit unit);

// The delays for outputs (0-9 in `output`) at the given air temperature, on the grid of the
// manager's current delay unit. An output outside 0-9 is refused as a distance out of range.
AlignmentPlan PlanAlignment(const EqualizerManager& m, std::span<const SpeakerDistance> speakers, double celsius);

// Stores every planned delay and sends them in one Delay_Ctrl; nothing for a failed plan. Returns
// the outputs changed.
ChangedOutputs ApplyAlignment(EqualizerManager& m, DeviceLink& link, const AlignmentPlan& plan);

}  // namespace rm
