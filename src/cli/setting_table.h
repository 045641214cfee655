#pragma once
// The settings the command-line client reads and changes, as one table: each row names a setting
// ("output.N.band.B.gain"), its unit and range as the window allows them, and the operation the
// window runs for that control. Names are checked and values parsed against the row before anything
// is sent; a change then goes through the same operation as the window's control.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rm {
class DeviceLink;
class EqualizerManager;
class MainVolumePoll;
class SceneProfile;
class VolumeLimiter;
struct DeviceState;
}  // namespace rm

namespace rm::cli {

// Where a row's value lives: device-wide state (not in a preset file), the profile as a whole, or
// per output, per band of an output, per input of the current source of an output.
enum class SettingScope { kDevice, kProfile, kOutput, kBand, kInput };

enum class ValueKind { kNumber, kSwitch, kChoice };

enum class SettingId {
  kOutputGain,
  kOutputMute,
  kOutputPhase,
  kOutputSolo,
  kDelayMs,
  kDelayCm,
  kDelayIn,
  kOutputRole,
  kHighPassFreq,
  kHighPassType,
  kHighPassSlope,
  kLowPassFreq,
  kLowPassType,
  kLowPassSlope,
  kBandFreq,
  kBandQ,
  kBandGain,
  kBandType,
  kBandEnable,
  kOutputBypass,
  kOutputInput,
  kSource,
  kMainVolume,
  kMainMute,
  kAcc,
  kAmp,
  kRemote1,
  kRemote2,
  kImpedance,
  kNoiseGate,
};

struct SettingRow;

// One setting of one output, band or input.
struct SettingAddress {
  int output = -1;  // 0-9
  int band = -1;    // 0-20
  int input = 0;    // 1-8
};

struct SettingName {
  const SettingRow* row = nullptr;
  SettingAddress at;
  std::string text;  // as typed
};

struct SettingChange {
  SettingName name;
  double value = 0;  // numbers as typed; switches 0/1; choices their code
};

// The context a change runs in: the window's manager, link, volume limiter and main-volume poll.
struct ApplyContext {
  EqualizerManager& manager;
  DeviceLink& link;
  VolumeLimiter& limiter;
  MainVolumePoll& poll;
};

struct SettingRow {
  SettingId id;
  std::string_view pattern;  // N = output 1-10, B = band, K = input
  std::string_view unit;
  std::string_view range;  // as `help set` shows it
  std::string_view op;     // the operation the window runs
  SettingScope scope;
  ValueKind kind;
  double min = 0;
  double max = 0;
  int decimals = 0;                  // numbers: 0 = whole numbers only
  std::vector<std::string> choices;  // choices: the name of each code, "" for a code not offered
};

const std::vector<SettingRow>& SettingTable();

// "output.3.gain" -> its row and address; none for an unknown name or an index out of range.
std::optional<SettingName> FindSetting(std::string_view name);
// A typed value checked against the row; an error text when it does not fit.
std::optional<double> ParseSettingValue(const SettingRow& row, std::string_view text, std::string* error);
// Checks that need the amplifier's present state (an input of the current source, a USB source
// the amplifier offers); an empty text when the change may be made.
std::string CheckAgainstLive(const EqualizerManager& manager, const SettingChange& change);
// Makes one change through the window's operation.
void ApplySetting(ApplyContext& context, const SettingChange& change);

// Every setting of a profile by name, in table order ("output.1.gain" = "-3.0"); with device, the
// device-wide settings are included.
std::vector<std::pair<std::string, std::string>> ProfileSettings(const SceneProfile& profile,
                                                                 const DeviceState* device);
// One setting's present value.
std::string SettingValue(const SceneProfile& profile, const DeviceState& device, const SettingName& name);

// A number the amplifier could not hold as given, and what it holds instead.
struct Rounding {
  double given = 0;
  double held = 0;
  std::string grid;  // what the amplifier holds: "whole dB", "tenths", ...
  // "output.3.gain -3.5 → -3.0 (whole dB)"
  std::string text;
};
// After a change was made: the rounding of its number, none when the value is held as given (or
// the setting is no number).
std::optional<Rounding> RoundingOf(const SceneProfile& profile, const DeviceState& device, const SettingChange& change);

// The table as `help set` prints it.
std::string SettingTableText();

}  // namespace rm::cli
