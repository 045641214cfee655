#pragma once
// The model side of the update callbacks: one posted update record (or value) written into the
// model. Scene 0 goes to the live profile, scenes 1-10 to their slot only; what changed comes back
// as effects, so the caller knows which controls to refresh and what to do besides (stop a timer,
// send a value back, disconnect, show a message). No widgets here; UI thread only.
#include <array>
#include <cstdint>
#include <span>

#include "base/poster.h"
#include "model/equalizer_manager.h"

namespace rm {

// Values the device reports that neither a profile nor DeviceState holds.
struct DeviceReports {
  int32_t dspEffectOn = 0;        // "DSP ON"/"DSP OFF" option: checked when not 0
  uint32_t validSceneMask = 0;    // bit n-1 = scene slot n holds a scene
  bool mcuNormalMode = false;     // last handshake found the MCU running its application
  std::array<int32_t, 11> ktv{};  // karaoke values by kind 1-10 (index 0 unused)
  bool operator==(const DeviceReports&) const = default;
};

// What applying one record changed or asks for. Several may be set at once.
enum Effect : uint32_t {
  kNoEffect = 0,
  kSceneSlotChanged = 1u << 0,  // a scene slot took the value; the window does not move
  kSourceChanged = 1u << 1,
  kMainVolumeChanged = 1u << 2,  // also: stop GET_MAIN_VOLUME_TIMER (4114)
  kMainMuteChanged = 1u << 3,
  kFilterChanged = 1u << 4,       // output
  kEqBandChanged = 1u << 5,       // output, band
  kDelayChanged = 1u << 6,        // output
  kTrimChanged = 1u << 7,         // output; the gain is to be sent back with Trim_Ctrl
  kOutputMuteChanged = 1u << 8,   // output; through the mute click routine
  kOutputPhaseChanged = 1u << 9,  // output; through the phase click routine
  kOutputSoloChanged = 1u << 10,  // output; through the solo click routine
  kMixChanged = 1u << 11,         // source, output
  kRolesChanged = 1u << 12,       // output; relabel all outputs, reset speaker icons
  kLinkChanged = 1u << 13,        // link/lock buttons, partner table, output buttons
  kLockChanged = 1u << 14,
  kLinkDroppedByUnlock = 1u << 15,  // send CH_Link_Ctrl with link 0 and no pairs
  kEqBypassChanged = 1u << 16,      // output
  kStoredOnly = 1u << 17,           // compressor, input mix, cross-source mix, threshold, clip flags: no control here
  kEffectSwitchChanged = 1u << 18,
  kAmpOnChanged = 1u << 19,
  kRemoteOutChanged = 1u << 20,
  kImpedanceChanged = 1u << 21,
  kNoiseGateChanged = 1u << 22,
  kBridgeChanged = 1u << 23,    // through the bridge routine, without sending
  kDspStatusReport = 1u << 24,  // disconnect
  kShowDspOff = 1u << 25,       // "${dsp_is_off}"
  kHandshake = 1u << 26,
  kWrongModel = 1u << 27,  // "${device_not_match}" and the model number (value)
  kFlashVersionChanged = 1u << 28,
  kAccChanged = 1u << 29,
  kUsbOptionChanged = 1u << 30,
  kScenesChanged = 1u << 31,  // scene names or the valid-scene mask
};

struct ApplyResult {
  uint32_t effects = kNoEffect;
  int scene = 0;
  int output = -1;
  int band = -1;
  int source = -1;
  int64_t value = 0;
  bool has(Effect e) const { return (effects & e) != 0; }
};

// WM_READ_DSP_VALUE: kind = the message's wparam (DSP subcommand), a record or a value. The reply
// table (link/reply_table.h) says what the model does with the kind: applied, logged only or ignored.
ApplyResult ReadDspValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg);
// WM_READ_MCU_VALUE: kind = the MCU subcommand, keyed on the reply table as the DSP kinds.
ApplyResult ReadMcuValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg);
// WM_READ_SCENE_VALUE sent to the main window: scene names (kind 11) and the valid-scene mask (15).
ApplyResult ReadSenceValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg);
// WM_READ_KTV_VALUE: the karaoke value of kind 1-10.
ApplyResult ReadKtvValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg);

// The applier of one reply kind the reply table marks applied, keyed by the reply's packet class
// and the kind its message carries. A test holds the two tables to each other: every applied kind
// has one applier, every applier a kind marked applied.
using ReplyApplyFn = void (*)(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg, ApplyResult& out);
struct ReplyApplier {
  uint8_t cls;
  uint8_t kind;
  ReplyApplyFn apply;
};
std::span<const ReplyApplier> reply_appliers();

}  // namespace rm
