/*
 * Finds which settings a burst of setter commands touched, and compares those settings between two
 * profiles. SentCommandRecorder::write sits on the transport and keeps the class and subcommand of
 * each outgoing report whose op type is OP_SET; Take hands that set over. ReadBackPlan maps the
 * recorded setters through kReadBackRows to read ops and keeps the matching steps of
 * InitialReadPlan, in that plan's order. CompareWithAmplifier renders each op's settings from both
 * profiles as named text through FieldsOf, so two values differ only if their printed forms
 * differ. KeepModelWhereEqual reuses the band rendering to decide which bands to restore.
 */
#include "model/sync/read_back.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "link/command_table.h"
#include "link/link_core.h"

namespace rm {

namespace {

// Offsets in an output report: report id, AA 55, length, class, subcommand, op type.
constexpr size_t kReportClass = 4;
constexpr size_t kReportSubcommand = 5;
constexpr size_t kReportOpType = 6;

// Which live-settings request reads back what a setter writes. A setter not listed here writes
// nothing the model compares (scene names and saves, calibration runs, karaoke).
struct ReadBackRow {
  CommandId setter;
  ReadOp request;
};
// Several setters share one request (EQ_Ctrl and PEQ_Reset_Ctrl both map to Eq). The ops are
// gathered into a std::set, so each request is planned once however many of its setters went out.
constexpr ReadBackRow kReadBackRows[] = {
    {CommandId::Main_Volume_Ctrl, ReadOp::MainVolume},
    {CommandId::Mute_Ctrl, ReadOp::Mute},
    {CommandId::Filter_Ctrl, ReadOp::Filter},
    {CommandId::EQ_Ctrl, ReadOp::Eq},
    {CommandId::PEQ_Reset_Ctrl, ReadOp::Eq},
    {CommandId::PEQ_Bypass_Ctrl, ReadOp::PeqBypass},
    {CommandId::Delay_Ctrl, ReadOp::Delay},
    {CommandId::Spk_Dist_Ctrl, ReadOp::Delay},
    {CommandId::Trim_Ctrl, ReadOp::Trim},
    {CommandId::Mute_Ch_Ctrl, ReadOp::MuteCh},
    {CommandId::Phase_Ctrl, ReadOp::Phase},
    {CommandId::Solo_Ctrl, ReadOp::ChSolo},
    {CommandId::CH_Type_Ctrl, ReadOp::ChType},
    {CommandId::CH_Link_Ctrl, ReadOp::ChLink},
    {CommandId::CH_Lock_Ctrl, ReadOp::ChLock},
    {CommandId::Output_Bridge_Ctrl, ReadOp::OutputBridge},
    {CommandId::Source_Switch_Ctrl, ReadOp::Source},
    {CommandId::Mix_Ch_Ctrl, ReadOp::MixCh},
    {CommandId::Input_Mix_Trim_Ctrl, ReadOp::InputMixTrim},
    {CommandId::Input_Mix_Trim_Ctrl2, ReadOp::InputMixTrim},
    {CommandId::Cross_Source_Mix_Ctrl, ReadOp::MixSource2},
    {CommandId::Set_Acc, ReadOp::Acc},
    {CommandId::Compressor_Ctrl2, ReadOp::Compressor},
    {CommandId::Compressor_Ch_Ctrl, ReadOp::CompressorOn},
};

// The ops CompareWithAmplifier has fields for, which are exactly those the table can ask for.
bool Compared(ReadOp op) {
  // Linear scan of the table. Ops outside it, such as SceneName or ValidScenes, are left out of
  // the comparison, and FieldsOf has no case for them either.
  return std::any_of(std::begin(kReadBackRows), std::end(kReadBackRows),
                     [op](const ReadBackRow& row) { return row.request == op; });
}

// Keeps the steps of InitialReadPlan whose op is in ops, in that plan's order, and drops any step
// equal to one already kept. An empty set gives an empty plan.
std::vector<ReadStep> PlanOf(const std::set<ReadOp>& ops) {
  std::vector<ReadStep> plan;
  for (const ReadStep& step : InitialReadPlan()) {
    // The initial read asks for the solo switches twice; once is enough here.
    if (!ops.count(step.op) || std::find(plan.begin(), plan.end(), step) != plan.end()) continue;
    plan.push_back(step);
  }
  return plan;
}

// snprintf cuts the text at 47 characters. Example: -0.04 with "%.1f dB" prints "-0.0 dB"; strtod
// reads -0.0, which equals 0.0, so "0.0 dB" is returned and matches a side that printed 0.0. A
// value such as -0.5 keeps its sign.
std::string Format(const char* pattern, double value) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, value);
  // "-0.0" and "0.0" are the same setting.
  if (std::string_view(text).starts_with("-") && std::strtod(text, nullptr) == 0.0) return text + 1;
  return text;
}
std::string Number(int64_t value) { return std::to_string(value); }
std::string OnOff(int64_t value) { return value != 0 ? "on" : "off"; }
std::string Output(int c) { return "output " + std::to_string(c + 1); }

struct Field {
  std::string name;
  std::string value;
};
using Fields = std::vector<Field>;

// The slope is kept in steps of 6 dB/oct, so slope 4 is shown as "24 dB/oct". The type is shown as
// its raw number.
void FilterFields(Fields& out, int c, const char* side, const FilterConfig& f) {
  const std::string name = Output(c) + " " + side;
  out.push_back({name + " frequency", Number(f.fs) + " Hz"});
  out.push_back({name + " slope", Number(f.slope * 6) + " dB/oct"});
  out.push_back({name + " type", Number(f.type)});
}

// The band count comes from the profile for output c. The enable flag is not a field of its own,
// so a disabled band and an enabled band at 0 dB with the same frequency, Q and type compare
// equal.
void BandFields(Fields& out, const SceneProfile& p, int c) {
  for (int j = 0; j < p.BandCount(c); ++j) {
    const EqBand& band = *p.Band(c, j);
    const std::string name = Output(c) + " band " + std::to_string(j + 1);
    out.push_back({name + " frequency", Number(band.freq) + " Hz"});
    out.push_back({name + " Q", Format("%.1f", band.eqFactor)});
    // A disabled band plays flat whatever gain the model keeps for it.
    out.push_back({name + " gain", Format("%.1f dB", band.enable != 0 ? band.eqGain : 0.0f)});
    out.push_back({name + " type", Number(band.type)});
  }
}

// One routine serves the three mixer ops, and entries missing from the model render as 0, so a
// missing entry equals an explicit zero. For input rows, k covers the source's own inputs plus two
// cross-source rows, capped at kMixInputSlots. A source with 4 inputs gives k = 0-5 when the cap
// allows, and MixSource2 lists only k = 4 and 5.
void MixFields(Fields& out, const SceneProfile& p, ReadOp op) {
  for (int s = 0; s < kSourceCount; ++s) {
    const std::string source = "source " + std::to_string(s);
    if (op == ReadOp::MixCh) {
      for (int c = 0; c < kOutputCount; ++c)
        out.push_back({source + " " + Output(c) + " inputs", Number(p.mixMask.value_or(s, c, 0u))});
      continue;
    }
    for (int k = 0; k < std::min(InputCount(s) + 2, kMixInputSlots); ++k) {
      const std::string input = source + " input " + std::to_string(k + 1);
      if (op == ReadOp::InputMixTrim) {
        for (int c = 0; c < kOutputCount; ++c) {
          out.push_back({input + " " + Output(c) + " level", Number(p.inputMix.level.at(s)->value_or(k, c, 0))});
        }
      } else if (k >= InputCount(s)) {
        const std::string cross = Number(p.inputMix.viceSource.value_or(s, k, 0)) + "/" +
                                  Number(p.inputMix.viceChannel.value_or(s, k, 0)) + "/" +
                                  Number(p.inputMix.viceGain.value_or(s, k, 0));
        out.push_back({input + " second source/channel/gain", cross});
      }
    }
  }
}

// The settings one request covers, as the amplifier holds them.
void FieldsOf(Fields& out, const SceneProfile& p, ReadOp op) {
  const auto perOutput = [&](const char* what, const std::function<std::string(const ChannelSettings&)>& show) {
    for (int c = 0; c < kOutputCount; ++c) out.push_back({Output(c) + " " + what, show((*p.outputs.at(c)))});
  };
  switch (op) {
    case ReadOp::Source: out.push_back({"source", Number(p.currentSource)}); break;
    case ReadOp::MainVolume: out.push_back({"main volume", Number(p.mainVolume)}); break;
    case ReadOp::Acc: out.push_back({"ACC", Number(p.acc)}); break;
    case ReadOp::Mute: out.push_back({"main mute", OnOff(p.mainMute)}); break;
    case ReadOp::Delay: perOutput("delay", [](const ChannelSettings& x) { return Format("%.3f ms", x.delay); }); break;
    case ReadOp::Trim: perOutput("gain", [](const ChannelSettings& x) { return Format("%.1f dB", x.gain); }); break;
    case ReadOp::MuteCh: perOutput("mute", [](const ChannelSettings& x) { return OnOff(x.mute); }); break;
    case ReadOp::Phase:
      perOutput("phase", [](const ChannelSettings& x) { return x.phase ? "reverse" : "normal"; });
      break;
    case ReadOp::ChSolo: perOutput("solo", [](const ChannelSettings& x) { return OnOff(x.solo); }); break;
    case ReadOp::PeqBypass: perOutput("EQ bypass", [](const ChannelSettings& x) { return OnOff(x.bypass); }); break;
    case ReadOp::ChType:
      for (int c = 0; c < kOutputCount; ++c) out.push_back({Output(c) + " role", Number(p.outputRole.value_or(c, 0))});
      break;
    case ReadOp::ChLink:
      out.push_back({"link", OnOff(p.linkOn)});
      for (int c = 0; c < kOutputCount; ++c) {
        // A missing entry defaults to kNoPartner. Any negative partner is shown as "none";
        // otherwise the partner's one-based output name is shown.
        const int partner = p.linkPartner.value_or(c, kNoPartner);
        out.push_back({Output(c) + " link partner", partner < 0 ? std::string("none") : Output(partner)});
      }
      break;
    case ReadOp::ChLock: out.push_back({"lock", OnOff(p.lockOn)}); break;
    case ReadOp::Filter:
      for (int c = 0; c < kOutputCount; ++c) {
        FilterFields(out, c, "high-pass", (*p.outputs.at(c)).crossover.hp);
        FilterFields(out, c, "low-pass", (*p.outputs.at(c)).crossover.lp);
      }
      break;
    case ReadOp::Eq:
      for (int c = 0; c < kOutputCount; ++c) BandFields(out, p, c);
      break;
    case ReadOp::OutputBridge:
      for (int k = 0; k < kBridgePairCount; ++k) {
        // Bridge pair k joins outputs 2k+1 and 2k+2, so k = 1 is named "outputs 3+4 bridge". A
        // missing entry renders as off.
        out.push_back({"outputs " + std::to_string(2 * k + 1) + "+" + std::to_string(2 * k + 2) + " bridge",
                       OnOff(p.bridge.value_or(k, 0u))});
      }
      break;
    case ReadOp::MixCh:
    case ReadOp::InputMixTrim:
    case ReadOp::MixSource2: MixFields(out, p, op); break;
    case ReadOp::Compressor:
      for (int c = 0; c < kOutputCount; ++c) {
        const CompressorSettings& k = *p.compressor.at(c);
        out.push_back({Output(c) + " compressor threshold", Format("%.1f dB", k.threshold)});
        out.push_back({Output(c) + " compressor attack", Number(k.attack) + " ms"});
        out.push_back({Output(c) + " compressor release", Number(k.release) + " ms"});
      }
      break;
    case ReadOp::CompressorOn:
      perOutput("compressor", [](const ChannelSettings& x) { return OnOff(x.compressorOn); });
      break;
    default: break;
  }
}

}  // namespace

// A report of kReportOpType bytes or fewer is forwarded without being inspected, which keeps the
// index read in range. The lock ends before forwarding, and the inner write's return value passes
// back unchanged. The set keeps each class/subcommand pair once however often it was sent.
int SentCommandRecorder::write(const uint8_t* data, size_t length) {
  if (data != nullptr && length > kReportOpType && data[kReportOpType] == OP_SET) {
    const std::lock_guard<std::mutex> hold(mutex_);
    sent_.insert({data[kReportClass], data[kReportSubcommand]});
  }
  return ForwardingTransport::write(data, length);
}

void SentCommandRecorder::Start() {
  const std::lock_guard<std::mutex> hold(mutex_);
  sent_.clear();
}

// The vector comes out in the set's order: class first, then subcommand, by the defaulted <=>.
// Because copying and clearing share one locked section, no write can land between them. A second
// Take with no writes in between returns an empty vector.
std::vector<SentCommand> SentCommandRecorder::Take() {
  const std::lock_guard<std::mutex> hold(mutex_);
  std::vector<SentCommand> taken(sent_.begin(), sent_.end());
  sent_.clear();
  return taken;
}

// For each table row, looks up the setter's class and subcommand with command_row and searches the
// sent list for that pair. An empty list gives an empty plan.
std::vector<ReadStep> ReadBackPlan(const std::vector<SentCommand>& sent) {
  std::set<ReadOp> ops;
  for (const ReadBackRow& row : kReadBackRows) {
    const CommandRow& setter = command_row(row.setter);
    const SentCommand key{setter.cls, setter.subcmd};
    if (std::find(sent.begin(), sent.end(), key) != sent.end()) ops.insert(row.request);
  }
  return PlanOf(ops);
}

std::vector<ReadStep> FullReadBackPlan() {
  std::set<ReadOp> ops;
  for (const ReadBackRow& row : kReadBackRows) ops.insert(row.request);
  return PlanOf(ops);
}

// The plan's steps collapse into a set of ops, so an op with several steps (one per EQ run, say)
// is compared once over all its settings. Results follow ReadOp enum order, not plan order, and
// each mismatch takes its name from sent.
std::vector<SettingMismatch> CompareWithAmplifier(const SceneProfile& sent, const SceneProfile& held,
                                                  const std::vector<ReadStep>& plan) {
  std::set<ReadOp> ops;
  for (const ReadStep& step : plan) {
    if (Compared(step.op)) ops.insert(step.op);
  }
  std::vector<SettingMismatch> out;
  for (ReadOp op : ops) {
    Fields before, after;
    FieldsOf(before, sent, op);
    FieldsOf(after, held, op);
    // Both sides list the same settings: the band counts and input counts come from the outputs'
    // classes and the source table, which a read does not change.
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
      if (before[i].value != after[i].value) out.push_back({before[i].name, before[i].value, after[i].value});
    }
  }
  return out;
}

// For each band index both profiles have, copies that one band into two fresh SceneProfiles and
// renders both with BandFields. The other bands of output c are defaults in both copies, so only
// band j can differ. Example: sent band disabled at gain -6.0 and held band disabled at 0.0 both
// render gain "0.0 dB", so held gets back the sent band with its -6.0.
void KeepModelWhereEqual(const SceneProfile& sent, SceneProfile& held) {
  for (int c = 0; c < kOutputCount; ++c) {
    for (int j = 0; j < std::min(sent.BandCount(c), held.BandCount(c)); ++j) {
      Fields a, b;
      SceneProfile one, other;
      *one.Band(c, j) = *sent.Band(c, j);
      *other.Band(c, j) = *held.Band(c, j);
      BandFields(a, one, c);
      BandFields(b, other, c);
      const bool same = std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                   [](const Field& x, const Field& y) { return x.value == y.value; });
      if (same) *held.Band(c, j) = *sent.Band(c, j);
    }
  }
}

std::string MismatchHeading(size_t count) {
  return std::to_string(count) + (count == 1 ? " setting differs" : " settings differ") + " on the amplifier";
}

std::string MismatchLine(const SettingMismatch& m) {
  return m.name + ": sent " + m.sent + ", amplifier holds " + m.held;
}

}  // namespace rm
