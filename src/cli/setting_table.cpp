/*
 * Defines the table of settings a client command can name, read or change, and the functions that
 * work through it. FindSetting turns a dotted name such as "output.3.band.7.gain" into a table row
 * plus an address: it replaces the number after output, band or input with N, B or K and matches
 * the resulting pattern. ParseSettingValue checks value text against the row's kind and limits,
 * CheckAgainstLive refuses values that the live state rules out, and ApplySetting calls the
 * matching edit operation. ProfileSettings, SettingValue and RoundingOf read values back through
 * ShowValue.
 */
#include "cli/setting_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "model/edit/crossover_ops.h"
#include "model/edit/delay_ops.h"
#include "model/edit/eq_ops.h"
#include "model/edit/output_ops.h"
#include "model/edit/role_ops.h"
#include "model/edit/source_ops.h"
#include "model/edit/system_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "model/units/delay_units.h"
#include "model/units/device_grid.h"
#include "model/units/device_grid.h"

namespace rm::cli {
namespace {

// Role item names carry one of these prefixes; RoleChoices strips whichever one matches, leaving
// the short word used on the command line.
constexpr std::string_view kRolePrefixes[] = {"output_menu_", "output_item_"};
// The ACC slider's range in the window's layout.
constexpr AccRange kAccRange{0, 30};

// Returns one entry per role code from 0 to kLastNamedRole, indexed by code. A role the menu does
// not offer gets an empty name. Choice then shows that code as its number, and ParseSettingValue
// accepts it neither as a name nor as a number.
std::vector<std::string> RoleChoices() {
  std::vector<std::string> names;
  for (int r = 0; r <= kLastNamedRole; ++r) {
    std::string name(RoleName(r).value_or(""));
    if (!RoleMenuOffers(name)) name.clear();
    for (std::string_view prefix : kRolePrefixes) {
      if (name.starts_with(prefix)) name.erase(0, prefix.size());
    }
    names.push_back(name);
  }
  return names;
}

// Returns one entry per source code, indexed by code, with the seven-character "source_" prefix
// removed, so an item named source_X is offered as X.
std::vector<std::string> SourceChoices() {
  std::vector<std::string> names;
  for (int s = 0; s < kSourceCount; ++s) {
    std::string item(SourceInfoOf(s)->item);
    if (item.starts_with("source_")) item.erase(0, 7);
    names.push_back(item);
  }
  return names;
}

// Each row gives, in order: the id, the dotted pattern, the unit, the help range text, the
// operation named in help, the scope, the value kind, min, max, decimals and the choice names
// indexed by code. ParseSettingValue enforces only min, max, decimals and choices; the range text
// is only displayed.
std::vector<SettingRow> BuildTable() {
  using K = ValueKind;
  using S = SettingScope;
  using I = SettingId;
  // A row with decimals of 0 refuses fractions, so delay.cm 12.5 is refused. Output gain, with
  // decimals of 1, accepts -3.5 and leaves it to RoundingOf to report what the model keeps.
  return {
      {I::kOutputGain,
       "output.N.gain",
       "dB",
       "-60.0 .. 0.0 (kept in whole dB)",
       "SetOutputVolume",
       S::kOutput,
       K::kNumber,
       -60,
       0,
       1,
       {}},
      {I::kOutputMute, "output.N.mute", "", "on | off", "SetOutputMute", S::kOutput, K::kSwitch, 0, 1, 0, {}},
      {I::kOutputPhase,
       "output.N.phase",
       "",
       "normal | reverse",
       "SetOutputPhase",
       S::kOutput,
       K::kChoice,
       0,
       1,
       0,
       {"normal", "reverse"}},
      {I::kOutputSolo, "output.N.solo", "", "on | off", "SetOutputSolo", S::kOutput, K::kSwitch, 0, 1, 0, {}},
      {I::kDelayMs,
       "output.N.delay.ms",
       "ms",
       "0.000 .. 15.000",
       "ChangeOutputDelay",
       S::kOutput,
       K::kNumber,
       0,
       kMaxDelayMs,
       3,
       {}},
      {I::kDelayCm,
       "output.N.delay.cm",
       "cm",
       "0 .. 519",
       "ChangeOutputDelay (unit cm)",
       S::kOutput,
       K::kNumber,
       0,
       kMaxDelayCm,
       0,
       {}},
      {I::kDelayIn,
       "output.N.delay.in",
       "in",
       "0 .. 204",
       "ChangeOutputDelay (unit in)",
       S::kOutput,
       K::kNumber,
       0,
       kMaxDelayIn,
       0,
       {}},
      {I::kOutputRole, "output.N.role", "", "a role name or its code 0 .. 24 (not 21)", "SetOutputValue", S::kOutput,
       K::kChoice, 0, kLastNamedRole, 0, RoleChoices()},
      {I::kHighPassFreq,
       "output.N.hp.freq",
       "Hz",
       "20 .. 20000",
       "SetCrossoverFrequency",
       S::kOutput,
       K::kNumber,
       kFilterMinFreq,
       kFilterMaxFreq,
       0,
       {}},
      {I::kHighPassType,
       "output.N.hp.type",
       "code",
       "0 .. 3",
       "SetCrossoverType",
       S::kOutput,
       K::kNumber,
       0,
       kMaxFilterType,
       0,
       {}},
      {I::kHighPassSlope,
       "output.N.hp.slope",
       "x 6 dB/oct",
       "0 (off) .. 8",
       "SetCrossoverSlope",
       S::kOutput,
       K::kNumber,
       0,
       kMaxFilterSlope,
       0,
       {}},
      {I::kLowPassFreq,
       "output.N.lp.freq",
       "Hz",
       "20 .. 20000",
       "SetCrossoverFrequency",
       S::kOutput,
       K::kNumber,
       kFilterMinFreq,
       kFilterMaxFreq,
       0,
       {}},
      {I::kLowPassType,
       "output.N.lp.type",
       "code",
       "0 .. 3",
       "SetCrossoverType",
       S::kOutput,
       K::kNumber,
       0,
       kMaxFilterType,
       0,
       {}},
      {I::kLowPassSlope,
       "output.N.lp.slope",
       "x 6 dB/oct",
       "0 (off) .. 8",
       "SetCrossoverSlope",
       S::kOutput,
       K::kNumber,
       0,
       kMaxFilterSlope,
       0,
       {}},
      {I::kBandFreq,
       "output.N.band.B.freq",
       "Hz",
       "20 .. 20000",
       "SetBand",
       S::kBand,
       K::kNumber,
       kBandMinFreq,
       kBandMaxFreq,
       0,
       {}},
      {I::kBandQ,
       "output.N.band.B.q",
       "",
       "0.50 .. 9.00 (kept in tenths)",
       "SetBand",
       S::kBand,
       K::kNumber,
       kBandMinQ,
       kBandMaxQ,
       2,
       {}},
      {I::kBandGain,
       "output.N.band.B.gain",
       "dB",
       "-18.0 .. 12.0",
       "SetBand",
       S::kBand,
       K::kNumber,
       kBandMinGainDb,
       kBandMaxGainDb,
       1,
       {}},
      {I::kBandType,
       "output.N.band.B.type",
       "code",
       "0 .. 6",
       "SetBandType",
       S::kBand,
       K::kNumber,
       0,
       kMaxBandType,
       0,
       {}},
      {I::kBandEnable, "output.N.band.B.enable", "", "on | off", "ToggleBandEnable", S::kBand, K::kSwitch, 0, 1, 0, {}},
      {I::kOutputBypass, "output.N.bypass", "", "on | off", "SetOutputEqBypass", S::kOutput, K::kSwitch, 0, 1, 0, {}},
      {I::kOutputInput,
       "output.N.input.K",
       "",
       "on | off (K: an input of the current source)",
       "SetInputIn",
       S::kInput,
       K::kSwitch,
       0,
       1,
       0,
       {}},
      {I::kSource, "source", "", "opt | coax | bt | aux | low | hi | dmp | udp | scp (or 0 .. 8)", "SetInputSource",
       S::kProfile, K::kChoice, 0, kSourceCount - 1, 0, SourceChoices()},
      {I::kMainVolume,
       "main.volume",
       "step",
       "0 .. 40",
       "SetMainVolume",
       S::kProfile,
       K::kNumber,
       kMainVolumeMin,
       kMainVolumeMax,
       0,
       {}},
      {I::kMainMute, "main.mute", "", "on | off", "SetMainMute", S::kProfile, K::kSwitch, 0, 1, 0, {}},
      {I::kAcc, "acc", "step", "0 .. 30", "SetAcc", S::kProfile, K::kNumber, kAccRange.min, kAccRange.max, 0, {}},
      {I::kAmp, "amp", "", "on | off", "SetAmpOnOff", S::kDevice, K::kSwitch, 0, 1, 0, {}},
      {I::kRemote1, "remote.1", "", "on | off", "SetRemoteOutput", S::kDevice, K::kSwitch, 0, 1, 0, {}},
      {I::kRemote2, "remote.2", "", "on | off", "SetRemoteOutput", S::kDevice, K::kSwitch, 0, 1, 0, {}},
      {I::kImpedance,
       "impedance",
       "ohm",
       "4ohm | 2ohm",
       "SetSpeakerImpedance",
       S::kDevice,
       K::kChoice,
       0,
       1,
       0,
       {"4ohm", "2ohm"}},
      {I::kNoiseGate, "noise_gate", "", "on | off", "SetNoiseGate", S::kDevice, K::kSwitch, 0, 1, 0, {}},
  };
}

// Prints with a fixed number of decimals and drops the sign of a rounded zero: -0.04 at one
// decimal prints "-0.0" and is returned as "0.0".
std::string Number(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  // "-0.0" and "0.0" are one value.
  if (std::string_view(text).find_first_not_of("-0.") == std::string_view::npos && text[0] == '-') {
    return std::string(text + 1);
  }
  return text;
}

std::string Switch(bool on) { return on ? "on" : "off"; }

// Returns the name for an in-range code that has a non-empty name, and otherwise the code in
// digits, so a role code without a name shows as its number.
std::string Choice(const SettingRow& row, int code) {
  if (code >= 0 && static_cast<size_t>(code) < row.choices.size() && !row.choices[static_cast<size_t>(code)].empty()) {
    return row.choices[static_cast<size_t>(code)];
  }
  return std::to_string(code);
}

// Four spellings are accepted each way, matched case-sensitively. Any other text leaves v
// untouched and returns false.
bool ParseSwitch(std::string_view t, double& v) {
  if (t == "on" || t == "1" || t == "true" || t == "yes") v = 1;
  else if (t == "off" || t == "0" || t == "false" || t == "no") v = 0;
  else return false;
  return true;
}

// The 32-character cap bounds the copy. strtod must consume the whole text, so "1.5dB" fails, and
// isfinite refuses "inf" and "nan". Leading spaces are skipped by strtod and so are accepted.
bool ParseNumber(std::string_view t, double& v) {
  if (t.empty() || t.size() > 32) return false;
  const std::string s(t);
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v);
}

// Linear search for an exact pattern match over the static table; returns null when no row
// matches.
const SettingRow* RowOf(std::string_view pattern) {
  for (const SettingRow& row : SettingTable()) {
    if (row.pattern == pattern) return &row;
  }
  return nullptr;
}

// Reads one row's value from the profile, or from the device state for amplifier rows. When d is
// null, amplifier rows give an empty string. The channel and band are looked up only when the
// address carries an index, with -1 meaning none.
std::string ShowValue(const SettingRow& row, const SceneProfile& p, const DeviceState* d, const SettingAddress& a) {
  using I = SettingId;
  const ChannelSettings* ch = a.output >= 0 ? p.outputs.at(a.output) : nullptr;
  const EqBand* band = a.band >= 0 ? p.Band(a.output, a.band) : nullptr;
  switch (row.id) {
    case I::kOutputGain: return Number(ch->gain, 1);
    case I::kOutputMute: return Switch(ch->mute != 0);
    case I::kOutputPhase: return Choice(row, ch->phase);
    case I::kOutputSolo: return Switch(ch->solo != 0);
    // The three delay rows show the same stored delay, converted to each unit.
    case I::kDelayMs: return FormatSpeakerDelay(ch->delay, DelayUnit::kMilliseconds);
    case I::kDelayCm: return FormatSpeakerDelay(ch->delay, DelayUnit::kCentimetres);
    case I::kDelayIn: return FormatSpeakerDelay(ch->delay, DelayUnit::kInches);
    // An output with no role entry reads as code 0.
    case I::kOutputRole: return Choice(row, p.outputRole.value_or(a.output, 0));
    case I::kHighPassFreq: return std::to_string(ch->crossover.hp.fs);
    case I::kHighPassType: return std::to_string(ch->crossover.hp.type);
    case I::kHighPassSlope: return std::to_string(ch->crossover.hp.slope);
    case I::kLowPassFreq: return std::to_string(ch->crossover.lp.fs);
    case I::kLowPassType: return std::to_string(ch->crossover.lp.type);
    case I::kLowPassSlope: return std::to_string(ch->crossover.lp.slope);
    case I::kBandFreq: return std::to_string(band->freq);
    case I::kBandQ: return Number(band->eqFactor, 2);
    case I::kBandGain: return Number(band->eqGain, 1);
    case I::kBandType: return std::to_string(band->type);
    case I::kBandEnable: return Switch(band->enable != 0);
    case I::kOutputBypass: return Switch(ch->bypass != 0);
    case I::kOutputInput: {
      // Input switches are bits of the mix mask for the current source and this output: input K is
      // bit K-1, so input 3 is on when mask & 4 is set.
      const uint32_t mask = p.mixMask.value_or(p.currentSource, a.output, 0);
      return Switch((mask >> (a.input - 1) & 1u) != 0);
    }
    case I::kSource: return Choice(row, p.currentSource);
    case I::kMainVolume: return std::to_string(p.mainVolume);
    case I::kMainMute: return Switch(p.mainMute != 0);
    case I::kAcc: return std::to_string(p.acc);
    case I::kAmp: return d ? Switch(d->ampOn) : "";
    case I::kRemote1: return d ? Switch(d->remoteOut1) : "";
    case I::kRemote2: return d ? Switch(d->remoteOut2) : "";
    case I::kImpedance: return d ? Choice(row, d->speakerImpedance) : "";
    case I::kNoiseGate: return d ? Switch(d->noiseGate) : "";
  }
  return {};
}

// Fills in the placeholders: N and B hold zero-based indices and are shown one-based, while K is
// already one-based. For example, output 2, band 0 turns "output.N.band.B.gain" into
// "output.3.band.1.gain".
std::string Expand(std::string_view pattern, const SettingAddress& a) {
  std::string out;
  for (char c : pattern) {
    if (c == 'N') out += std::to_string(a.output + 1);
    else if (c == 'B') out += std::to_string(a.band + 1);
    else if (c == 'K') out += std::to_string(a.input);
    else out.push_back(c);
  }
  return out;
}

}  // namespace

// Built once on first use and kept for the whole run, so the row pointers handed out by RowOf and
// FindSetting stay valid.
const std::vector<SettingRow>& SettingTable() {
  static const std::vector<SettingRow> table = BuildTable();
  return table;
}

std::optional<SettingName> FindSetting(std::string_view name) {
  // Over-long names are refused before any splitting or parsing.
  if (name.size() > 64) return std::nullopt;
  std::string pattern;
  SettingAddress at;
  std::string_view previous;
  size_t start = 0;
  // Splits the name at dots. A number after output, band or input becomes that word's placeholder
  // and sets the address; every other word is copied as it is. For example, "output.3.band.7.gain"
  // gives the pattern "output.N.band.B.gain" with output 2 and band 6.
  while (start <= name.size()) {
    const size_t dot = name.find('.', start);
    const std::string_view word =
        name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Only one or two digits count as an index, so stoi cannot overflow. A longer number stays
    // literal text and then matches no row.
    const bool digits =
        !word.empty() && word.size() <= 2 && word.find_first_not_of("0123456789") == std::string_view::npos;
    if (!pattern.empty()) pattern.push_back('.');
    if (digits && (previous == "output" || previous == "band" || previous == "input")) {
      const int n = std::stoi(std::string(word));
      if (previous == "output") {
        at.output = n - 1;
        pattern.push_back('N');
      } else if (previous == "band") {
        // "band.0" gives -1, which the band range check below refuses.
        at.band = n - 1;
        pattern.push_back('B');
      } else {
        // Inputs stay one-based, as Expand, ShowValue and the range check below expect.
        at.input = n;
        pattern.push_back('K');
      }
    } else {
      pattern.append(word);
    }
    previous = word;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  const SettingRow* row = RowOf(pattern);
  if (!row) return std::nullopt;
  // Only output, band and input rows need a valid output. Names of profile or amplifier settings
  // carry no numbers, so their address is not checked.
  if (row->scope == SettingScope::kOutput || row->scope == SettingScope::kBand || row->scope == SettingScope::kInput) {
    if (!IsValidOutput(at.output)) return std::nullopt;
  }
  // The band limit depends on the output's class; the help text gives 21 bands on outputs 1-4 and
  // 11 on outputs 5-10.
  if (row->scope == SettingScope::kBand && (at.band < 0 || at.band >= ClassBandCount(at.output))) return std::nullopt;
  if (row->scope == SettingScope::kInput && (at.input < 1 || at.input > kMaxInputsPerSource)) return std::nullopt;
  return SettingName{row, at, std::string(name)};
}

// Returns 0 or 1 for a switch, the code for a choice and the number itself for a number. On
// failure it writes a message to error when one is given.
std::optional<double> ParseSettingValue(const SettingRow& row, std::string_view text, std::string* error) {
  double v = 0;
  switch (row.kind) {
    case ValueKind::kSwitch:
      if (ParseSwitch(text, v)) return v;
      break;
    case ValueKind::kChoice:
      // A choice is first matched by exact, non-empty name. Failing that, a whole number within
      // min..max is accepted if that code has a name or the row has no names at all.
      for (size_t i = 0; i < row.choices.size(); ++i) {
        if (!row.choices[i].empty() && row.choices[i] == text) return static_cast<double>(i);
      }
      if (ParseNumber(text, v) && v == std::floor(v) && v >= row.min && v <= row.max &&
          (row.choices.empty() || !row.choices[static_cast<size_t>(v)].empty())) {
        return v;
      }
      break;
    case ValueKind::kNumber:
      // Rows with decimals of 0 accept whole numbers only. Other number rows accept any finite
      // value in range, and the finer digits are left for RoundingOf to report.
      if (ParseNumber(text, v) && v >= row.min && v <= row.max && (row.decimals > 0 || v == std::floor(v))) return v;
      break;
  }
  if (error) {
    std::ostringstream text_out;
    // The message repeats the row's help range and unit, for example "99" is not a value of
    // main.volume (0 .. 40 step).
    text_out << '"' << text << "\" is not a value of " << row.pattern << " (" << row.range;
    if (!row.unit.empty()) text_out << ' ' << row.unit;
    text_out << ')';
    *error = text_out.str();
  }
  return std::nullopt;
}

// Makes the checks that need the live state rather than the table: an input beyond those of the
// current source, and a USB source the amplifier does not offer. An empty result means the change
// may go ahead.
std::string CheckAgainstLive(const EqualizerManager& m, const SettingChange& change) {
  const SceneProfile& p = m.LiveProfile();
  switch (change.name.row->id) {
    case SettingId::kOutputInput:
      if (!IsInputButtonEnabled(p.currentSource, change.name.at.input)) {
        return change.name.text + ": the current source has " + std::to_string(InputCount(p.currentSource)) + " inputs";
      }
      break;
    case SettingId::kSource: {
      const int s = static_cast<int>(change.value);
      // Of the two USB sources, only the one that UsbSourceFor maps the device's usbUdpOrScp to
      // may be chosen; every other source passes.
      if ((s == kSourceUsbUdp || s == kSourceUsbScp) && s != UsbSourceFor(m.Device().usbUdpOrScp)) {
        return "source: the amplifier offers the other USB source (" +
               SourceChoices()[static_cast<size_t>(UsbSourceFor(m.Device().usbUdpOrScp))] + ")";
      }
      break;
    }
    default: break;
  }
  return {};
}

// Turns one parsed change into its edit operation on the manager and link. The value has already
// passed ParseSettingValue and CheckAgainstLive.
void ApplySetting(ApplyContext& ctx, const SettingChange& change) {
  using I = SettingId;
  EqualizerManager& m = ctx.manager;
  DeviceLink& link = ctx.link;
  const int c = change.name.at.output;
  const int b = change.name.at.band;
  const double v = change.value;
  const bool on = v != 0;
  // SetBand takes frequency, Q and gain together, so the shown band's three values are read, one
  // is replaced, and the whole triple is sent.
  const auto band = [&](auto&& edit) {
    const EqBand shown = ShownBand(m.LiveProfile(), c, b);
    BandValues values{shown.freq, shown.eqFactor, shown.eqGain};
    edit(values);
    SetBand(m, link, c, b, values);
  };
  const auto delay = [&](int unitIndex, DelayUnit unit) {
    // The unit index (0 ms, 1 cm, 2 in) is stored on the manager before DelayFromTyped converts
    // the typed value from that unit.
    SetDelayUnit(m, unitIndex);
    ChangeOutputDelay(m, link, c, DelayFromTyped(v, unit));
  };
  switch (change.name.row->id) {
    case I::kOutputGain:
      // Sent at once: a script's change has no later slider event to carry a deferred value.
      SetOutputVolume(m, link, ctx.limiter, c, v, VolumeFlags{true, false, true});
      break;
    case I::kOutputMute: SetOutputMute(m, link, c, on, Spread::kLinked); break;
    case I::kOutputPhase: SetOutputPhase(m, link, c, on, Spread::kLinked); break;
    case I::kOutputSolo: SetOutputSolo(m, link, c, on, Spread::kLinked); break;
    case I::kDelayMs: delay(0, DelayUnit::kMilliseconds); break;
    case I::kDelayCm: delay(1, DelayUnit::kCentimetres); break;
    case I::kDelayIn: delay(2, DelayUnit::kInches); break;
    case I::kOutputRole: {
      const std::string key(RoleName(static_cast<int>(v)).value_or(""));
      // A negative result from SetOutputValue skips the bridge copy.
      if (SetOutputValue(m, link, c, key, false) < 0) break;
      // A bridged mate plays the same speaker: it takes the role as a bridge copy.
      if (m.LiveProfile().IsBridged(c)) SetOutputValue(m, link, BridgePartner(c), key, true);
      break;
    }
    case I::kHighPassFreq: SetCrossoverFrequency(m, link, c, CrossoverSide::kHighPass, static_cast<int>(v)); break;
    case I::kHighPassType: SetCrossoverType(m, link, c, CrossoverSide::kHighPass, static_cast<int>(v)); break;
    case I::kHighPassSlope: SetCrossoverSlope(m, link, c, CrossoverSide::kHighPass, static_cast<int>(v)); break;
    case I::kLowPassFreq: SetCrossoverFrequency(m, link, c, CrossoverSide::kLowPass, static_cast<int>(v)); break;
    case I::kLowPassType: SetCrossoverType(m, link, c, CrossoverSide::kLowPass, static_cast<int>(v)); break;
    case I::kLowPassSlope: SetCrossoverSlope(m, link, c, CrossoverSide::kLowPass, static_cast<int>(v)); break;
    case I::kBandFreq: band([&](BandValues& x) { x.freq = static_cast<int>(v); }); break;
    case I::kBandQ: band([&](BandValues& x) { x.q = static_cast<float>(v); }); break;
    // Gain is snapped to tenths before it is sent, Q is narrowed to float, and the frequency is
    // truncated to an int.
    case I::kBandGain: band([&](BandValues& x) { x.gain = SnapTenths(v); }); break;
    case I::kBandType: SetBandType(m, link, c, b, static_cast<int>(v)); break;
    case I::kBandEnable:
      // ToggleBandEnable only flips the state, so it is called only when the current state differs
      // from the wanted one; asking for the present state sends nothing.
      if ((m.LiveProfile().Band(c, b)->enable != 0) != on) ToggleBandEnable(m, link, c, b);
      break;
    case I::kOutputBypass: SetOutputEqBypass(m, link, c, on); break;
    case I::kOutputInput: SetInputIn(m, link, change.name.at.input, c, on); break;
    case I::kSource: SetInputSource(m, link, ctx.poll, static_cast<int>(v), true); break;
    case I::kMainVolume: SetMainVolume(m, link, v); break;
    case I::kMainMute: SetMainMute(m, link, on); break;
    // The window's slider range 0..30 is passed along with the step.
    case I::kAcc: SetAcc(m, link, static_cast<int>(v), kAccRange); break;
    case I::kAmp:
      // The operation takes the state the button showed and switches to its inverse.
      if (m.Device().ampOn != on) SetAmpOnOff(m, link, m.Device().ampOn);
      break;
    case I::kRemote1: SetRemoteOutput(m, link, 1, on); break;
    case I::kRemote2: SetRemoteOutput(m, link, 2, on); break;
    case I::kImpedance: SetSpeakerImpedance(m, link, static_cast<int>(v)); break;
    case I::kNoiseGate: SetNoiseGate(m, link, on); break;
  }
}

// Lists every setting with its shown value, in table order. It gives one entry per amplifier or
// profile row, one per output for output rows, one per band in use for band rows, and one per
// input of the current source for input rows. Amplifier rows are left out when d is null.
std::vector<std::pair<std::string, std::string>> ProfileSettings(const SceneProfile& p, const DeviceState* d) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const SettingRow& row : SettingTable()) {
    switch (row.scope) {
      case SettingScope::kDevice:
        if (d) out.emplace_back(std::string(row.pattern), ShowValue(row, p, d, {}));
        break;
      case SettingScope::kProfile: out.emplace_back(std::string(row.pattern), ShowValue(row, p, d, {})); break;
      case SettingScope::kOutput:
        for (int c = 0; c < kOutputCount; ++c) {
          const SettingAddress a{c, -1, 0};
          out.emplace_back(Expand(row.pattern, a), ShowValue(row, p, d, a));
        }
        break;
      case SettingScope::kBand:
        for (int c = 0; c < kOutputCount; ++c) {
          for (int b = 0; b < p.BandCount(c); ++b) {
            const SettingAddress a{c, b, 0};
            out.emplace_back(Expand(row.pattern, a), ShowValue(row, p, d, a));
          }
        }
        break;
      case SettingScope::kInput:
        for (int c = 0; c < kOutputCount; ++c) {
          for (int k = 1; k <= InputCount(p.currentSource); ++k) {
            const SettingAddress a{c, -1, k};
            out.emplace_back(Expand(row.pattern, a), ShowValue(row, p, d, a));
          }
        }
        break;
    }
  }
  return out;
}

std::string SettingValue(const SceneProfile& p, const DeviceState& d, const SettingName& name) {
  // A band beyond the bands in use of this profile's output reads as its default.
  if (name.row->scope == SettingScope::kBand && !p.Band(name.at.output, name.at.band)) return "";
  return ShowValue(*name.row, p, &d, name.at);
}

namespace {

// What each number's grid is, as the client names it when it rounds.
const char* GridName(SettingId id) {
  switch (id) {
    case SettingId::kOutputGain: return "whole dB";
    case SettingId::kDelayMs: return "whole \u00b5s";
    case SettingId::kDelayCm: return "whole cm";
    case SettingId::kDelayIn: return "whole in";
    case SettingId::kBandQ: return "tenths";
    case SettingId::kBandGain: return "tenths of a dB";
    case SettingId::kMainVolume: return "the positions the amplifier tells apart";
    default: return "as the amplifier holds it";
  }
}

}  // namespace

// Only number rows are checked. The value now shown is parsed back and compared with the requested
// one by RoundingNote. A non-empty note yields a Rounding whose text reads, for example,
// "output.1.gain 2.4 → 2.0 (whole dB)" when 2.4 is held as 2.0.
std::optional<Rounding> RoundingOf(const SceneProfile& p, const DeviceState& d, const SettingChange& change) {
  const SettingRow& row = *change.name.row;
  if (row.kind != ValueKind::kNumber) return std::nullopt;
  const std::string shown = SettingValue(p, d, change.name);
  // An empty shown value, which comes from a band the profile does not hold, gives no rounding.
  if (shown.empty()) return std::nullopt;
  const double held = std::strtod(shown.c_str(), nullptr);
  const std::string note = RoundingNote(change.value, held, row.decimals > 0 ? row.decimals : 0, GridName(row.id));
  if (note.empty()) return std::nullopt;
  char given[32];
  // %g prints the requested number compactly, such as 2.4 rather than 2.400000.
  std::snprintf(given, sizeof given, "%g", change.value);
  return Rounding{change.value, held, GridName(row.id),
                  change.name.text + " " + given + " \u2192 " + shown + " (" + GridName(row.id) + ")"};
}

// Builds the help text: a header, then one aligned line per table row, with the role codes and
// names listed under the role row. Role codes without a name are left out of that list.
std::string SettingTableText() {
  std::ostringstream s;
  s << "Settings (N = output 1-10; B = band 1-21 on outputs 1-4, 1-11 on outputs 5-10; K = input 1-8):\n\n";
  char line[256];
  // The columns have fixed widths; a field longer than its width pushes the rest of its line to
  // the right.
  std::snprintf(line, sizeof line, "%-24s %-11s %-44s %s\n", "NAME", "UNIT", "RANGE", "OPERATION");
  s << line;
  for (const SettingRow& row : SettingTable()) {
    std::snprintf(line, sizeof line, "%-24s %-11s %-44s %s\n", std::string(row.pattern).c_str(),
                  std::string(row.unit).c_str(), std::string(row.range).c_str(), std::string(row.op).c_str());
    s << line;
    if (row.id == SettingId::kOutputRole) {
      s << "    roles:";
      for (size_t r = 0; r < row.choices.size(); ++r) {
        if (!row.choices[r].empty()) s << " " << r << "=" << row.choices[r];
      }
      s << "\n";
    }
  }
  s << "\nSwitches take on/off (also 1/0, true/false, yes/no). Values outside a range are refused and\n"
       "nothing is sent. amp, remote.*, impedance and noise_gate belong to the amplifier, not to a scene.\n";
  return s.str();
}

}  // namespace rm::cli
