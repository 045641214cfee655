#include "cli/run_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>

#include "base/version.h"
#include "cli/cli_commands.h"
#include "cli/setting_table.h"

namespace rm::cli {
namespace {

constexpr const char* kProgram = "rm2260-cli";

struct JsonDeleter {
  void operator()(cJSON* p) const { cJSON_Delete(p); }
};

void PrintJson(std::ostream& out, cJSON* doc) {
  char* text = cJSON_Print(doc);
  if (text) {
    out << text << "\n";
    cJSON_free(text);
  }
}

}  // namespace

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err, CliEnvironment& env) {
  CLI::App app{"The RM-2260QPRO amplifier from a terminal and from scripts.\n"
               "Exit codes: 0 done, 1 amplifier missing or not answering, 2 bad usage or value, 3 file error.",
               kProgram};
  app.require_subcommand(1);
  app.fallthrough();
  app.set_version_flag("--version", std::string(kProgram) + " " + version());
  bool virtualAmp = false, json = false, quiet = false, noBackup = false;
  std::string state;
  CLI::Option* virtualFlag = app.add_flag("--virtual-amp", virtualAmp, "Run on the built-in virtual amplifier");
  app.add_option("--state", state, "Keep the virtual amplifier's whole state in FILE between runs")
      ->type_name("FILE")
      ->needs(virtualFlag);
  app.add_flag("--json", json, "Print one JSON document on stdout");
  app.add_flag("--quiet", quiet, "No progress lines on stderr");
  app.add_flag("--no-backup", noBackup, "Do not back up the amplifier before overwriting its scenes");

  std::string name, file, fileB, format = "csv", sceneName;
  std::vector<std::string> pairs;
  int slot = 0, output = 0;
  std::string topic;

  CLI::App* info = app.add_subcommand("info", "Model, firmware and flash versions, current scene, scene names");
  CLI::App* get = app.add_subcommand("get", "The live settings, all or one (e.g. output.3.gain)");
  get->add_option("NAME", name, "A setting name (see: help set)");
  CLI::App* set = app.add_subcommand("set", "Change settings through the window's operations");
  set->add_option("NAME VALUE", pairs, "Pairs of setting name and value")->required();
  CLI::App* dump = app.add_subcommand("dump", "Read the amplifier and write a scene (.spf) or whole (.wpf) file");
  dump->add_option("FILE", file)->required();
  CLI::App* load = app.add_subcommand("load", "Push a scene (.spf) or whole (.wpf) file to the amplifier");
  load->add_option("FILE", file)->required();
  CLI::App* diff = app.add_subcommand("diff", "What differs between two files, or a file and the live amplifier");
  diff->add_option("FILE_A", file)->required();
  diff->add_option("FILE_B", fileB);
  CLI::App* scene = app.add_subcommand("scene", "The ten scene slots in the amplifier's flash");
  scene->require_subcommand(1);
  CLI::App* sceneList = scene->add_subcommand("list", "Names of the ten slots and the current one");
  CLI::App* sceneLoad = scene->add_subcommand("load", "Load slot N into the live settings");
  sceneLoad->add_option("N", slot)->required()->check(CLI::Range(1, 10));
  CLI::App* sceneSave = scene->add_subcommand("save", "Save the live settings into slot N under NAME");
  sceneSave->add_option("N", slot)->required()->check(CLI::Range(1, 10));
  sceneSave->add_option("NAME", sceneName)->required();
  CLI::App* sceneDelete = scene->add_subcommand("delete", "Delete slot N");
  sceneDelete->add_option("N", slot)->required()->check(CLI::Range(1, 10));
  CLI::App* curve = app.add_subcommand("curve", "The 512-point response of each output, from a file or the amplifier");
  curve->add_option("FILE", file, "A scene (.spf) or whole (.wpf) file; without it, the live amplifier");
  CLI::Option* outputOption = curve->add_option("--output", output, "Only output N")->check(CLI::Range(1, 10));
  curve->add_option("--format", format, "csv (default) or rew")->check(CLI::IsMember({"csv", "rew"}));
  CLI::App* eq = app.add_subcommand("eq", "REW filter text of an output's bands");
  eq->require_subcommand(1);
  CLI::App* eqExport = eq->add_subcommand("export", "Write output N's bands as REW filter text");
  eqExport->add_option("N", output)->required()->check(CLI::Range(1, 10));
  eqExport->add_option("FILE", file)->required();
  CLI::App* eqImport = eq->add_subcommand("import", "Read REW filter text into output N's bands");
  eqImport->add_option("N", output)->required()->check(CLI::Range(1, 10));
  eqImport->add_option("FILE", file)->required();
  CLI::App* help = app.add_subcommand("help", "This text, or `help set`: the table of setting names");
  help->add_option("TOPIC", topic);

  std::reverse(args.begin(), args.end());
  try {
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitDone;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    err << kProgram << ": " << e.what() << "\n(see: " << kProgram << " --help)\n";
    return kExitUsage;
  }

  if (help->parsed()) {
    if (topic.empty()) {
      out << app.help();
    } else if (topic == "set" || topic == "get") {
      out << SettingTableText();
    } else if (const auto subs = app.get_subcommands([&](CLI::App* a) { return a->get_name() == topic; });
               !subs.empty()) {
      out << subs.front()->help();
    } else {
      err << kProgram << ": no help on \"" << topic << "\"\n";
      return kExitUsage;
    }
    return kExitDone;
  }

  std::unique_ptr<cJSON, JsonDeleter> doc(cJSON_CreateObject());
  CommandRun run{env, err, SessionOptions{virtualAmp, state, quiet}, json, noBackup, doc.get(), {}};
  const auto optionalPath = [](const std::string& p) {
    return p.empty() ? std::nullopt : std::optional<std::filesystem::path>(p);
  };
  Status status;
  if (info->parsed()) status = CmdInfo(run);
  else if (get->parsed()) status = CmdGet(run, name);
  else if (set->parsed()) status = CmdSet(run, pairs);
  else if (dump->parsed()) status = CmdDump(run, file);
  else if (load->parsed()) status = CmdLoad(run, file);
  else if (diff->parsed()) status = CmdDiff(run, file, optionalPath(fileB));
  else if (sceneList->parsed()) status = CmdSceneList(run);
  else if (sceneLoad->parsed()) status = CmdSceneLoad(run, slot);
  else if (sceneSave->parsed()) status = CmdSceneSave(run, slot, sceneName);
  else if (sceneDelete->parsed()) status = CmdSceneDelete(run, slot);
  else if (curve->parsed()) {
    status = CmdCurve(run, optionalPath(file), outputOption->count() ? std::optional<int>(output) : std::nullopt,
                      format);
  } else if (eqExport->parsed()) status = CmdEqExport(run, output, file);
  else if (eqImport->parsed()) status = CmdEqImport(run, output, file);

  if (!status.ok()) {
    err << kProgram << ": " << status.message << "\n";
    // What a failed command still wrote is what it read from the amplifier (the settings it did not
    // take, read back), so it is printed with the failure.
    if (json) {
      cJSON_AddBoolToObject(doc.get(), "ok", false);
      cJSON_AddStringToObject(doc.get(), "error", status.message.c_str());
      cJSON_AddNumberToObject(doc.get(), "exit_code", status.code);
      PrintJson(out, doc.get());
    } else {
      out << run.text;
    }
    return status.code;
  }
  if (json) {
    cJSON_AddBoolToObject(doc.get(), "ok", true);
    PrintJson(out, doc.get());
  } else {
    out << run.text;
  }
  return kExitDone;
}

}  // namespace rm::cli
