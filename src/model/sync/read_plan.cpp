/*
 * Builds the ordered lists of read requests, sends each one through its DeviceLink getter, and
 * runs a whole list. A ReadStep carries an op plus scene, source, channel, first and last bytes.
 * The Add helpers fix which of those bytes each op uses, and SendReadStep passes them to the
 * getter; source holds the scene number for SceneName and the pair count for OutputBridge.
 * RunReadPlan sends steps one at a time, each waiting for its reply on the calling thread, with
 * retries, a stop flag and a per-kind give-up. The group-key functions map ops, and command
 * class/subcommand pairs, to a few string keys.
 */
#include "model/sync/read_plan.h"

#include <algorithm>

#include "base/log.h"
#include "link/command_table.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"

namespace rm {

namespace {

// The index of the last output. AddOutputs' ranges are inclusive, so 0 to kLastOutput covers every
// output.
constexpr uint8_t kLastOutput = kOutputCount - 1;
// One Get_EQ reply carries at most seven bands.
constexpr int kEqRun = 7;

// Appends the four-output filter requests 0-3, 4-7 and 8-11 (the device answers what exists).
void AddFilters(std::vector<ReadStep>& plan, uint8_t scene) {
  // Always three steps reaching output 11, whatever kOutputCount is: first = 0, 4, 8 gives ranges
  // 0-3, 4-7 and 8-11.
  for (uint8_t first = 0; first < 12; first = static_cast<uint8_t>(first + 4)) {
    plan.push_back({ReadOp::Filter, scene, 0, 0, first, static_cast<uint8_t>(first + 3)});
  }
}

// Splits each output's band count into runs of at most seven. 10 bands give 0-6 and 7-9, 7 bands
// give one run 0-6, and an output with no bands gets no step.
void AddEqRuns(std::vector<ReadStep>& plan, uint8_t scene) {
  for (int c = 0; c < kOutputCount; ++c) {
    const int bands = ClassBandCount(c);
    for (int first = 0; first < bands; first += kEqRun) {
      const int last = first + kEqRun - 1 < bands ? first + kEqRun - 1 : bands - 1;
      plan.push_back(
          {ReadOp::Eq, scene, 0, static_cast<uint8_t>(c), static_cast<uint8_t>(first), static_cast<uint8_t>(last)});
    }
  }
}

// One step covering outputs 0 through last for the given scene, with source and channel 0.
void AddOutputs(std::vector<ReadStep>& plan, ReadOp op, uint8_t scene, uint8_t last = kLastOutput) {
  plan.push_back({op, scene, 0, 0, 0, last});
}

void AddMixMasks(std::vector<ReadStep>& plan, uint8_t scene) {
  for (int s = 0; s < kSourceCount; ++s) {
    plan.push_back({ReadOp::MixCh, scene, static_cast<uint8_t>(s), 0, 0, kLastOutput});
  }
}

// Each source's own inputs plus the two cross-source rows.
void AddInputMixRows(std::vector<ReadStep>& plan, uint8_t scene) {
  for (int s = 0; s < kSourceCount; ++s) {
    // j runs to InputCount(s) + 1 inclusive, so a source with 4 own inputs gets rows 0-5; the last
    // two are its cross-source rows.
    for (int j = 0; j <= InputCount(s) + 1; ++j) {
      plan.push_back({ReadOp::InputMixTrim, scene, static_cast<uint8_t>(s), static_cast<uint8_t>(j), 0, kLastOutput});
    }
  }
}

// The two cross-source entries of a source belong to its inputs N and N + 1 (N = its own inputs):
// the mixer window and the profile push address them so, and the read must name the same ones.
void AddCrossSources(std::vector<ReadStep>& plan, uint8_t scene) {
  // The input index goes in the channel field, so a source with 4 own inputs names inputs 4 and 5.
  for (int s = 0; s < kSourceCount; ++s) {
    for (int k = 0; k < 2; ++k) {
      plan.push_back(
          {ReadOp::MixSource2, scene, static_cast<uint8_t>(s), static_cast<uint8_t>(InputCount(s) + k), 0, 0});
    }
  }
}

// One Get_Compressor2 reply carries six bytes per output: five outputs keep it within a report.
constexpr int kCompressorRun = 5;

// Splits the outputs into runs of five; with 12 outputs that would be 0-4, 5-9 and 10-11, the min
// keeping the last run inside the output count. One CompressorOn step for all outputs follows.
void AddCompressors(std::vector<ReadStep>& plan, uint8_t scene) {
  for (int first = 0; first < kOutputCount; first += kCompressorRun) {
    plan.push_back({ReadOp::Compressor, scene, 0, 0, static_cast<uint8_t>(first),
                    static_cast<uint8_t>(std::min(first + kCompressorRun, kOutputCount) - 1)});
  }
  AddOutputs(plan, ReadOp::CompressorOn, scene);
}

// Names are numbered from 1 to last inclusive. The number travels in the source field, which
// SendReadStep passes to Get_Scene_Name.
void AddSceneNames(std::vector<ReadStep>& plan, int last) {
  for (int n = 1; n <= last; ++n) plan.push_back({ReadOp::SceneName, 0, static_cast<uint8_t>(n), 0, 0, 0});
}

}  // namespace

// The order here is the send order, and PlanOf in the read-back code keeps it when it filters this
// plan. Every step addresses scene 0, the live settings.
std::vector<ReadStep> InitialReadPlan() {
  std::vector<ReadStep> plan;
  // These requests take no arguments; {op} leaves scene, source, channel, first and last at zero.
  for (ReadOp op : {ReadOp::Source, ReadOp::MainVolume, ReadOp::Acc, ReadOp::UsbPowerPin, ReadOp::SubwooferVolume,
                    ReadOp::Mute, ReadOp::AmpMute, ReadOp::RemOut, ReadOp::SpkOhm, ReadOp::NoiseGate, ReadOp::DspEffect,
                    ReadOp::SpeakerConfig, ReadOp::ValidScenes}) {
    plan.push_back({op});
  }
  AddOutputs(plan, ReadOp::Delay, 0);
  AddOutputs(plan, ReadOp::ChType, 0);
  AddOutputs(plan, ReadOp::ChSolo, 0);
  plan.push_back({ReadOp::ChLink});
  plan.push_back({ReadOp::ChLock});
  AddFilters(plan, 0);
  AddOutputs(plan, ReadOp::PeqBypass, 0);
  AddEqRuns(plan, 0);
  // This ChSolo step equals the one added earlier, which is why read-back planning drops repeated
  // steps.
  for (ReadOp op : {ReadOp::Trim, ReadOp::MuteCh, ReadOp::Phase, ReadOp::ChSolo}) AddOutputs(plan, op, 0);
  AddMixMasks(plan, 0);
  AddInputMixRows(plan, 0);
  AddCrossSources(plan, 0);
  AddSceneNames(plan, kOutputCount);
  // The bridge pair count travels in the source field and reaches Get_Ouput_Bridge as its third
  // argument.
  plan.push_back({ReadOp::OutputBridge, 0, static_cast<uint8_t>(kBridgePairCount)});
  // The compressor window and the noise filter switch show these; unread, they would show the
  // model's defaults.
  AddCompressors(plan, 0);
  plan.push_back({ReadOp::InputThreshold});
  return plan;
}

// Uses the same kinds of steps as the live read but addresses slot n, in a different order: delay
// follows the EQ runs here.
std::vector<ReadStep> SceneSlotReadPlan(uint8_t n) {
  std::vector<ReadStep> plan;
  AddOutputs(plan, ReadOp::ChType, n, kOutputCount);  // outputs 0-10, as the slot read has always asked
  plan.push_back({ReadOp::ChLink, n});
  plan.push_back({ReadOp::ChLock, n});
  AddOutputs(plan, ReadOp::ChSolo, n);
  AddFilters(plan, n);
  AddOutputs(plan, ReadOp::PeqBypass, n);
  AddEqRuns(plan, n);
  for (ReadOp op : {ReadOp::Delay, ReadOp::Trim, ReadOp::MuteCh, ReadOp::ChSolo, ReadOp::Phase}) {
    AddOutputs(plan, op, n);
  }
  AddMixMasks(plan, n);
  AddInputMixRows(plan, n);
  // The cross-source entries are asked of the live settings and only nine names follow.
  AddCrossSources(plan, 0);
  AddSceneNames(plan, 9);
  return plan;
}

// A step fails in one of two ways. Either the getter returns false (NotSent), or it returns true
// but the link's last reply is not Replied (Unanswered).
StepResult SendReadStep(DeviceLink& link, const ReadStep& s) {
  bool sent = false;
  switch (s.op) {
    case ReadOp::Source: sent = link.Get_Source(); break;
    case ReadOp::MainVolume: sent = link.Get_Main_Volume(); break;
    case ReadOp::Acc: sent = link.Get_Acc(); break;
    case ReadOp::UsbPowerPin: sent = link.Get_Usb_Power_Pin(); break;
    case ReadOp::SubwooferVolume: sent = link.Get_Subwoofer_Volume(); break;
    case ReadOp::Mute: sent = link.Get_Mute(); break;
    case ReadOp::AmpMute: sent = link.Get_Amp_Mute(); break;
    case ReadOp::RemOut: sent = link.Get_Rem_Out(); break;
    case ReadOp::SpkOhm: sent = link.Get_Spk_Ohm(); break;
    case ReadOp::NoiseGate: sent = link.Get_Noise_Gate(); break;
    case ReadOp::DspEffect: sent = link.Get_AUTO_ON(); break;
    case ReadOp::SpeakerConfig: sent = link.Get_Speaker_Config(); break;
    case ReadOp::ValidScenes: sent = link.Get_Valid_Scenes(); break;
    case ReadOp::Delay: sent = link.Get_Delay(s.scene, s.source, s.first, s.last); break;
    case ReadOp::ChType: sent = link.Get_CH_Type(s.scene, s.source, s.first, s.last); break;
    case ReadOp::ChSolo: sent = link.Get_Ch_Solo(s.scene, s.source, s.first, s.last); break;
    case ReadOp::ChLink: sent = link.Get_CH_Link(s.scene); break;
    case ReadOp::ChLock: sent = link.Get_CH_Lock(s.scene); break;
    case ReadOp::Filter: sent = link.Get_Filter(s.scene, s.source, s.first, s.last); break;
    case ReadOp::PeqBypass: sent = link.Get_PEQ_Bypass(s.scene, s.source, s.first, s.last); break;
    case ReadOp::Eq: sent = link.Get_EQ(s.scene, s.source, s.channel, s.first, s.last); break;
    case ReadOp::Trim: sent = link.Get_Trim(s.scene, s.source, s.first, s.last); break;
    case ReadOp::MuteCh: sent = link.Get_Mute_Ch(s.scene, s.source, s.first, s.last); break;
    case ReadOp::Phase: sent = link.Get_Phase(s.scene, s.source, s.first, s.last); break;
    case ReadOp::MixCh: sent = link.Get_Mix_Ch(s.scene, s.source, s.first, s.last); break;
    case ReadOp::InputMixTrim: sent = link.Get_Input_Mix_CH_Trim(s.scene, s.source, s.channel, s.first, s.last); break;
    case ReadOp::MixSource2: sent = link.Get_Mix_Source2(s.scene, s.source, s.channel); break;
    case ReadOp::SceneName: sent = link.Get_Scene_Name(s.source); break;
    case ReadOp::OutputBridge: sent = link.Get_Ouput_Bridge(s.scene, 0, s.source); break;
    case ReadOp::Compressor: sent = link.Get_Compressor2(s.scene, s.source, s.first, s.last); break;
    case ReadOp::CompressorOn: sent = link.Get_Compressor_Ch_On(s.scene, s.source, s.first, s.last); break;
    case ReadOp::InputThreshold: sent = link.Get_Input_Threshold(s.scene, s.source, true); break;
  }
  if (!sent) return StepResult::NotSent;
  // The request waited on this thread for its own reply; a report of any other command does not count.
  return link.last_reply() == ReplyStatus::Replied ? StepResult::Answered : StepResult::Unanswered;
}

namespace {

// Sends up to kReadAttempts times, and only Unanswered is retried. Answered and NotSent end the
// loop at once, and a set stop flag ends it after the attempt in hand. The last attempt's result
// is returned.
StepResult SendWithRetries(DeviceLink& link, const ReadStep& step, size_t index, const std::atomic<bool>& stop) {
  StepResult result = StepResult::Unanswered;
  for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
    result = SendReadStep(link, step);
    if (result != StepResult::Unanswered || stop.load()) break;
    logf("read request %d got no valid reply (attempt %d of %d)\n", static_cast<int>(index), attempt, kReadAttempts);
  }
  return result;
}

}  // namespace

// Without an unread list, the first step still failing after its retries ends the run with
// NoReply. With a list, an unanswered step is appended and the run goes on, but NotSent still ends
// it. Example: if the first Eq run stays unanswered after every attempt, each later Eq step is
// appended to unread unsent. A stop seen before a step, or after a failure, returns Stopped.
RunResult RunReadPlan(DeviceLink& link, const std::vector<ReadStep>& steps, const std::atomic<bool>& stop,
                      std::vector<ReadStep>* unread) {
  // A kind of request the amplifier left unanswered after every attempt is not asked again in this
  // run: its other steps are listed unread at once, so one kind it does not answer costs one step's
  // attempts instead of every step's.
  std::vector<ReadOp> unanswered_kinds;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (stop.load()) {
      logf("read stopped before request %d\n", static_cast<int>(i));
      return RunResult::Stopped;
    }
    if (unread != nullptr &&
        std::find(unanswered_kinds.begin(), unanswered_kinds.end(), steps[i].op) != unanswered_kinds.end()) {
      logf("read request %d skipped: its kind went unanswered\n", static_cast<int>(i));
      unread->push_back(steps[i]);
      continue;
    }
    const StepResult result = SendWithRetries(link, steps[i], i, stop);
    if (result == StepResult::Answered) continue;
    // A stop closes the device to end the wait, so the request in hand fails: that is the stop.
    if (stop.load()) return RunResult::Stopped;
    if (result == StepResult::NotSent || unread == nullptr) {
      logf("read request %d got no reply, read ends\n", static_cast<int>(i));
      return RunResult::NoReply;
    }
    logf("read request %d left unread\n", static_cast<int>(i));
    unread->push_back(steps[i]);
    unanswered_kinds.push_back(steps[i].op);
  }
  return RunResult::Done;
}

// Several ops share a key; Eq and PeqBypass both give "read_eq". The return after the switch
// covers a value outside the listed enumerators.
const char* ReadGroupKey(ReadOp op) {
  switch (op) {
    case ReadOp::Source: return "read_source";
    case ReadOp::MainVolume:
    case ReadOp::SubwooferVolume:
    case ReadOp::Mute: return "read_main_volume";
    case ReadOp::Acc:
    case ReadOp::UsbPowerPin:
    case ReadOp::AmpMute:
    case ReadOp::RemOut:
    case ReadOp::SpkOhm:
    case ReadOp::NoiseGate:
    case ReadOp::DspEffect:
    case ReadOp::InputThreshold:
    case ReadOp::SpeakerConfig: return "read_system";
    case ReadOp::ValidScenes:
    case ReadOp::SceneName: return "read_scenes";
    case ReadOp::Delay: return "read_delays";
    case ReadOp::ChType: return "read_roles";
    case ReadOp::ChSolo:
    case ReadOp::MuteCh:
    case ReadOp::Phase: return "read_output_switches";
    case ReadOp::ChLink:
    case ReadOp::ChLock: return "read_links";
    case ReadOp::Filter: return "read_crossovers";
    case ReadOp::PeqBypass:
    case ReadOp::Eq: return "read_eq";
    case ReadOp::Trim: return "read_trims";
    case ReadOp::MixCh:
    case ReadOp::InputMixTrim:
    case ReadOp::MixSource2: return "read_mixer";
    case ReadOp::OutputBridge: return "read_bridges";
    case ReadOp::Compressor:
    case ReadOp::CompressorOn: return "read_compressors";
  }
  return "read_system";
}

namespace {

// The request each read op sends, for finding the op that reads back what a setter changed.
struct OpRequest {
  ReadOp op;
  CommandId request;
};
// DspEffect has no row here. A command matching no row gets "read_system" from
// ReadGroupKeyOfCommand, the same key ReadGroupKey gives DspEffect.
constexpr OpRequest kOpRequests[] = {
    {ReadOp::Source, CommandId::Get_Source},
    {ReadOp::MainVolume, CommandId::Get_Main_Volume},
    {ReadOp::Acc, CommandId::Get_Acc},
    {ReadOp::UsbPowerPin, CommandId::Get_Usb_Power_Pin},
    {ReadOp::SubwooferVolume, CommandId::Get_Subwoofer_Volume},
    {ReadOp::Mute, CommandId::Get_Mute},
    {ReadOp::AmpMute, CommandId::Get_Amp_Mute},
    {ReadOp::RemOut, CommandId::Get_Rem_Out},
    {ReadOp::SpkOhm, CommandId::Get_Spk_Ohm},
    {ReadOp::NoiseGate, CommandId::Get_Noise_Gate},
    {ReadOp::SpeakerConfig, CommandId::Get_Speaker_Config},
    {ReadOp::ValidScenes, CommandId::Get_Valid_Scenes},
    {ReadOp::Delay, CommandId::Get_Delay},
    {ReadOp::ChType, CommandId::Get_CH_Type},
    {ReadOp::ChSolo, CommandId::Get_Ch_Solo},
    {ReadOp::ChLink, CommandId::Get_CH_Link},
    {ReadOp::ChLock, CommandId::Get_CH_Lock},
    {ReadOp::Filter, CommandId::Get_Filter},
    {ReadOp::PeqBypass, CommandId::Get_PEQ_Bypass},
    {ReadOp::Eq, CommandId::Get_EQ},
    {ReadOp::Trim, CommandId::Get_Trim},
    {ReadOp::MuteCh, CommandId::Get_Mute_Ch},
    {ReadOp::Phase, CommandId::Get_Phase},
    {ReadOp::MixCh, CommandId::Get_Mix_Ch},
    {ReadOp::InputMixTrim, CommandId::Get_Input_Mix_CH_Trim},
    {ReadOp::MixSource2, CommandId::Get_Mix_Source2},
    {ReadOp::SceneName, CommandId::Get_Scene_Name},
    {ReadOp::OutputBridge, CommandId::Get_Ouput_Bridge},
    {ReadOp::Compressor, CommandId::Get_Compressor2},
    {ReadOp::CompressorOn, CommandId::Get_Compressor_Ch_On},
    {ReadOp::InputThreshold, CommandId::Get_Input_Threshold},
};

}  // namespace

// Linear search: the first row whose request has this class and subcommand decides. An unknown
// pair gives "read_system".
const char* ReadGroupKeyOfCommand(uint8_t cls, uint8_t subcmd) {
  for (const OpRequest& r : kOpRequests) {
    const CommandRow& row = command_row(r.request);
    if (row.cls == cls && row.subcmd == subcmd) return ReadGroupKey(r.op);
  }
  return "read_system";
}

// Returns the distinct keys in order of first appearance. Example: steps Source, MainVolume, Mute,
// Acc give "read_source", "read_main_volume", "read_system".
std::vector<std::string> ReadGroupKeys(const std::vector<ReadStep>& steps) {
  std::vector<std::string> keys;
  for (const ReadStep& step : steps) {
    const std::string key = ReadGroupKey(step.op);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

}  // namespace rm
