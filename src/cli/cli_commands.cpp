#include "cli/cli_commands.h"

#include <cstdio>

#include "cli/preset_input.h"
#include "cli/profile_diff.h"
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
    run.text += d.name + ": " + (d.before.empty() ? "-" : d.before) + " \xE2\x86\x92 " +
                (d.after.empty() ? "-" : d.after) + "\n";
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
    if (run.json) {
      cJSON_AddNumberToObject(run.doc, "model", p.model);
      cJSON_AddStringToObject(run.doc, "firmware", VersionText(p).c_str());
      cJSON_AddStringToObject(run.doc, "flash_version", FormatFlashVersion(p.flashVersion).c_str());
      cJSON_AddNumberToObject(run.doc, "current_scene", current > 0 ? current : 0);
      cJSON* names = cJSON_AddArrayToObject(run.doc, "scenes");
      for (int n = 1; n <= kSceneSlotCount; ++n) cJSON_AddItemToArray(names, cJSON_CreateString(SceneSlotText(m, n).c_str()));
      return Status{};
    }
    run.text += "model: RM-2260QPRO (" + std::to_string(p.model) + ")\n";
    run.text += "firmware: " + VersionText(p) + "\n";
    run.text += "flash version: " + FormatFlashVersion(p.flashVersion) + "\n";
    run.text += "current scene: " + (current > 0 ? std::to_string(current) : std::string("none")) + "\n";
    run.text += "scenes:\n";
    for (int n = 1; n <= kSceneSlotCount; ++n) {
      const std::string name = SceneSlotText(m, n);
      run.text += "  " + std::to_string(n) + (n == current ? " *" : "  ") + " " + (name.empty() ? "(empty)" : name) + "\n";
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
  if (pairs.empty() || pairs.size() % 2 != 0) {
    return Status::Failed(kExitUsage, "set takes pairs of NAME VALUE");
  }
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
  return WithAmplifier(run, [&](AmpSession& s) {
    EqualizerManager& m = s.manager();
    for (const SettingChange& change : changes) {
      if (const std::string why = CheckAgainstLive(m, change); !why.empty()) {
        return Status::Failed(kExitUsage, why + "\nnothing was sent");
      }
    }
    VolumeLimiter limiter(s.link().clock());
    MainVolumePoll poll;
    ApplyContext context{m, s.link(), limiter, poll};
    for (const SettingChange& change : changes) ApplySetting(context, change);
    if (Status flushed = s.FlushEdits(); !flushed.ok()) return flushed;
    cJSON* settings = run.json ? cJSON_AddObjectToObject(run.doc, "settings") : nullptr;
    cJSON* rounded = nullptr;
    for (const SettingChange& change : changes) {
      const std::string now = SettingValue(m.LiveProfile(), m.Device(), change.name);
      // A value off the amplifier's grid is said, not silently replaced.
      const std::optional<Rounding> rounding = RoundingOf(m.LiveProfile(), m.Device(), change);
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
    if (run.json) cJSON_AddStringToObject(run.doc, "written", PathText(file).c_str());
    else run.text += "written: " + PathText(file) + "\n";
    return Status{};
  });
}

Status CmdLoad(CommandRun& run, const std::filesystem::path& file) {
  // The file is checked whole first: a bad file costs neither a backup nor a command.
  PresetInput input;
  if (Status read = ReadPresetInput(file, input); !read.ok()) return read;
  return WithAmplifier(run, [&](AmpSession& s) {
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
  });
}

Status CmdDiff(CommandRun& run, const std::filesystem::path& a, const std::optional<std::filesystem::path>& b) {
  PresetInput before;
  if (Status read = ReadPresetInput(a, before); !read.ok()) return read;
  if (b) {
    PresetInput after;
    if (Status read = ReadPresetInput(*b, after); !read.ok()) return read;
    const bool whole = before.kind == PresetKind::kWhole && after.kind == PresetKind::kWhole;
    ListDifferences(run, whole ? DiffWhole(before.whole.whole, after.whole.whole)
                               : DiffProfiles(before.live(), after.live()));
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
