/*
 * Moves scene and whole-configuration presets between disk and an EqualizerManager. Writes turn
 * content into text through the preset_text functions and pass it to WriteFileSafely. Reads fetch
 * the bytes with a size cap, parse them into a copy seeded from the manager, and only then store
 * that copy back, snapping each profile to what the device can hold.
 */
#include "preset/preset_file.h"

#include <fstream>
#include <memory>
#include <system_error>

#include "base/log.h"
#include "model/units/device_grid.h"

namespace rm {

namespace fs = std::filesystem;

namespace {

PresetResult WriteText(const std::optional<std::string>& text, const fs::path& path, FileOps& ops) {
  // No text means the JSON tree could not be built or printed, which the text functions report
  // only as a missing value; it becomes CreateError before any file is touched.
  if (!text) {
    logf("write profile file %s failed: out of memory\n", PathText(path).c_str());
    return PresetResult::Failed(PresetStatus::CreateError, "out of memory");
  }
  const WriteResult written = WriteFileSafely(path, *text, ops);
  if (!written.ok) {
    logf("write profile file failed: %s\n", written.detail.c_str());
    return PresetResult::Failed(PresetStatus::CreateError, written.detail);
  }
  logf("write profile file %s ok\n", PathText(path).c_str());
  return {};
}

void LogRead(const PresetResult& result) {
  if (result.ok()) {
    logf("read profile file ok\n");
    return;
  }
  logf("read profile file error! error\n");
  logf("%s\n", result.detail.c_str());
  logf("read profile file error! error1\n");
}

// Both read paths share this: the parser runs only on bytes that were read whole, and the outcome,
// good or bad, is logged once.
template <typename Content, typename Parse>
PresetResult ReadContent(const fs::path& path, Content& content, Parse parse) {
  std::string text;
  PresetResult result = ReadFileBytes(path, text);
  if (result.ok()) result = parse(text, content);
  LogRead(result);
  return result;
}

}  // namespace

PresetResult ReadFileBytes(const fs::path& path, std::string& out, uintmax_t limit) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return PresetResult::Failed(PresetStatus::OpenError, "not a file: " + PathText(path));
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return PresetResult::Failed(PresetStatus::OpenError, PathText(path) + ": " + ec.message());
  // The size is checked before any byte is read, so with the default limit a 20 MiB file is
  // refused without being loaded.
  if (size > limit) {
    return PresetResult::Failed(PresetStatus::OpenError, PathText(path) + ": " + std::to_string(size) +
                                                             " bytes, more than " + std::to_string(limit));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return PresetResult::Failed(PresetStatus::OpenError, "cannot open " + PathText(path));
  // The buffer is sized from the earlier size query; if the file shrank in between, fewer bytes
  // arrive and the gcount check below catches it.
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) {
    return PresetResult::Failed(PresetStatus::OpenError, "short read of " + PathText(path));
  }
  out = std::move(bytes);
  return {};
}

PresetResult WriteSceneFile(const SceneFileContent& content, const fs::path& path, FileOps& ops) {
  return WriteText(SceneFileText(content), path, ops);
}

PresetResult WriteWholeFile(const WholeFileContent& content, const fs::path& path, FileOps& ops) {
  return WriteText(WholeFileText(content), path, ops);
}

PresetResult ReadSceneFile(const fs::path& path, SceneFileContent& content) {
  return ReadContent(path, content, ParseSceneText);
}

PresetResult ReadWholeFile(const fs::path& path, WholeFileContent& content) {
  return ReadContent(path, content, ParseWholeText);
}

SceneFileContent SceneContentOf(const EqualizerManager& manager) {
  return {manager.LiveProfile(), manager.Device().focusedOutput};
}

WholeFileContent WholeContentOf(const EqualizerManager& manager) {
  WholeFileContent content;
  content.whole.live = manager.LiveProfile();
  // Scene slots are numbered from 1 while the arrays start at 0, so slot n goes to index n-1; a
  // slot with no name gives an empty string.
  for (int n = 1; n <= kSceneSlotCount; ++n) {
    content.whole.slot_profiles[static_cast<size_t>(n - 1)] = *manager.Profile(n);
    content.whole.names[static_cast<size_t>(n - 1)] = manager.SceneName(n).value_or("");
  }
  content.focusedOutput = manager.Device().focusedOutput;
  return content;
}

void StoreSceneContent(EqualizerManager& manager, const SceneFileContent& content) {
  manager.LiveProfile() = content.profile;
  // The window shows what the amplifier will hold once the file is pushed.
  SnapProfileToDevice(manager.LiveProfile());
  // The partner follows the new link and bridge settings either way.
  if (!manager.SetFocusedOutput(content.focusedOutput)) manager.RefreshFocusedPartner();
}

void StoreWholeContent(EqualizerManager& manager, const WholeFileContent& content) {
  for (int n = 1; n <= kSceneSlotCount; ++n) {
    *manager.Profile(n) = content.whole.slot_profiles[static_cast<size_t>(n - 1)];
    SnapProfileToDevice(*manager.Profile(n));
    manager.SetSceneName(n, content.whole.names[static_cast<size_t>(n - 1)]);
  }
  // The live profile goes last, through the scene path, which also snaps it and applies the
  // focused output.
  StoreSceneContent(manager, {content.whole.live, content.focusedOutput});
}

PresetResult ReadSceneFile(const fs::path& path, EqualizerManager& manager) {
  // The content starts as the manager's present state, so whatever the parser leaves untouched
  // (the scene argument, optional cross-source tables that are missing) keeps its current value
  // when stored back.
  auto content = std::make_unique<SceneFileContent>(SceneContentOf(manager));
  PresetResult result = ReadSceneFile(path, *content);
  if (result.ok()) StoreSceneContent(manager, *content);
  return result;
}

PresetResult ReadWholeFile(const fs::path& path, EqualizerManager& manager) {
  // Seeded the same way; here the bridge flags also keep the manager's values, because the
  // whole-configuration reader does not read them.
  auto content = std::make_unique<WholeFileContent>(WholeContentOf(manager));
  PresetResult result = ReadWholeFile(path, *content);
  if (result.ok()) StoreWholeContent(manager, *content);
  return result;
}

}  // namespace rm
