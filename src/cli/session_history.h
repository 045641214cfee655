#pragma once
// The edit history the window keeps for an amplifier, as one client run sees it: read after the
// connection's initial read and taken up only when the amplifier is where the history left it
// (else the run starts a fresh one and says why), saved again after the run's own step. With it
// comes the tune last saved or loaded by either program, for the unsaved mark. Every
// client run that changes settings is one step of it, as every user action of the window is.
#include <filesystem>
#include <optional>
#include <string>

#include "cli/amp_session.h"
#include "cli/cli_commands.h"
#include "model/history/edit_history.h"

namespace rm::cli {

class SessionHistory {
 public:
  // Reads the history of the amplifier `session` is connected to; notes a damaged file (set aside)
  // and a history not taken up on the run's error stream.
  SessionHistory(CommandRun& run, AmpSession& session);

  EditHistory& history() { return history_; }
  // Where the history is kept; none when there is no data folder, the amplifier gives no serial
  // number, or it is the virtual amplifier without a state file.
  const std::optional<std::filesystem::path>& file() const { return file_; }
  // Why the kept history was not taken up (empty when it was, or there was none).
  const std::string& fresh_reason() const { return fresh_reason_; }

  // One client run's change of the live settings from `before` to what the model now holds (a run
  // that changed nothing adds no step), then saved. `command` names the run ("set", "load"): the
  // step's label when it changed more than one setting ("load: 40 settings").
  void Record(const SceneProfile& before, const std::string& command);
  // Writes the history; a failure is noted, the run's result stands.
  void Save();

  // The live tune was saved to a scene or a file, or loaded from a file: kept as the tune the
  // unsaved mark of both programs compares with.
  void MarkSaved();
  // Whether the live tune differs from the one last saved or loaded; none when no history is kept
  // for this amplifier (nothing then tells what was saved).
  std::optional<bool> Unsaved() const;

 private:
  CommandRun& run_;
  AmpSession& session_;
  EditHistory history_;
  std::optional<std::filesystem::path> file_;
  std::string fresh_reason_;
};

// What a command's change leaves: a tune not yet saved, or one a file holds (loaded from it).
enum class EditLeaves { kUnsaved, kSaved };

// WithAmplifier for a command that changes settings: its change becomes one step of the history
// (also when the read-back found the amplifier holding other values: the model holds the
// amplifier's then). A tune loaded from a file counts as saved only when the amplifier took it all.
template <class Body>
Status WithRecordedEdit(CommandRun& run, const std::string& command, Body&& body,
                        EditLeaves leaves = EditLeaves::kUnsaved) {
  return WithAmplifier(run, [&](AmpSession& s) {
    SessionHistory kept(run, s);
    const SceneProfile before = s.manager().LiveProfile();
    Status status = body(s);
    if (status.ok() || status.code == kExitDiffers) kept.Record(before, command);
    if (status.ok() && leaves == EditLeaves::kSaved) kept.MarkSaved();
    return status;
  });
}

}  // namespace rm::cli
