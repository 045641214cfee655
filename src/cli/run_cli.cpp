/*
 * Parses the command line with CLI11 into plain locals, runs the one chosen command against a
 * shared run, and prints the result. Each subcommand binds its arguments to variables declared
 * here. After parsing, the first parsed subcommand in a fixed chain picks the command function. A
 * command writes either text or fields of the JSON document; this function prints one or the
 * other, adds ok, error and exit code in JSON, and returns the status's code.
 */
#include "cli/run_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>

#include "base/version.h"
#include "cli/cli_commands.h"
#include "cli/fit_commands.h"
#include "cli/serve_command.h"
#include "cli/setting_table.h"

namespace rm::cli {
namespace {

constexpr const char* kProgram = "rm2260-cli";

// Lets a unique_ptr own the document, so it is freed on every return path.
struct JsonDeleter {
  void operator()(cJSON* p) const { cJSON_Delete(p); }
};

// cJSON_Print returns null when it cannot build the text; then nothing is printed.
void PrintJson(std::ostream& out, cJSON* doc) {
  char* text = cJSON_Print(doc);
  if (text) {
    out << text << "\n";
    cJSON_free(text);
  }
}

}  // namespace

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err, CliEnvironment& env) {
  CLI::App app{
      "The RM-2260QPRO amplifier from a terminal and from scripts.\n"
      "Exit codes: 0 done, 1 amplifier missing or not answering, 2 bad usage or value, 3 file error,\n"
      "4 read back after load, set, eq import, undo or redo, the amplifier holds other values than\n"
      "  were sent; or (undo, redo) it no longer holds what the edit history left.",
      kProgram};
  // Exactly one top-level subcommand is required. Global flags alone are a parse error and exit
  // with 2.
  app.require_subcommand(1);
  // Options the subcommand does not know pass to the top level, so global flags such as --json may
  // follow the subcommand's name.
  app.fallthrough();
  app.set_version_flag("--version", std::string(kProgram) + " " + version());
  bool virtualAmp = false, json = false, quiet = false, noBackup = false, noVerify = false;
  std::string state;
  CLI::Option* virtualFlag = app.add_flag("--virtual-amp", virtualAmp, "Run on the built-in virtual amplifier");
  // --state is accepted only together with --virtual-amp.
  app.add_option("--state", state, "Keep the virtual amplifier's whole state in FILE between runs")
      ->type_name("FILE")
      ->needs(virtualFlag);
  app.add_flag("--json", json, "Print one JSON document on stdout");
  app.add_flag("--quiet", quiet, "No progress lines on stderr");
  app.add_flag("--no-backup", noBackup, "Do not back up the amplifier before overwriting its scenes");
  app.add_flag("--no-verify", noVerify, "Do not read back what load, set and eq import sent (no exit code 4)");

  // These locals are shared between subcommands; for example, `file` is used by dump, load, diff,
  // curve and eq, and `output` by curve and eq export/import. Only the parsed subcommand's values
  // are read.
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
  // The parser limits slots to 1..10, so the scene commands get only those values.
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
  std::vector<int> sumOutputs;
  // "--sum 1,5" fills sumOutputs with {1, 5}, and each value is range-checked to 1..10.
  curve
      ->add_option("--sum", sumOutputs,
                   "Add the summed response of outputs N,M,... (gain, polarity and delay included)")
      ->delimiter(',')
      ->check(CLI::Range(1, 10));
  CLI::App* align =
      app.add_subcommand("align", "Set the delays from each speaker's distance to the listening position");
  std::vector<std::string> distances;
  std::string alignUnit;
  double celsius = 20.0;
  bool dryRun = false;
  align->add_option("N=DISTANCE", distances, "Output N's speaker at DISTANCE, e.g. 1=120 2=135 5=95")->required();
  align->add_option("--unit", alignUnit, "cm or in (default: the unit of the delay page, cm for ms)")
      ->check(CLI::IsMember({"cm", "in"}));
  align->add_option("--temperature", celsius, "Air temperature in C, -30 .. 60 (default 20)");
  align->add_flag("--dry-run", dryRun, "Print the delays, send nothing");
  CLI::App* eq = app.add_subcommand("eq", "REW filter text of an output's bands");
  eq->require_subcommand(1);
  CLI::App* eqExport = eq->add_subcommand("export", "Write output N's bands as REW filter text");
  eqExport->add_option("N", output)->required()->check(CLI::Range(1, 10));
  eqExport->add_option("FILE", file)->required();
  CLI::App* eqImport = eq->add_subcommand("import", "Read REW filter text into output N's bands");
  eqImport->add_option("N", output)->required()->check(CLI::Range(1, 10));
  eqImport->add_option("FILE", file)->required();
  // eq fit binds into its own struct, so its N does not share `output` with the other commands.
  FitCommand fitCommand;
  CLI::App* eqFit = eq->add_subcommand("fit", "Fit output N's bands to a target from a measurement (REW text or CSV)");
  eqFit->add_option("N", fitCommand.output)->required()->check(CLI::Range(1, 10));
  eqFit->add_option("MEASUREMENT", fitCommand.measurement)->required();
  eqFit->add_option("--target", fitCommand.target, "flat (default), house or a target FILE in the same formats");
  eqFit->add_option("--house-bass", fitCommand.houseBassDb, "House curve: bass rise in dB (default 6)");
  eqFit->add_option("--house-corner", fitCommand.houseCornerHz, "House curve: where the rise is half, Hz (default 120)")
      ->check(CLI::Range(20.0, 20000.0));
  eqFit->add_option("--tilt", fitCommand.tiltDbPerDecade, "House curve: tilt in dB per decade around 1 kHz");
  eqFit->add_option("--range", fitCommand.range, "LO:HI in Hz (default 20:20000)");
  eqFit->add_flag("--cuts-only", fitCommand.options.cutsOnly, "No band gets a positive gain");
  eqFit->add_option("--max-boost", fitCommand.options.maxBoostDb, "Largest boost in dB (default 3)");
  eqFit->add_option("--bands", fitCommand.options.bands, "Bands to use at most (default: every peaking band)")
      ->check(CLI::Range(1, 21));
  eqFit->add_option("--smoothing", fitCommand.options.smoothing, "Smooth the measurement to 1/N octave")
      ->check(CLI::IsMember({3, 6, 12}));
  eqFit->add_flag("--dry-run", fitCommand.dryRun, "Print the bands without sending them");
  std::string measurementFile;
  // --measurement belongs to curve. Whether it was given is read from measurementOption at
  // dispatch.
  CLI::Option* measurementOption =
      curve
          ->add_option("--measurement", measurementFile, "Add the predicted response of a measurement (needs --output)")
          ->type_name("FILE");
  // `steps` is shared by undo and redo and defaults to 1. PositiveNumber refuses 0 and negative
  // numbers at parse time.
  int steps = 1;
  CLI::App* undo =
      app.add_subcommand("undo", "Undo the last N steps of the edit history (default 1), window's and client's alike");
  undo->add_option("N", steps, "Steps to undo")->check(CLI::PositiveNumber);
  CLI::App* redo = app.add_subcommand("redo", "Redo the last N undone steps of the edit history (default 1)");
  redo->add_option("N", steps, "Steps to redo")->check(CLI::PositiveNumber);
  CLI::App* history = app.add_subcommand("history", "The steps of the edit history and which of them are applied");
  std::string listen = kDefaultListen;
  CLI::App* serve =
      app.add_subcommand("serve", "Serve the phone page on the virtual amplifier and print its pairing code");
  serve->add_option("--listen", listen,
                    "ADDRESS:PORT to serve on (default 127.0.0.1:8260; another address serves the network)");
  CLI::App* help = app.add_subcommand("help", "This text, or `help set`: the table of setting names");
  help->add_option("TOPIC", topic);

  // CLI11's parse of a vector expects the arguments last-first, so the list is reversed before it
  // is handed over.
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

  // help is handled before any session or JSON document exists, so it never opens the amplifier.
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

  // One document for the whole run; commands add their fields to it through `run`.
  std::unique_ptr<cJSON, JsonDeleter> doc(cJSON_CreateObject());
  CommandRun run{env, err, SessionOptions{virtualAmp, state, quiet, !noVerify}, json, noBackup, doc.get(), {}};
  // An empty string means the optional positional was not given, so it becomes nullopt.
  const auto optionalPath = [](const std::string& p) {
    return p.empty() ? std::nullopt : std::optional<std::filesystem::path>(p);
  };
  Status status;
  // The chain runs the first parsed subcommand. curve appears twice, and the --measurement form is
  // tested before the plain one.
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
  else if (curve->parsed() && measurementOption->count()) {
    // A measured curve needs one output, so without --output this is a usage error. --format and
    // --sum are not passed to the measured curve.
    status = outputOption->count() ? CmdCurveMeasured(run, optionalPath(file), output, measurementFile)
                                   : Status::Failed(kExitUsage, "--measurement adds to one output: give --output N");
  } else if (curve->parsed()) {
    // Without --output, `output` is not passed and every output is written.
    status = CmdCurve(run, optionalPath(file), outputOption->count() ? std::optional<int>(output) : std::nullopt,
                      format, sumOutputs);
  } else if (align->parsed()) status = CmdAlign(run, distances, alignUnit, celsius, dryRun);
  else if (eqExport->parsed()) status = CmdEqExport(run, output, file);
  else if (eqImport->parsed()) status = CmdEqImport(run, output, file);
  else if (undo->parsed()) status = CmdUndoRedo(run, steps, false);
  else if (redo->parsed()) status = CmdUndoRedo(run, steps, true);
  else if (history->parsed()) status = CmdHistory(run);
  else if (eqFit->parsed()) status = CmdEqFit(run, fitCommand);
  else if (serve->parsed()) status = CmdServe(env, run.session, listen);

  // The failure message always goes to stderr, even with --json, where it also appears in the
  // document.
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
    // The status's own code is the exit code, for example 2 for usage or 3 for a file error.
    return status.code;
  }
  // On success only stdout is written to: with --json, the single document with "ok": true added
  // last.
  if (json) {
    cJSON_AddBoolToObject(doc.get(), "ok", true);
    PrintJson(out, doc.get());
  } else {
    out << run.text;
  }
  return kExitDone;
}

}  // namespace rm::cli
