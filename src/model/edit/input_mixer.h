#pragma once
// The input mixer of the current source: a level per input and output (0 = the input does not
// feed the output), a phase per input, and two cross-source inputs that take one channel of
// another source with a gain. Rows 0 ... N-1 of the window are the source's own inputs; rows 8 and 9
// are the cross-source inputs N and N + 1. Every edit changes the live profile and is sent at once
// on the queued path with scene 0. No widgets here; UI thread only.
#include <optional>
#include <vector>

#include "model/profile/mixer_settings.h"

namespace rm {

class DeviceLink;
class EqualizerManager;
class SceneProfile;

inline constexpr int kMixerRows = 10;
inline constexpr int kCrossRowFirst = 8;
inline constexpr int kCrossRows = 2;
// Level of a newly enabled cell whose level is 0.
inline constexpr int kMixLevelNew = 100;
inline constexpr int kCrossGainMin = -32;
inline constexpr int kCrossGainMax = 6;
// The cross-source gain is sent as gain + 32 (0 ... 38).
inline constexpr int kCrossGainOffset = 32;

// Own inputs of a source in the mixer (at most eight).
int MixerInputCount(int source);
// The input index of window row r for a source with `inputs` own inputs: r for r < inputs, inputs +
// r - 8 for the cross-source rows 8 and 9; none for a row that does not exist.
std::optional<int> MixerInputOfRow(int row, int inputs);
// The rows that exist, top to bottom: 0 ... inputs - 1, then 8 and 9.
std::vector<int> MixerRows(int inputs);

// The level of a cell as the window shows it: 0 when the input does not feed the output, else its
// stored level (a stored 0 counts as 100).
int MixCellLevel(const SceneProfile& p, int source, int input, int output);

// Sets the level of (input, output): Input_Mix_Trim_Ctrl when it differs from the shown one, the
// level stored, the input's mask bit set for a level above 0 (Mix_Ch_Ctrl when the mask changed);
// a bridged output's pair mate takes the same. Returns the outputs changed (output first).
std::vector<int> SetMixCellLevel(EqualizerManager& m, DeviceLink& link, int source, int input, int output, int level);
// The level the enable box of a cell asks for: on, the stored level (100 when 0); off, 0.
int EnableBoxLevel(const SceneProfile& p, int source, int input, int output, bool on);
// The phase of an input: stored and sent with Input_Phase_Ctrl.
bool SetMixInputPhase(EqualizerManager& m, DeviceLink& link, int source, int input, bool inverted);

struct MixCell {
  int input = 0;
  int output = 0;
  bool operator==(const MixCell&) const = default;
};
// Clears every mask and level of the source: 0 sent for every cell that was on, the masks of all
// outputs sent cleared. Returns the cells that were on.
std::vector<MixCell> ResetMixer(EqualizerManager& m, DeviceLink& link, int source);

// A cross-source choice: vice source 0 ... 8 with one of its channels, or 9 = none.
struct CrossChoice {
  int source = kNoViceSource;
  int channel = 0;
  bool operator==(const CrossChoice&) const = default;
};
// Tag "%02d%02d" of a choice read as a number, and back (source limited to 9).
int CrossChoiceTag(CrossChoice c);
CrossChoice CrossChoiceOfTag(int tag);
// The choices the window offers: every channel of every source with inputs, then none.
std::vector<CrossChoice> CrossChoices();
CrossChoice CrossChoiceOf(const SceneProfile& p, int source, int k);
int CrossGainOf(const SceneProfile& p, int source, int k);

// Cross-source row k (0/1) of the source takes `choice`: stored under its input N + k and sent
// with Cross_Source_Mix_Ctrl_CS47048. Returns what the other row k' must take to follow (the same
// source with the partner channel), or none when it keeps its own.
std::optional<CrossChoice> SetCrossSource(EqualizerManager& m, DeviceLink& link, int source, int k, CrossChoice choice);
// The gain of row k, limited to -32 ... 6 dB, stored and sent with Cross_Source_Mix_Ctrl for input
// N + k with the row's choice. Returns the gain kept.
int SetCrossGain(EqualizerManager& m, DeviceLink& link, int source, int k, int gain);

}  // namespace rm
