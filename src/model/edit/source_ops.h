#pragma once
// Source selection, the input buttons of each output, and an output's mix configuration: which
// inputs of each source feed it (the mix masks) and at what level. Each routine changes the live
// profile and sends on the link's queued path; the caller shows the result. No widgets; UI thread.
#include <array>
#include <cstdint>
#include <optional>

#include "model/profile/source_table.h"

namespace rm {

class DeviceLink;
class EqualizerManager;
class SceneProfile;

// Level a newly routed input gets when none is stored, so that it is audible.
inline constexpr int32_t kRoutedInputLevel = 100;

// GET_MAIN_VOLUME_TIMER (4114): after a source switch the device may change the main volume on its
// own, so it is asked for once a second, at most ten times, until it reports it.
class MainVolumePoll {
 public:
  static constexpr int kBudget = 10;
  static constexpr int kPeriodMs = 1000;

  void Arm() { left_ = kBudget; }
  // A main-volume report arrived.
  void Stop() { left_ = 0; }
  // One expiry: while the budget lasts, queues Get_Main_Volume (when command sending is on) and
  // returns true; once spent returns false and the caller kills the timer.
  bool Tick(DeviceLink& link);
  int left() const { return left_; }

 private:
  int left_ = 0;
};

// Input button k (1-8) of an output for the current source.
struct InputButton {
  bool visible = false;
  bool enabled = false;
  bool checked = false;
  bool operator==(const InputButton&) const = default;
};
// Buttons 1 ... count are shown, enabled and checked from the mix mask; the rest unchecked and hidden.
std::array<InputButton, kMaxInputsPerSource> InputButtons(const SceneProfile& p, int o);

struct SourceSwitch {
  bool valid = false;  // s names a source
  bool sent = false;   // Source_Switch_Ctrl went out and the poll was armed
  uint8_t code = 0;
};
// SetInputSource: s becomes the current source. When connected, Source_Switch_Ctrl(0x51 + s) and
// the main-volume poll is armed; while disconnected only the model changes.
SourceSwitch SetInputSource(EqualizerManager& m, DeviceLink& link, MainVolumePoll& poll, int s, bool connected);

// USB option from the preferences or the power-pin report: stores it, sends Set_Usb_Power_Pin and,
// when the current source is the USB source the option does not offer, switches to the other one
// through SetInputSource. Returns the new source when switched.
std::optional<int> SelectUsbOption(EqualizerManager& m, DeviceLink& link, MainVolumePoll& poll, bool set,
                                   bool connected);

struct InputRouting {
  bool valid = false;      // k is an input of the current source and o an output
  bool levelSent = false;  // the input had no level and got kRoutedInputLevel
};
// SetInputIn: input k (1-8) of the current source feeds output o or not; Mix_Ch_Ctrl with the new
// mask, and for a newly routed input without a level also Input_Mix_Trim_Ctrl with 100.
InputRouting SetInputIn(EqualizerManager& m, DeviceLink& link, int k, int o, bool on);

// The mix masks and input-mix levels of every source, from one output to another (model only).
bool CopyMixConfig(SceneProfile& p, int from, int to);
// Every mix mask and input-mix level of output o set to 0 (model only).
bool ClearMixConfig(SceneProfile& p, int o);
// Output o's mix masks (Mix_Ch_Ctrl per source) and its input-mix levels (Input_Mix_Trim_Ctrl for
// each source and each of the ten input rows).
void SendOutputMix(EqualizerManager& m, DeviceLink& link, int o);

}  // namespace rm
