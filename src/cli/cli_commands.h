#pragma once
// The commands of the client, each run to its end with the amplifier session it needs. A command
// writes its result for people into `text` or, with --json, into the JSON document.
#include <cjson/cJSON.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/amp_session.h"
#include "cli/cli_environment.h"

namespace rm::cli {

struct CommandRun {
  CliEnvironment& env;
  std::ostream& err;
  SessionOptions session;
  bool json = false;
  bool noBackup = false;
  cJSON* doc = nullptr;  // the JSON document's root object
  std::string text;      // the result for people

  // Notes for people on the error stream (where a backup went, what an import skipped); unlike the
  // progress lines they are printed under --quiet too.
  void Note(const std::string& line);
};

// Runs body on a connected session and closes it; the command's failure wins over a failure to
// close, which is reported only when the command itself went well.
template <class Body>
Status WithAmplifier(CommandRun& run, Body&& body) {
  AmpSession session(run.env, run.session, run.err);
  Status status = session.Connect();
  if (status.ok()) status = body(session);
  const Status finished = session.Finish();
  return status.ok() ? finished : status;
}

Status CmdInfo(CommandRun& run);
Status CmdGet(CommandRun& run, const std::string& name);
Status CmdSet(CommandRun& run, const std::vector<std::string>& pairs);
Status CmdDump(CommandRun& run, const std::filesystem::path& file);
Status CmdLoad(CommandRun& run, const std::filesystem::path& file);
Status CmdDiff(CommandRun& run, const std::filesystem::path& a, const std::optional<std::filesystem::path>& b);
Status CmdSceneList(CommandRun& run);
Status CmdSceneLoad(CommandRun& run, int slot);
Status CmdSceneSave(CommandRun& run, int slot, const std::string& name);
Status CmdSceneDelete(CommandRun& run, int slot);
// sum: outputs 1-10 whose summed response is added (none: no sum).
Status CmdCurve(CommandRun& run, const std::optional<std::filesystem::path>& file, std::optional<int> output,
                const std::string& format, const std::vector<int>& sum = {});
// Time alignment from "N=DISTANCE" pairs (outputs 1-10) in unit "cm" or "in" (empty: the unit of the
// delay page, cm when that shows ms) at an air temperature; dryRun only prints the plan.
Status CmdAlign(CommandRun& run, const std::vector<std::string>& pairs, const std::string& unit, double celsius,
                bool dryRun);
Status CmdEqExport(CommandRun& run, int output, const std::filesystem::path& file);
Status CmdEqImport(CommandRun& run, int output, const std::filesystem::path& file);
// The edit history the window keeps for the amplifier: `count` steps back or forward, sending only
// what differs; the steps and where the amplifier stands among them.
Status CmdUndoRedo(CommandRun& run, int count, bool redo);
Status CmdHistory(CommandRun& run);

}  // namespace rm::cli
