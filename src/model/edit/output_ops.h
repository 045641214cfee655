#pragma once
// Single-output edits of the live profile shared by the main window's clicks, the device's reports
// and the refresh from the model: mute, phase, solo, bridge flags, synchronize groups, the USB
// option and the output volume with its send limiter. Each routine changes the model and sends on
// the link's queued path (dropped while command sending is off, as during the initial read); the
// caller redraws the outputs it names. No widgets here; UI thread only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rm {

class Clock;
class DeviceLink;
class EqualizerManager;

// Outputs a routine changed, in the order it changed them.
using ChangedOutputs = std::vector<int>;

// Whether an edit of one output follows its bridge mate and its synchronize group. A click spreads;
// a device report and the refresh carry each output's own value and must not overwrite its mates.
enum class Spread { kLinked, kSelfOnly };

// Mute of output c: model, Mute_Ch_Ctrl for each changed output. Linked: the bridged pair mate,
// and with mLinkMute every other member of c's synchronize group except the focused partner.
ChangedOutputs SetOutputMute(EqualizerManager& m, DeviceLink& link, int c, bool on, Spread spread);
// As SetOutputMute with Phase_Ctrl and mLinkPhase.
ChangedOutputs SetOutputPhase(EqualizerManager& m, DeviceLink& link, int c, bool on, Spread spread);
// Solo of output c (remembered as the last solo output when linked, i.e. a user's click): c and, linked, its partner take it; a
// linked solo on clears every other output's solo. Solo_Ctrl for all ten outputs.
ChangedOutputs SetOutputSolo(EqualizerManager& m, DeviceLink& link, int c, bool on, Spread spread);

// Bridge flag of pair k (0-4), without copying an output; with send, Output_Bridge_Ctrl with all
// five flags. False for another k.
bool SetBridgeFlag(EqualizerManager& m, DeviceLink& link, int k, bool on, bool send);

// Synchronize group g of output c (and its bridged mate). Joining a group sends c's low- and
// high-pass filters once for each other member already in it, then every output's gain one output
// at a time. A group links the edits made after joining (gain and delay differences, mute and phase
// with their preferences, crossover and band edits); joining takes over nothing from the members,
// so an output tuned on its own keeps its crossover and bands. Returns the outputs whose group changed.
ChangedOutputs SetSynchronizeGroup(EqualizerManager& m, DeviceLink& link, int c, int g);
// Colour of synchronize and delay link group g (0 = none; groups beyond 6 show as none).
uint32_t GroupColour(int g);
// The link button is usable only while no output has a synchronize or delay link group.
bool LinkButtonEnabled(const EqualizerManager& m);

// USB option: stores it, sends Set_Usb_Power_Pin(not set) and, when the current source is the USB
// source the option does not offer, switches to the other one; returns the new source if switched.
std::optional<int> SetUsbOption(EqualizerManager& m, DeviceLink& link, bool set);

// At most one volume send per 200 ms: a call inside the interval is deferred, and the window's
// CACHE_TIMER (100 ms) sends the last deferred output.
class VolumeLimiter {
 public:
  static constexpr int64_t kMinIntervalMs = 200;
  static constexpr int kCacheTimerMs = 100;

  explicit VolumeLimiter(const Clock& clock) : clock_(clock) {}
  // True: this call sends now. False: output c is pending and the caller restarts CACHE_TIMER.
  bool Admit(int c, bool immediate);
  // CACHE_TIMER: the pending output to send now (the flag is cleared), or none.
  std::optional<int> TakePending();
  bool pending() const { return pending_; }

 private:
  const Clock& clock_;
  std::optional<int64_t> lastSendMs_;
  bool pending_ = false;
  int pendingOutput_ = -1;
};

struct VolumeFlags {
  bool user = false;       // from a control: the mutes are sent along
  bool force = false;      // spread to the group and partner even without a change
  bool immediate = false;  // bypass the limiter
};

struct VolumeResult {
  ChangedOutputs changed;  // c first, then the group members, bridged mates and the partner
  bool sent = false;
  bool deferred = false;  // restart CACHE_TIMER
};

// Output volume of c to gainDb (kept within -60..0 dB, on the slider's 0.1 dB grid): the change is
// added to the other members of c's synchronize group (and their bridged mates) and to c's partner;
// when the limiter lets it through, Trim_Ctrl for outputs 0-9 (and with user, Mute_Ch_Ctrl for 0-9).
VolumeResult SetOutputVolume(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, int c, double gainDb,
                             VolumeFlags flags);
// The volume edit of output c: whole dB ("${off}" or its shown text = -60 dB) through the output
// volume as a user edit. None for anything else: the edit shows the stored gain again, nothing is sent.
std::optional<VolumeResult> SetChVolumeEdit(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, int c,
                                            std::string_view text, std::string_view shownOff);
// SetChVolumeUp: the volume of output c one step (1 dB) up or down, as a user edit.
VolumeResult SetChVolumeUp(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter, int c, bool up);
// CACHE_TIMER: sends the deferred output's current volume, if any.
VolumeResult SendPendingVolume(EqualizerManager& m, DeviceLink& link, VolumeLimiter& limiter);

}  // namespace rm
