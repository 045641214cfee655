// undo, redo and history: the window's edit history of the amplifier, from a terminal.
#include <string>
#include <vector>

#include "base/printable_text.h"
#include "cli/cli_commands.h"
#include "cli/protection_gate.h"
#include "cli/session_history.h"
#include "model/edit/protection_ops.h"
#include "model/history/history_resume.h"

namespace rm::cli {

namespace {

// A history that was not taken up has nothing to go back to: the amplifier is not where it left it.
Status NotTakenUp(const SessionHistory& kept, const char* verb) {
  if (!kept.file()) {
    return Status::Failed(kExitFile, std::string("nothing to ") + verb +
                                         ": no edit history is kept for this amplifier (no data folder, no serial "
                                         "number, or a virtual amplifier without --state)");
  }
  return Status::Failed(kExitDiffers, std::string("nothing to ") + verb + ": " + kept.fresh_reason());
}

}  // namespace

Status CmdUndoRedo(CommandRun& run, int count, bool redo) {
  const char* verb = redo ? "redo" : "undo";
  if (count < 1) return Status::Failed(kExitUsage, std::string(verb) + " takes a number of steps of 1 or more");
  return WithAmplifier(run, [&](AmpSession& s) {
    SessionHistory kept(run, s);
    if (!kept.fresh_reason().empty() || !kept.file()) return NotTakenUp(kept, verb);
    EditHistory& h = kept.history();
    const size_t available = redo ? h.Steps().size() - h.Position() : h.Position() - h.Floor();
    if (static_cast<size_t>(count) > available) {
      return Status::Failed(kExitUsage, std::to_string(available) + (available == 1 ? " step" : " steps") + " to " +
                                            verb + ", not " + std::to_string(count) + "; nothing was sent");
    }
    // The steps are walked in the history first; the amplifier is then sent only what differs
    // between where it is and where the last of them leaves it.
    SceneProfile& live = s.manager().LiveProfile();
    SceneProfile target = live;
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) {
      const EditHistory::Move m = redo ? h.Redo(target) : h.Undo(target);
      if (m.outcome != EditHistory::Outcome::kDone) return Status::Failed(kExitDiffers, m.label);
      target = *m.target;
      labels.push_back(m.label);
    }
    // Steps kept from earlier may break the rules as they stand now: refused, as any change is.
    if (Status refused = Refused(WouldHold(s, [&] { MoveLiveWithinRules(s.manager(), s.link(), target); }));
        !refused.ok()) {
      return refused;
    }
    const int sent = MoveLiveTo(s.link(), live, target);
    Status status = s.FlushEdits();
    // One command is checked by its acknowledgement; more are read back, as a bulk change is.
    if (status.ok() && sent > 1) status = s.VerifyEdits();
    // Where the history now stands is kept even when the amplifier did not take it all: the next
    // run then finds the amplifier elsewhere and says so instead of replaying over it.
    kept.Save();
    if (!status.ok()) return status;
    if (run.json) {
      cJSON* steps = cJSON_AddArrayToObject(run.doc, redo ? "redone" : "undone");
      for (const std::string& label : labels) cJSON_AddItemToArray(steps, cJSON_CreateString(label.c_str()));
      cJSON_AddNumberToObject(run.doc, "commands", sent);
      return Status{};
    }
    for (const std::string& label : labels) {
      run.text += std::string(redo ? "redone: " : "undone: ") + PrintableText(label) + "\n";
    }
    run.text += std::to_string(sent) + (sent == 1 ? " command" : " commands") + " sent\n";
    return Status{};
  });
}

Status CmdHistory(CommandRun& run) {
  return WithAmplifier(run, [&](AmpSession& s) {
    SessionHistory kept(run, s);
    const EditHistory& h = kept.history();
    const std::vector<HistoryStep>& steps = h.Steps();
    if (run.json) {
      cJSON* list = cJSON_AddArrayToObject(run.doc, "steps");
      for (size_t i = 0; i < steps.size(); ++i) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "label", steps[i].label.c_str());
        cJSON_AddStringToObject(item, "source", steps[i].source.c_str());
        cJSON_AddBoolToObject(item, "applied", i < h.Position());
        cJSON_AddItemToArray(list, item);
      }
      cJSON_AddNumberToObject(run.doc, "position", static_cast<double>(h.Position()));
      if (!kept.fresh_reason().empty()) cJSON_AddStringToObject(run.doc, "not_taken_up", kept.fresh_reason().c_str());
      return Status{};
    }
    if (steps.empty()) {
      run.text += "no steps\n";
      return Status{};
    }
    // Oldest first; "*" marks where the amplifier is: the last step applied.
    for (size_t i = 0; i < steps.size(); ++i) {
      const bool here = i + 1 == h.Position();
      run.text += (here ? "* " : "  ") + std::to_string(i + 1) + ". " + PrintableText(steps[i].label) +
                  (i < h.Position() ? "" : "  (undone)") + "\n";
    }
    run.text += std::to_string(h.Position()) + " of " + std::to_string(steps.size()) + " steps applied\n";
    return Status{};
  });
}

}  // namespace rm::cli
