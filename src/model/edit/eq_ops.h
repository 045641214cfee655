#pragma once
// Edits of an output's equaliser bands: a band row's typed values and slider, its enable box and
// up/down buttons, the band type, the reset of all bands and the drags on the curve control.
// Band data spreads only between outputs of one class: output c first, then the other members of
// its synchronize group that share c's class, then its partner. A disabled band, or any band while
// the output's EQ is bypassed, is shown (and on the curve drawn) with gain 0; its stored gain is
// kept. No widgets here; UI thread only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/edit/edit_sends.h"
#include "model/profile/eq_band.h"
#include "model/edit/output_ops.h"

namespace rm {

class Clock;
class DeviceLink;
class EqualizerManager;
class SceneProfile;

// The gain slider of a band row works in tenths of a dB.
inline constexpr int kBandSliderMin = -180;
inline constexpr int kBandSliderMax = 120;
inline constexpr int kMaxBandType = 6;

struct BandValues {
  int freq = 1000;
  float q = 1.0f;
  float gain = 0.0f;
};

// A band row as typed: values within their ranges and the texts the row shows afterwards.
struct BandRowEntry {
  BandValues values;
  std::string freqText;  // "%d"; a frequency outside 20 ... 20 000 Hz or malformed: the stored one
  std::string qText;     // "%.2f" of Q limited to 0.5 ... 9.0; malformed: the stored Q
  std::string gainText;  // "%.1f" of the gain the slider holds (-18 ... +12 dB); malformed: the stored gain
  int slider = 0;
};
BandRowEntry ParseBandRow(const EqBand& shown, std::string_view freq, std::string_view q, std::string_view gain);

// Band b of output c as the row and the curve show it: gain 0 when disabled or bypassed.
EqBand ShownBand(const SceneProfile& p, int c, int b);

struct BandEdit {
  ChangedOutputs changed;  // outputs whose bands changed, c first
  bool bypass = false;     // c's EQ bypass afterwards ("${restore_eq}" when set)
  bool bypassChanged = false;
  bool sent = false;  // c's band went to the device now (a curve drag may defer it)
};

// Stores frequency, Q and gain in band b of output c with enable 1: a bypassed output is first
// flattened (with its bypassed same-class group members and partner), the band is copied to the
// same-class group members and the partner, each is sent, and c's bypass follows its gains.
// Nothing for b outside c's bands.
BandEdit SetBand(EqualizerManager& m, DeviceLink& link, int c, int b, BandValues values);

enum class BandStep { kGain, kQ, kFreq };
// One step of a row's up/down button from the shown band: gain by 0.1 dB, Q by 0.05 (nothing
// within 0.025 of its limit), frequency by one logarithmic step (nothing at its limit); then SetBand.
BandEdit StepBand(EqualizerManager& m, DeviceLink& link, int c, int b, BandStep step, bool up);

struct BandEnableEdit {
  ChangedOutputs changed;
  bool enabled = false;  // the row's box afterwards
  int slider = 0;
};
// The enable box: an enabled band showing a gain becomes disabled (shown 0, stored gain kept); a
// disabled band with a stored gain becomes enabled again. Otherwise nothing changes.
BandEnableEdit ToggleBandEnable(EqualizerManager& m, DeviceLink& link, int c, int b);

// Band type (0 ... 6) of band b, spread and sent; nothing when unchanged or out of range.
ChangedOutputs SetBandType(EqualizerManager& m, DeviceLink& link, int c, int b, int type);

// Resets every band of c, of its same-class group members (each band sent) and of its partner,
// clears their EQ bypass (sent where it was set) and sends PEQ_Reset_Ctrl for c and its partner.
ChangedOutputs ResetOutputEq(EqualizerManager& m, DeviceLink& link, int c);

// What the bypass button asks before it acts: with a band slider off 0, whether to bypass every
// band; else, with a stored gain, whether to restore them; with everything flat, nothing (and the
// EQ stays active).
enum class BypassQuestion { kNone, kBypassAll, kRestoreAll };
BypassQuestion BypassButtonQuestion(const SceneProfile& p, int c);
// EQ bypass of output c, then of the other members of its synchronize group and of its partner,
// each sent with PEQ_Bypass_Ctrl. Returns the outputs set.
ChangedOutputs SetOutputEqBypass(EqualizerManager& m, DeviceLink& link, int c, bool on);

// Bands from a file (REW text): band j of c takes bands[j], or its reset values when there is
// none; the same-class group members and the partner take the same bands. Every band of each is
// sent and their EQ bypass is cleared, so that the imported bands are heard.
ChangedOutputs ReplaceBands(EqualizerManager& m, DeviceLink& link, int c, std::span<const std::optional<EqBand>> bands);

// One send per 500 ms for the curve's drags, shared by band points and corner handles. A drag
// event it holds back leaves a change pending, which the final event sends.
class CurveSendThrottle {
 public:
  static constexpr int64_t kIntervalMs = 500;
  explicit CurveSendThrottle(const Clock& clock) : clock_(clock) {}
  // True: send now (the time is taken). A final event always sends.
  bool Admit(bool final);
  // A held-back event; with bypassChanged, the bypass of the output changed as well.
  void MarkPending(bool bypassChanged) {
    pending_ = true;
    bypassPending_ = bypassPending_ || bypassChanged;
  }
  bool pending() const { return pending_; }
  // Whether a bypass change waits to be sent, cleared by the call.
  bool TakeBypassPending() { return std::exchange(bypassPending_, false); }

 private:
  const Clock& clock_;
  std::optional<int64_t> lastMs_;
  bool pending_ = false;
  bool bypassPending_ = false;
};

// The curve control's values of the current band.
struct CurveBandDrag {
  int freq = 1000;
  float q = 1.0f;
  float gain = 0.0f;
  int type = 0;
};
// A band drag on the curve. Values equal to the shown band (a hover, a click that selects) change
// and send nothing, even for a disabled band; a final event still sends what an earlier event
// held back. Same-class group members are sent on every event; c's band, the partner's band and
// the bypass changes when the throttle lets them through.
BandEdit DragBand(EqualizerManager& m, DeviceLink& link, CurveSendThrottle& throttle, int c, int b,
                  const CurveBandDrag& drag, bool final);

struct CornerDrag {
  ChangedOutputs changed;
  int fs = 0;
  bool sent = false;
};
// A corner handle drag: c's corner moves on every event; the members and the partner follow, and
// all of them are sent, when the throttle lets it through.
CornerDrag DragCorner(EqualizerManager& m, DeviceLink& link, CurveSendThrottle& throttle, int c, CrossoverSide side,
                      int hz, bool final);

}  // namespace rm
