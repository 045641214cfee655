#include "cli/preset_input.h"

#include "preset/preset_file.h"

namespace rm::cli {

Status PresetKindOf(const std::filesystem::path& file, PresetKind& kind) {
  const std::string ext = file.extension().string();
  if (ext == ".spf") {
    kind = PresetKind::kScene;
  } else if (ext == ".wpf") {
    kind = PresetKind::kWhole;
  } else {
    return Status::Failed(kExitUsage, PathText(file) + ": a scene file ends in .spf, a whole configuration in .wpf");
  }
  return {};
}

Status FileStatus(const std::filesystem::path& file, const PresetResult& r) {
  if (r.ok()) return {};
  std::string what;
  switch (r.status) {
    case PresetStatus::Ok: break;
    case PresetStatus::OpenError: what = "cannot be read, or is not a preset file"; break;
    case PresetStatus::LoadError: what = "is not a valid preset file"; break;
    case PresetStatus::ModelMismatch: what = "is for another amplifier model"; break;
    case PresetStatus::CreateError: what = "cannot be written"; break;
  }
  return Status::Failed(kExitFile, PathText(file) + " " + what + (r.detail.empty() ? "" : " (" + r.detail + ")"));
}

Status ReadPresetInput(const std::filesystem::path& file, PresetInput& input) {
  if (Status kind = PresetKindOf(file, input.kind); !kind.ok()) return kind;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return Status::Failed(kExitFile, PathText(file) + ": no such file");
  }
  const PresetResult r =
      input.kind == PresetKind::kScene ? ReadSceneFile(file, input.scene) : ReadWholeFile(file, input.whole);
  return FileStatus(file, r);
}

}  // namespace rm::cli
