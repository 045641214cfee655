// The scene, curve and equaliser-text commands.
#include <cjson/cJSON.h>

#include <set>

#include "cli/cli_commands.h"
#include "base/printable_text.h"
#include "cli/curve_text.h"
#include "cli/preset_input.h"
#include "cli/protection_gate.h"
#include "cli/session_history.h"
#include "model/edit/eq_ops.h"
#include "model/edit/protection_ops.h"
#include "model/edit/scene_slots.h"
#include "model/output_sum.h"
#include "model/profile/output_topology.h"
#include "preset/preset_file.h"
#include "rew/rew_filters.h"

namespace rm::cli {
namespace {

// A name as typed, in quotes, with any control character escaped.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  quoted += PrintableText(name);
  quoted += '"';
  return quoted;
}

// REW filter text is a page of lines; anything far larger is not one.
constexpr uintmax_t kMaxRewFileBytes = 1u * 1024u * 1024u;

// Each command calls it once, at the end, after everything it sends has succeeded.
void Done(CommandRun& run, const std::string& what) {
  if (run.json) cJSON_AddStringToObject(run.doc, "done", what.c_str());
  else run.text += what + "\n";
}

// The backup the commands that overwrite a slot make first, unless --no-backup.
Status BackUpFirst(CommandRun& run, AmpSession& s) {
  // With --json, the backup's path is also added to the document, so a script can find it.
  if (run.noBackup) return {};
  std::filesystem::path where;
  // A failed backup stops the command before anything is overwritten.
  if (Status b = s.Backup(where); !b.ok()) return b;
  run.Note("backup of the amplifier's configuration: " + PathText(where));
  if (run.json) cJSON_AddStringToObject(run.doc, "backup", PathText(where).c_str());
  return {};
}

}  // namespace

Status CmdSceneList(CommandRun& run) {
  return WithAmplifier(run, [&](AmpSession& s) {
    s.ReadIdentity();
    const EqualizerManager& m = s.manager();
    // currentSceneId is compared with the slot numbers 1..kSceneSlotCount, so it marks at most one
    // line, and none if it is outside that range.
    const int current = m.Device().currentSceneId;
    cJSON* list = run.json ? cJSON_AddArrayToObject(run.doc, "scenes") : nullptr;
    for (int n = 1; n <= kSceneSlotCount; ++n) {
      const std::string name = SceneSlotText(m, n);
      if (list) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "slot", n);
        cJSON_AddStringToObject(item, "name", name.c_str());
        cJSON_AddBoolToObject(item, "current", n == current);
        cJSON_AddItemToArray(list, item);
      } else {
        // In text form, the current slot prints as "3 * Living" and a slot with no name as "4
        // (empty)".
        run.text += std::to_string(n) + (n == current ? " * " : "   ") +
                    (name.empty() ? "(empty)" : PrintableText(name)) + "\n";
      }
    }
    return Status{};
  });
}

Status CmdSceneLoad(CommandRun& run, int slot) {
  return WithRecordedEdit(run, "scene load", [&](AmpSession& s) {
    // If loading fails, neither the warnings nor the done line are written.
    if (Status st = s.LoadScene(slot); !st.ok()) return st;
    // The amplifier plays the scene already; what it breaks can only be told.
    for (const Violation& v : LiveViolations(s.manager())) {
      run.Note("warning: scene " + std::to_string(slot) + " breaks a protection rule: " + ViolationSentence(v));
    }
    Done(run, "scene " + std::to_string(slot) + " loaded");
    return Status{};
  });
}

Status CmdSceneSave(CommandRun& run, int slot, const std::string& name) {
  return WithAmplifier(run, [&](AmpSession& s) {
    EqualizerManager& m = s.manager();
    // The name is checked before anything is sent. Characters the amplifier cannot encode, or a
    // name another slot already has, are both usage errors.
    const SceneSaveCheck check = CheckSceneSave(m, slot, name);
    if (check.outcome == SceneSaveOutcome::NotEncodable) {
      return Status::Failed(kExitUsage, Quoted(name) + " has characters the amplifier cannot store");
    }
    if (check.outcome == SceneSaveOutcome::SameName) {
      return Status::Failed(kExitUsage, "scene " + std::to_string(check.clashSlot) + " is named " + Quoted(name) +
                                            " already; nothing was saved");
    }
    // A backup is taken only when SceneSlotNamed reports the slot as named, so saving into an
    // empty slot needs none.
    if (SceneSlotNamed(m, slot)) {
      if (Status b = BackUpFirst(run, s); !b.ok()) return b;
    }
    // The bytes encoded by the check are what is saved, so the stored name is exactly the one that
    // passed.
    if (Status st = s.SaveScene(slot, check.bytes); !st.ok()) return st;
    // The scene now holds the live tune: nothing is left unsaved, for the window either.
    SessionHistory(run, s).MarkSaved();
    Done(run, "scene " + std::to_string(slot) + " saved as " + Quoted(name));
    return Status{};
  });
}

Status CmdSceneDelete(CommandRun& run, int slot) {
  return WithAmplifier(run, [&](AmpSession& s) {
    // Unlike save, delete backs up first whether or not the slot holds anything, unless
    // --no-backup was given.
    if (Status b = BackUpFirst(run, s); !b.ok()) return b;
    if (Status st = s.DeleteScene(slot); !st.ok()) return st;
    Done(run, "scene " + std::to_string(slot) + " deleted");
    return Status{};
  });
}

Status CmdCurve(CommandRun& run, const std::optional<std::filesystem::path>& file, std::optional<int> output,
                const std::string& format, const std::vector<int>& sum) {
  // Option combinations are checked before any file or amplifier is opened.
  if (format == "rew" && !output) return Status::Failed(kExitUsage, "--format rew writes one output: give --output N");
  std::vector<int> summed;
  // Outputs are numbered from 1 on the command line and from 0 in the model, so "--sum 1,5"
  // becomes {0, 4}.
  for (int n : sum) summed.push_back(n - 1);
  if (!sum.empty() && format == "rew") return Status::Failed(kExitUsage, "--sum is written as CSV or JSON, not rew");
  // Duplicates count once: "--sum 2,2" gives a set of one output and is refused.
  if (!sum.empty() && std::set<int>(summed.begin(), summed.end()).size() < 2) {
    return Status::Failed(kExitUsage, "--sum needs two or more different outputs, e.g. --sum 1,5");
  }
  std::vector<int> outputs;
  if (output) outputs.push_back(*output - 1);
  else
    for (int c = 0; c < kOutputCount; ++c) outputs.push_back(c);
  const auto write = [&](const EqualizerManager& m) {
    ChannelCurve sumCurve;
    // If SumOutputCurves fails, the sum is left out of both the JSON and the CSV, and the outputs
    // are still written.
    const bool withSum = !summed.empty() && SumOutputCurves(m, summed, sumCurve);
    if (run.json && withSum) {
      cJSON* item = cJSON_AddObjectToObject(run.doc, "sum");
      cJSON_AddItemToObject(item, "outputs", cJSON_CreateIntArray(sum.data(), static_cast<int>(sum.size())));
      cJSON_AddItemToObject(item, "db", cJSON_CreateDoubleArray(sumCurve.magnitude.data(), kCurvePointCount));
      std::array<double, kCurvePointCount> degrees{};
      // The phase is held in its own units and converted to degrees by kDegreesPerPhaseUnit for
      // JSON only.
      for (size_t i = 0; i < kCurvePointCount; ++i) degrees[i] = sumCurve.phase[i] * kDegreesPerPhaseUnit;
      cJSON_AddItemToObject(item, "phase_deg", cJSON_CreateDoubleArray(degrees.data(), kCurvePointCount));
    }
    if (run.json) {
      cJSON* list = cJSON_AddArrayToObject(run.doc, "outputs");
      for (int c : outputs) {
        // The curves are computed by UpdateAllChannelCurves before `write` is called; `write` only
        // reads them.
        const ChannelCurve* curve = m.Curve(c);
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "output", c + 1);
        cJSON_AddItemToObject(item, "freq_hz", cJSON_CreateDoubleArray(curve->freq.data(), kCurvePointCount));
        cJSON_AddItemToObject(item, "db", cJSON_CreateDoubleArray(curve->magnitude.data(), kCurvePointCount));
        std::array<double, kCurvePointCount> degrees{};
        for (size_t i = 0; i < kCurvePointCount; ++i) degrees[i] = curve->phase[i] * kDegreesPerPhaseUnit;
        cJSON_AddItemToObject(item, "phase_deg", cJSON_CreateDoubleArray(degrees.data(), kCurvePointCount));
        cJSON_AddItemToArray(list, item);
      }
      return;
    }
    // rew writes only the first listed output. That is always the --output one, because rew
    // without --output was refused above.
    run.text += format == "rew" ? CurveRew(m, outputs.front()) : CurveCsv(m, outputs, withSum ? &sumCurve : nullptr);
  };
  // With a file, the amplifier is never opened: a fresh manager is filled from the file and its
  // curves are computed.
  if (file) {
    PresetInput input;
    if (Status read = ReadPresetInput(*file, input); !read.ok()) return read;
    EqualizerManager m;
    if (input.kind == PresetKind::kScene) StoreSceneContent(m, input.scene);
    else StoreWholeContent(m, input.whole);
    m.UpdateAllChannelCurves();
    write(m);
    return {};
  }
  return WithAmplifier(run, [&](AmpSession& s) {
    s.manager().UpdateAllChannelCurves();
    write(s.manager());
    return Status{};
  });
}

Status CmdEqExport(CommandRun& run, int output, const std::filesystem::path& file) {
  const int c = output - 1;
  return WithAmplifier(run, [&](AmpSession& s) {
    const rew::RewExport text = rew::WriteRewFilters(s.manager().LiveProfile().BandRow(c), OutputLabel(c));
    const WriteResult written = WriteFileSafely(file, text.text);
    // A failed write is a file error. The amplifier was only read, so nothing has been sent.
    if (!written.ok) return Status::Failed(kExitFile, PathText(file) + " cannot be written: " + written.detail);
    // Bands that REW text cannot express are reported as notes, not errors.
    for (const std::string& skipped : text.skipped) run.Note(skipped);
    Done(run, OutputLabel(c) + " bands written to " + PathText(file));
    return Status{};
  });
}

Status CmdEqImport(CommandRun& run, int output, const std::filesystem::path& file) {
  const int c = output - 1;
  std::string text;
  // The read is capped at kMaxRewFileBytes, so a larger file is refused instead of being read
  // whole.
  if (const PresetResult r = ReadFileBytes(file, text, kMaxRewFileBytes); !r.ok()) {
    return Status::Failed(kExitFile, PathText(file) + " cannot be read" + (r.detail.empty() ? "" : ": " + r.detail));
  }
  // Checked before the amplifier is opened, against the output's class.
  if (const rew::RewImport check = rew::ReadRewFilters(text, ClassBandCount(c)); check.error) {
    return Status::Failed(kExitFile, PathText(file) + ": " + *check.error);
  }
  return WithRecordedEdit(run, "eq import", [&](AmpSession& s) {
    EqualizerManager& m = s.manager();
    // The text is parsed again against the live profile's band count, which can differ from the
    // class count used above.
    const rew::RewImport imported = rew::ReadRewFilters(text, m.LiveProfile().BandCount(c));
    if (imported.error) return Status::Failed(kExitFile, PathText(file) + ": " + *imported.error);
    // The bands are first applied with sending off to see what the protection would hold. Any
    // violation refuses the whole import with nothing sent; otherwise the same call then runs for
    // real.
    if (Status refused = Refused(WouldHold(s, [&] { ReplaceBands(m, s.link(), c, imported.bands); })); !refused.ok()) {
      return refused;
    }
    ReplaceBands(m, s.link(), c, imported.bands);
    std::vector<QueuedFailure> lost;
    // Commands the amplifier did not take are collected in `lost` instead of failing the flush.
    if (Status flushed = s.FlushEdits(&lost); !flushed.ok()) return flushed;
    if (!lost.empty()) {
      // The model holds the imported bands, the amplifier part of them: show its own.
      const Status read = s.ReadLive();
      // A partial import exits as a missing or unanswering amplifier and reports how many band
      // commands were lost, whether or not the read-back succeeded.
      return Status::Failed(kExitNoAmplifier, "the amplifier did not take " + std::to_string(lost.size()) + " of the " +
                                                  OutputLabel(c) + " band commands" +
                                                  (read.ok() ? "; its bands were read back" : "; " + read.message));
    }
    // Verification runs only when every command was taken. It reads back the edits that were sent.
    if (Status verified = s.VerifyEdits(); !verified.ok()) return verified;
    run.Note(rew::DescribeImport(imported));
    Done(run, OutputLabel(c) + " bands read from " + PathText(file));
    return Status{};
  });
}

}  // namespace rm::cli
