/*
 * Loads, records and saves the edit history of the amplifier that one client run is connected to.
 * The constructor builds a key from the state file (virtual amplifier) or from the transport's
 * serial number, resolves the file under the data folder, and tries to take the stored history up
 * against the live profile. When the folder or the key is missing, file_ stays empty: Save and
 * MarkSaved then do nothing, and Unsaved returns none. Record turns the run's change into one
 * closed step and saves it at once.
 */
#include "cli/session_history.h"

#include "base/log.h"
#include "model/history/setting_changes.h"
#include "preset/history_file.h"

namespace rm::cli {

namespace {

// The key for a real amplifier is its serial number converted to UTF-8. A failed serial read
// yields no key, and so no history file.
std::optional<std::string> HistoryKey(const SessionOptions& options, AmpSession& session) {
  // Without a state file nothing of the virtual amplifier outlives the run: neither does a history.
  if (options.virtualAmp) {
    if (options.stateFile.empty()) return std::nullopt;
    return HistoryKeyForStateFile(options.stateFile);
  }
  std::wstring serial;
  if (!session.link().transport().serial_number_string(serial)) return std::nullopt;
  return HistoryKeyForSerial(wide_to_utf8(serial.data(), serial.size()));
}

}  // namespace

SessionHistory::SessionHistory(CommandRun& run, AmpSession& session) : run_(run), session_(session) {
  // dataFolder is an optional hook: an unset hook and a hook returning none both leave file_
  // empty.
  const std::optional<std::filesystem::path> folder = run.env.dataFolder ? run.env.dataFolder() : std::nullopt;
  const std::optional<std::string> key = HistoryKey(run.session, session);
  if (!folder || !key) return;
  file_ = HistoryFilePath(*folder, *key);
  // TakeUpHistory fills history_ and returns a non-empty reason only when the stored history is
  // not taken up. The run then continues with a fresh history.
  fresh_reason_ = TakeUpHistory(LoadHistoryFile(*file_), session.manager().LiveProfile(), history_);
  if (!fresh_reason_.empty()) {
    logf("history: a fresh history starts: %s\n", fresh_reason_.c_str());
    // The reason goes both to the log and to the run's notes, so the user sees why earlier steps
    // are missing.
    run.Note("edit history not taken up, a fresh one starts: " + fresh_reason_);
  }
}

void SessionHistory::Record(const SceneProfile& before, const std::string& command) {
  const SceneProfile& after = session_.manager().LiveProfile();
  // The change is measured against what the model holds after the command, which may differ from
  // what was asked if the amplifier read back other values.
  const std::vector<rm::SettingChange> changes = ListSettingChanges(before, after);
  std::string label = DescribeChanges(changes);
  // With exactly one change the description stands alone as the label; otherwise the command name
  // is prefixed, for example "load: 40 settings".
  if (changes.size() != 1) label = command + ": " + label;
  // Each run is a step of its own: a later run never merges into it.
  const std::string source = "rm2260-cli " + command;
  // When history_.Record returns false, the step is neither closed nor saved, so the file stays as
  // it was.
  if (!history_.Record(before, after, source, session_.link().clock().now_ms(), label)) return;
  history_.Close(source);
  // Saving comes after Close so that the written file already holds the step as closed.
  Save();
}

std::optional<bool> SessionHistory::Unsaved() const {
  if (!file_) return std::nullopt;
  // The live profile is compared with the tune the history last marked as saved.
  return history_.Unsaved(session_.manager().LiveProfile());
}

void SessionHistory::MarkSaved() {
  if (!file_) return;
  // The mark is written to the file at once rather than waiting for a later Save.
  history_.MarkSaved(session_.manager().LiveProfile());
  Save();
}

void SessionHistory::Save() {
  if (!file_) return;
  // A failed write only adds a note with the writer's detail; the command's Status is left
  // unchanged.
  if (const WriteResult w = SaveHistoryFile(*file_, history_); !w.ok) {
    run_.Note("the edit history was not kept: " + w.detail);
  }
}

}  // namespace rm::cli
