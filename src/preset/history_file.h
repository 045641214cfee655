#pragma once
// The edit history kept between runs, one file per amplifier in "history/" under the per-user data
// folder, so that the window and the client take up the same steps. The file is JSON:
//
//   {"format": "rm2260 edit history", "version": 1, "fields": <settings per profile>,
//    "position": <steps applied>,
//    "profiles": [[<every setting of the first profile>], [i, v, i, v, ...], ...],
//    "steps": [{"label": "...", "source": "...", "before": <profile>, "after": <profile>}, ...],
//    "saved": [<every setting of the tune last saved or loaded>]}
//
// Profiles are the flat lists of model/history/profile_fields; each one after the first is written
// as the settings (index, value) in which it differs from the one before, so 500 steps of one band
// each stay small. At most EditHistory::kLimit steps are written, the oldest dropped. "saved" is
// left out while no program has saved or loaded a tune for this amplifier; a history of no steps
// has no profiles.
//
// A file that cannot be read whole (not JSON, another version, a value out of range, an index past
// the end) is set aside under another name, never deleted, and the reason is given; the caller
// then starts a fresh history. Nothing here sends anything to the amplifier.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/history/edit_history.h"
#include "base/safe_write.h"

namespace rm {

inline constexpr std::string_view kHistoryFolderName = "history";
inline constexpr int kHistoryFileVersion = 1;
// Far more than 500 steps need; a larger file is not one of ours.
inline constexpr uintmax_t kMaxHistoryFileBytes = 32u * 1024u * 1024u;
// The keys of the virtual amplifier's state files start with this.
inline constexpr std::string_view kVirtualHistoryKey = "virtual";

// Keys of the file names. A serial number keeps its letters, digits, '-' and '_' (anything else
// becomes '_' and a hash of the whole is added, so two serials never share a file); none for an
// empty serial. A state file is known by a hash of its canonical path.
std::optional<std::string> HistoryKeyForSerial(std::string_view serial);
std::string HistoryKeyForStateFile(const std::filesystem::path& stateFile);
// dataFolder/history/<key>.json
std::filesystem::path HistoryFilePath(const std::filesystem::path& dataFolder, std::string_view key);

struct KeptHistory {
  std::vector<HistoryStep> steps;
  size_t position = 0;
  std::optional<SceneProfile> saved;
};

// The steps that can still be undone or redone (those below the history's floor are gone), the
// newest kLimit of them. None only when memory ran out.
std::optional<std::string> HistoryText(const EditHistory& history);
// False, with the reason, when the text is not a whole history of this version.
bool ParseHistoryText(std::string_view text, KeptHistory& out, std::string& error);

struct HistoryLoad {
  enum class Outcome { kNoFile, kLoaded, kSetAside };
  Outcome outcome = Outcome::kNoFile;
  KeptHistory history;
  // kSetAside: what was wrong and where the file went, for the log and the user.
  std::string message;
};
HistoryLoad LoadHistoryFile(const std::filesystem::path& path);

// Makes `history` what a new connection to `amplifier` takes up of `load`: the steps only when the
// amplifier still holds what they left; the saved tune whenever the file was read (the live tune
// is compared with it however the amplifier came to differ), else what the amplifier holds now
// counts as saved. Returns why steps were not taken up; empty when they were or there were none.
std::string TakeUpHistory(const HistoryLoad& load, const SceneProfile& amplifier, EditHistory& history);

// Writes the history safely (the folder is created when missing).
WriteResult SaveHistoryFile(const std::filesystem::path& path, const EditHistory& history,
                            FileOps& ops = SystemFileOps());

}  // namespace rm
