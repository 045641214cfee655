/*
 * Turns a named preset file into checked content, or into a status the command can exit with. The
 * kind comes from the extension alone. The path is then tested for being a regular file, so
 * folders, pipes and devices get a plain reason rather than a read failure. Only then is the file
 * read as a scene or a whole configuration, and the reader's result becomes a file error that
 * names the file and gives the reader's detail when there is one.
 */
#include "cli/preset_input.h"

#include <system_error>

#include "preset/preset_file.h"

namespace rm::cli {

// The extension is compared exactly as written, so ".SPF" or a name with no extension is a usage
// error. On that path `kind` is left unchanged.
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

// Ok returns before the switch. A status outside the listed cases leaves `what` empty but still
// fails.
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

namespace {

// Why a path cannot be read as a file, in the user's terms; empty for a regular file (or a link to one).
std::string NotARegularFile(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // fs::status follows links, so a link to a regular file passes. The error_code form reports
  // problems in `ec` instead of throwing.
  std::error_code ec;
  const fs::file_status target = fs::status(file, ec);
  // A missing path is not treated as an error here. It falls through to not_found below, which
  // tells a dangling link apart from no file at all.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    // A link loop, a folder that cannot be searched, ...: the system's own words.
    return ec.message();
  }
  switch (target.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::not_found:
      // symlink_status looks at the link itself, not its target. Only the returned type is used;
      // `ec` is overwritten and not read.
      return fs::is_symlink(fs::symlink_status(file, ec)) ? "a link to a file that does not exist" : "no such file";
    case fs::file_type::directory: return "is a folder, not a file";
    case fs::file_type::fifo: return "is a pipe, not a file";
    case fs::file_type::socket: return "is a socket, not a file";
    case fs::file_type::block:
    case fs::file_type::character: return "is a device, not a file";
    default: return "is not a regular file";
  }
}

}  // namespace

// The order decides the exit code. A wrong extension is a usage error even for a missing file, and
// the file check comes before any read.
Status ReadPresetInput(const std::filesystem::path& file, PresetInput& input, const SceneProfile* over) {
  if (Status kind = PresetKindOf(file, input.kind); !kind.ok()) return kind;
  if (const std::string why = NotARegularFile(file); !why.empty())
    return Status::Failed(kExitFile, PathText(file) + ": " + why);
  // Both contents are seeded with `over` before reading, so the reader replaces only what the file
  // holds and the rest keeps that profile's values.
  if (over) {
    input.scene.profile = *over;
    input.whole.whole.live = *over;
  }
  const PresetResult r =
      input.kind == PresetKind::kScene ? ReadSceneFile(file, input.scene) : ReadWholeFile(file, input.whole);
  return FileStatus(file, r);
}

}  // namespace rm::cli
