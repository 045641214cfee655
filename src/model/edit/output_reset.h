#pragma once
// The two whole-output buttons beside the role menu: EQ bypass of the focused output (btn_bypass)
// and the reset of every output (btn_reset_output). Questions go through the callables the window
// passes. UI thread only; the reset's caller then waits for the send queue (WaitForIdleQueue).
#include <optional>

#include "model/edit/link_ops.h"

namespace rm {

struct BypassResult {
  bool applied = false;  // false: the user said no, nothing changed or sent
  bool bypass = false;   // the focused output's bypass afterwards ("${restore_eq}" when set)
  ChangedOutputs changed;
};

// SetOutputBypass: with any band slider of the focused output away from 0 (EQ active, band on,
// gain not 0) asks "${bypass_all_eq_tips}" and bypasses on yes; otherwise, with band gains stored,
// asks "${restore_all_eq_tips}" and restores on yes; a flat EQ is restored without a question.
// PEQ_Bypass_Ctrl for the focused output, each other member of its synchronize group and its
// partner, which all take the same bypass.
BypassResult SetOutputBypass(EqualizerManager& m, DeviceLink& link, const AskYesNo& ask);

// The choice of the box "${empty_output_tips}" ("${cancel}" does nothing and is not passed here).
enum class ResetChoice { kDefault, kEmptied };

// SetOutputReset: bridged pairs are un-bridged (the bridge routine), every output gets its default
// role or none (SetOutputRole), lock and link go off, the last solo goes off, every synchronize
// group is left and each output's trim is sent. Returns the outputs changed (all ten).
ChangedOutputs SetOutputReset(EqualizerManager& m, DeviceLink& link, ResetChoice choice);

}  // namespace rm
