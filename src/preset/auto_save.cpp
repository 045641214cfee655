/*
 * Writes a scene file named after the local hour and minute on each step. It tries the working
 * folder's "autoSave/" first and the data folder's second, then records the file in a ring of ten
 * entries that next_ walks through.
 */
#include "preset/auto_save.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "base/log.h"

namespace rm {

AutoSaver::AutoSaver(std::filesystem::path workingFolder, std::optional<std::filesystem::path> dataFolder,
                     LocalTimeSource now, FileOps& ops)
    : working_(std::move(workingFolder)), data_(std::move(dataFolder)), now_(std::move(now)), ops_(ops) {}

PresetResult AutoSaver::WriteInto(const std::filesystem::path& folder, const std::string& fileName,
                                  const SceneFileContent& content, std::filesystem::path& written) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return PresetResult::Failed(PresetStatus::CreateError, "cannot create " + folder.string());
  written = folder / fileName;
  return WriteSceneFile(content, written, ops_);
}

AutoSaveStepResult AutoSaver::Step(const SceneFileContent& content) {
  // next_ is wrapped before use, so the step after the tenth uses entry 0 again.
  if (next_ >= kAutoSaveEntryCount) next_ = 0;
  AutoSaveStepResult out;
  out.entry = next_;
  const LocalDateTime t = now_();
  char name[16];
  // Two steps within the same minute produce the same name, so two entries can point to the same
  // path.
  std::snprintf(name, sizeof name, "%02d%02d.spf", t.hour, t.minute);
  out.result = WriteInto(working_ / kAutoSaveFolderName, name, content, out.path);
  // The data folder is tried only when the working folder fails, and out.path is overwritten with
  // the second attempt's path.
  if (!out.result.ok() && data_) out.result = WriteInto(*data_ / kAutoSaveFolderName, name, content, out.path);
  if (out.result.ok()) {
    logf("auto save scene to %s", out.path.string().c_str());
    char label[8];
    std::snprintf(label, sizeof label, "%02d:%02d", t.hour, t.minute);
    entries_[static_cast<size_t>(next_)] = AutoSaveEntry{out.path, label};
  } else {
    logf("auto save scene to %s failed", out.path.string().c_str());
    // On failure the path is cleared and the entry is left unchanged, but next_ still advances
    // below.
    out.path.clear();
  }
  ++next_;
  return out;
}

}  // namespace rm
