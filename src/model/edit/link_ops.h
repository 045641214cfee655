#pragma once
// The link and lock switches of the outputs. Link pairs each output with the output that drives
// the mirror role on the same class and copies one side's configuration onto the other; lock keeps
// the output roles from being changed. Questions are asked through the callables the window passes,
// so the routines run headless in tests. UI thread only.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "link/payload_layouts.h"
#include "model/edit/output_ops.h"

namespace rm {

class SceneProfile;

// Answers a yes/no question given by its language key ("${...}" without the braces): true for yes.
using AskYesNo = std::function<bool(std::string_view key)>;

// Which side is copied when link is switched on ("${copy_left_to_right}", "${copy_right_to_left}").
enum class LinkCopy { kLeftToRight, kRightToLeft };
// Asks "${link_tips}"; none when the user cancels.
using ChooseLinkCopy = std::function<std::optional<LinkCopy>()>;

enum class LinkOutcome {
  kNotLinkable,  // link is off; the window shows "${not_linkable_tips}"
  kSwitchedOff,
  kCancelled,  // nothing changed
  kSwitchedOn,
};

struct LinkResult {
  LinkOutcome outcome = LinkOutcome::kCancelled;
  std::vector<ChannelPair> pairs;  // the copies made (from, to), as sent with CH_Link_Ctrl
  ChangedOutputs changed;          // outputs whose configuration was copied onto or re-sent
};

// Whether some output has the mirror role of its own role on its side (outputs 0-5, outputs 6-9).
bool IsLinkable(const SceneProfile& p);

// SetOutputLink (btn_link_output). Off while on: link and lock 0, partners cleared, channel lock 0,
// CH_Link_Ctrl(0). On: asks the copy direction; then link and lock 1, channel lock 1, the partner
// table rebuilt, and for each partnered pair the lower (left to right) or higher role's output
// copied onto its partner, sent, and its volume sent at once; the last solo re-applied; then
// CH_Link_Ctrl with the pairs copied.
LinkResult SetOutputLink(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, const ChooseLinkCopy& choose);

// SetOutpuLock (btn_lock_output): asks "${unlock_output_tips}" when locked, else
// "${lock_output_tips}"; yes toggles. Unlocking while link is on drops the link (partners cleared,
// CH_Link_Ctrl(0)). The channel lock command carries the state either way. Returns the lock state.
bool SetOutpuLock(EqualizerManager& m, DeviceLink& link, const AskYesNo& ask);

// After the whole profile was loaded or reported: the partner table follows the link switch, and
// link on implies lock on.
void RefreshLinkState(EqualizerManager& m);

}  // namespace rm
