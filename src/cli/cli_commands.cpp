#include "cli/cli_commands.h"

#include <algorithm>
#include <cstdio>

#include "base/printable_text.h"
#include "cli/preset_input.h"
#include "cli/profile_diff.h"
#include "cli/protection_gate.h"
#include "cli/session_history.h"
#include "cli/setting_table.h"
#include "model/edit/output_ops.h"
#include "model/edit/scene_slots.h"
#include "model/edit/source_ops.h"
#include "model/units/version_text.h"
#include "preset/preset_file.h"

namespace rm::cli {

void CommandRun::Note(const std::string& line) { err << line << "\n"; }

namespace {

// A setting's value in JSON: numbers as numbers, switches as booleans, choices as text.
cJSON* JsonValue(const std::string& name, const std::string& value) {
  const std::optional<SettingName> setting = FindSetting(name);
  if (setting && setting->row->kind == ValueKind::kSwitch) return cJSON_CreateBool(value == "on");
  if (setting && setting->row->kind == ValueKind::kNumber && !value.empty()) {
    return cJSON_CreateNumber(std::strtod(value.c_str(), nullptr));
  }
  return cJSON_CreateString(value.c_str());
}

std::string VersionText(const SceneProfile& p) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", p.masterVersion, p.slaveVersion);
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Why the commands of one change were not taken, the first failure speaking for them all.
std::string NotTakenReason(const std::vector<QueuedFailure>& lost) {
  const QueuedFailure& first = lost.front();
  if (!first.sent) return "not sent";
  return first.status == ReplyStatus::Refused ? "refused: not ready" : "no answer";
}

// The outputs whose EQ is bypassed and which a band change would flatten: the window's band edit
// turns the bypass off and sets the other stored band gains to 0 dB, which suits the window (it
// shows a bypassed output's bands at 0) but not a script that has just read those gains.
std::vector<int> OutputsToFlatten(const EqualizerManager& m, const std::vector<SettingChange>& changes) {
  std::vector<int> outputs;
  for (const SettingChange& change : changes) {
    const SettingId id = change.name.row->id;
    if (id != SettingId::kBandFreq && id != SettingId::kBandQ && id != SettingId::kBandGain) continue;
    const int c = change.name.at.output;
    const ChannelSettings* ch = m.LiveProfile().outputs.at(c);
    if (ch && ch->bypass != 0 && std::find(outputs.begin(), outputs.end(), c) == outputs.end()) outputs.push_back(c);
  }
  return outputs;
}

// Says so before the band change flattens a bypassed output, and backs the amplifier up first
// (unless told not to), so the stored gains can be had back.
Status WarnOfFlattening(CommandRun& run, AmpSession& s, const std::vector<SettingChange>& changes) {
  const std::vector<int> outputs = OutputsToFlatten(s.manager(), changes);
  if (outputs.empty()) return {};
  cJSON* warnings = run.json ? cJSON_AddArrayToObject(run.doc, "warnings") : nullptr;
  for (int c : outputs) {
    const std::string warning = "output." + std::to_string(c + 1) +
                                " has its EQ bypassed: changing a band turns the bypass off and sets its other "
                                "bands' gains to 0.0 dB";
    run.Note("warning: " + warning);
    if (warnings) cJSON_AddItemToArray(warnings, cJSON_CreateString(warning.c_str()));
  }
  if (run.noBackup) return {};
  std::filesystem::path backup;
  if (Status b = s.Backup(backup); !b.ok()) return b;
  run.Note("backup of the amplifier's configuration: " + PathText(backup));
  if (run.json) cJSON_AddStringToObject(run.doc, "backup", PathText(backup).c_str());
  return {};
}

void ListDifferences(CommandRun& run, const std::vector<Difference>& diffs) {
  if (run.json) {
    cJSON* list = cJSON_AddArrayToObject(run.doc, "differences");
    for (const Difference& d : diffs) {
      cJSON* item = cJSON_CreateObject();
      cJSON_AddStringToObject(item, "name", d.name.c_str());
      cJSON_AddStringToObject(item, "before", d.before.c_str());
      cJSON_AddStringToObject(item, "after", d.after.c_str());
      cJSON_AddItemToArray(list, item);
    }
    cJSON_AddNumberToObject(run.doc, "count", static_cast<double>(diffs.size()));
    return;
  }
  for (const Difference& d : diffs) {
    // The values come from files and the amplifier: a scene name in them may hold anything.
    run.text += PrintableText(d.name) + ": " + (d.before.empty() ? "-" : PrintableText(d.before)) + " \xE2\x86\x92 " +
                (d.after.empty() ? "-" : PrintableText(d.after)) + "\n";
  }
  run.text += diffs.empty() ? "no differences\n" : std::to_string(diffs.size()) + " differences\n";
}

}  // namespace

Status CmdInfo(CommandRun& run) {
  return WithAmplifier(run, [&](AmpSession& s) {
    s.ReadIdentity();
    const EqualizerManager& m = s.manager();
    const SceneProfile& p = m.LiveProfile();
    const int current = m.Device().currentSceneId;
    // Against the tune last saved or loaded by either program, as the window's title marks it.
    const std::optional<bool> unsaved = SessionHistory(run, s).Unsaved();
    if (run.json) {
      cJSON_AddNumberToObject(run.doc, "model", p.model);
      cJSON_AddStringToObject(run.doc, "firmware", VersionText(p).c_str());
      cJSON_AddStringToObject(run.doc, "flash_version", FormatFlashVersion(p.flashVersion).c_str());
      cJSON_AddNumberToObject(run.doc, "current_scene", current > 0 ? current : 0);
      cJSON* names = cJSON_AddArrayToObject(run.doc, "scenes");
      for (int n = 1; n <= kSceneSlotCount; ++n)
        cJSON_AddItemToArray(names, cJSON_CreateString(SceneSlotText(m, n).c_str()));
      // null: no history is kept for this amplifier, so nothing tells what was saved.
      if (unsaved) cJSON_AddBoolToObject(run.doc, "unsaved", *unsaved);
      else cJSON_AddNullToObject(run.doc, "unsaved");
      return Status{};
    }
    run.text += "model: RM-2260QPRO (" + std::to_string(p.model) + ")\n";
    run.text += "firmware: " + VersionText(p) + "\n";
    run.text += "flash version: " + FormatFlashVersion(p.flashVersion) + "\n";
    run.text += "current scene: " + (current > 0 ? std::to_string(current) : std::string("none")) + "\n";
    run.text += std::string("unsaved changes: ") +
                (!unsaved   ? "unknown (no edit history is kept for this amplifier)"
                 : *unsaved ? "yes"
                            : "no") +
                "\n";
    run.text += "scenes:\n";
    for (int n = 1; n <= kSceneSlotCount; ++n) {
      const std::string name = PrintableText(SceneSlotText(m, n));
      run.text +=
          "  " + std::to_string(n) + (n == current ? " *" : "  ") + " " + (name.empty() ? "(empty)" : name) + "\n";
    }
    return Status{};
  });
}

Status CmdGet(CommandRun& run, const std::string& name) {
  std::optional<SettingName> one;
  if (!name.empty()) {
    one = FindSetting(name);
    if (!one) return Status::Failed(kExitUsage, "unknown setting \"" + name + "\" (see: rm2260-cli help set)");
  }
  return WithAmplifier(run, [&](AmpSession& s) {
    const EqualizerManager& m = s.manager();
    std::vector<std::pair<std::string, std::string>> values;
    if (one) values.emplace_back(one->text, SettingValue(m.LiveProfile(), m.Device(), *one));
    else values = ProfileSettings(m.LiveProfile(), &m.Device());
    if (run.json) {
      cJSON* settings = cJSON_AddObjectToObject(run.doc, "settings");
      for (const auto& [n, v] : values) cJSON_AddItemToObject(settings, n.c_str(), JsonValue(n, v));
      return Status{};
    }
    for (const auto& [n, v] : values) run.text += one ? v + "\n" : n + " = " + v + "\n";
    return Status{};
  });
}

Status CmdSet(CommandRun& run, const std::vector<std::string>& pairs) {
  if (pairs.empty() || pairs.size() % 2 != 0) { return Status::Failed(kExitUsage, "set takes pairs of NAME VALUE"); }
  // Every name and value is checked before the amplifier is even opened.
  std::vector<SettingChange> changes;
  std::string errors;
  for (size_t i = 0; i < pairs.size(); i += 2) {
    const std::optional<SettingName> name = FindSetting(pairs[i]);
    if (!name) {
      errors += "unknown setting \"" + pairs[i] + "\" (see: rm2260-cli help set)\n";
      continue;
    }
    std::string error;
    const std::optional<double> value = ParseSettingValue(*name->row, pairs[i + 1], &error);
    if (!value) {
      errors += error + "\n";
      continue;
    }
    changes.push_back({*name, *value});
  }
  if (!errors.empty()) {
    errors.pop_back();
    return Status::Failed(kExitUsage, errors + "\nnothing was sent");
  }
  return WithRecordedEdit(run, "set", [&](AmpSession& s) {
    EqualizerManager& m = s.manager();
    for (const SettingChange& change : changes) {
      if (const std::string why = CheckAgainstLive(m, change); !why.empty()) {
        return Status::Failed(kExitUsage, why + "\nnothing was sent");
      }
    }
    if (Status refused = Refused(WouldHold(s,
                                           [&] {
                                             for (const SettingChange& change : changes) {
                                               if (!GuardedByProtection(change.name.row->id)) continue;
                                               VolumeLimiter limiter(s.link().clock());
                                               MainVolumePoll poll;
                                               ApplyContext context{m, s.link(), limiter, poll};
                                               ApplySetting(context, change);
                                             }
                                           }));
        !refused.ok()) {
      return refused;
    }
    if (Status warned = WarnOfFlattening(run, s, changes); !warned.ok()) return warned;
    VolumeLimiter limiter(s.link().clock());
    MainVolumePoll poll;
    ApplyContext context{m, s.link(), limiter, poll};
    // One change at a time, so a command the amplifier did not take is known by the setting it made.
    std::vector<std::string> notTaken;
    // What each change was held as on the amplifier's grid, said only for changes it took.
    std::vector<std::optional<Rounding>> roundings;
    for (const SettingChange& change : changes) {
      ApplySetting(context, change);
      roundings.push_back(RoundingOf(m.LiveProfile(), m.Device(), change));
      std::vector<QueuedFailure> lost;
      Status flushed = s.FlushEdits(&lost);
      if (!lost.empty()) {
        notTaken.push_back(change.name.text + " (" + NotTakenReason(lost) + ")");
        roundings.back().reset();
      }
      if (!flushed.ok()) {
        if (!notTaken.empty()) flushed.message += "; not taken: " + Joined(notTaken);
        return flushed;
      }
    }
    // What the model shows after a refusal is the edit, not the amplifier: read it back first.
    if (!notTaken.empty()) {
      if (Status read = s.ReadLive(); !read.ok()) {
        read.message = "the amplifier did not take " + Joined(notTaken) + "; " + read.message;
        return read;
      }
    }
    // Everything was taken: read back what the edits wrote and compare.
    if (notTaken.empty()) {
      if (Status verified = s.VerifyEdits(); !verified.ok()) return verified;
    }
    cJSON* settings = run.json ? cJSON_AddObjectToObject(run.doc, "settings") : nullptr;
    cJSON* rounded = nullptr;
    for (size_t i = 0; i < changes.size(); ++i) {
      const SettingChange& change = changes[i];
      const std::string now = SettingValue(m.LiveProfile(), m.Device(), change.name);
      // A value off the amplifier's grid is said, not silently replaced.
      const std::optional<Rounding>& rounding = roundings[i];
      if (settings) {
        cJSON_AddItemToObject(settings, change.name.text.c_str(), JsonValue(change.name.text, now));
        if (rounding) {
          if (!rounded) rounded = cJSON_AddObjectToObject(run.doc, "rounded");
          cJSON* entry = cJSON_AddObjectToObject(rounded, change.name.text.c_str());
          cJSON_AddNumberToObject(entry, "given", rounding->given);
          cJSON_AddNumberToObject(entry, "held", rounding->held);
          cJSON_AddStringToObject(entry, "grid", rounding->grid.c_str());
        }
      } else {
        if (rounding) run.text += rounding->text + "\n";
        run.text += change.name.text + " = " + now + "\n";
      }
    }
    if (!notTaken.empty()) {
      return Status::Failed(kExitNoAmplifier,
                            "the amplifier did not take " + Joined(notTaken) + "; the values shown are its own");
    }
    return Status{};
  });
}

Status CmdDump(CommandRun& run, const std::filesystem::path& file) {
  PresetKind kind{};
  if (Status k = PresetKindOf(file, kind); !k.ok()) return k;
  return WithAmplifier(run, [&](AmpSession& s) {
    PresetResult written;
    if (kind == PresetKind::kScene) {
      written = WriteSceneFile(SceneContentOf(s.manager()), file);
    } else {
      // Without every slot the file would claim settings the amplifier does not hold.
      if (Status read = s.ReadWhole(); !read.ok()) return read;
      written = WriteWholeFile(WholeContentOf(s.manager()), file);
    }
    if (Status st = FileStatus(file, written); !st.ok()) return st;
    // The file now holds the live tune: nothing is left unsaved, for the window either.
    SessionHistory(run, s).MarkSaved();
    if (run.json) cJSON_AddStringToObject(run.doc, "written", PathText(file).c_str());
    else run.text += "written: " + PathText(file) + "\n";
    return Status{};
  });
}

Status CmdLoad(CommandRun& run, const std::filesystem::path& file) {
  // The file is checked whole first: a bad file costs neither a backup nor a command.
  PresetInput input;
  if (Status read = ReadPresetInput(file, input); !read.ok()) return read;
  return WithRecordedEdit(
      run, "load",
      [&](AmpSession& s) {
        // Read again over the amplifier's tune: what no preset file holds (the compressors) keeps the
        // amplifier's values, as a file loaded in the window does, so that the model, the history and
        // the saved tune hold only what the amplifier holds after the push.
        if (Status again = ReadPresetInput(file, input, &s.manager().LiveProfile()); !again.ok()) return again;
        // Every profile the file would put on the amplifier, checked against the rules before the
        // backup and the push.
        std::vector<Violation> broken = CheckProfile(s.manager().Protection(), input.live());
        if (input.kind == PresetKind::kWhole) {
          for (const SceneProfile& slot : input.whole.whole.slot_profiles) {
            const std::vector<Violation> more = CheckProfile(s.manager().Protection(), slot);
            broken.insert(broken.end(), more.begin(), more.end());
          }
        }
        if (Status refused = Refused(broken); !refused.ok()) return refused;
        if (input.kind == PresetKind::kScene) {
          StoreSceneContent(s.manager(), input.scene);
          if (Status pushed = s.PushLive(); !pushed.ok()) return pushed;
        } else {
          if (!run.noBackup) {
            std::filesystem::path backup;
            if (Status b = s.Backup(backup); !b.ok()) return b;
            run.Note("backup of the amplifier's configuration: " + PathText(backup));
            if (run.json) cJSON_AddStringToObject(run.doc, "backup", PathText(backup).c_str());
          }
          StoreWholeContent(s.manager(), input.whole);
          if (Status pushed = s.PushWhole(); !pushed.ok()) return pushed;
        }
        if (run.json) cJSON_AddStringToObject(run.doc, "loaded", PathText(file).c_str());
        else run.text += "loaded: " + PathText(file) + "\n";
        return Status{};
      },
      EditLeaves::kSaved);
}

Status CmdDiff(CommandRun& run, const std::filesystem::path& a, const std::optional<std::filesystem::path>& b) {
  PresetInput before;
  if (Status read = ReadPresetInput(a, before); !read.ok()) return read;
  if (b) {
    PresetInput after;
    if (Status read = ReadPresetInput(*b, after); !read.ok()) return read;
    const bool whole = before.kind == PresetKind::kWhole && after.kind == PresetKind::kWhole;
    ListDifferences(
        run, whole ? DiffWhole(before.whole.whole, after.whole.whole) : DiffProfiles(before.live(), after.live()));
    return {};
  }
  return WithAmplifier(run, [&](AmpSession& s) {
    if (before.kind == PresetKind::kScene) {
      ListDifferences(run, DiffProfiles(before.live(), s.manager().LiveProfile()));
      return Status{};
    }
    if (Status read = s.ReadWhole(); !read.ok()) return read;
    ListDifferences(run, DiffWhole(before.whole.whole, WholeContentOf(s.manager()).whole));
    return Status{};
  });
}

}  // namespace rm::cli
