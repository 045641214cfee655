/*
 * Decides whether a firmware file would be accepted for an upgrade without touching the device.
 * The name picks the kind, read_image_file loads the file within that kind's size limit, and the
 * merged or single-image parser checks layout, kind, model and checksum. The checks stop at the
 * first failure, so a verdict carries one refusal and its log text. refusal_text_key then turns
 * that refusal into the language key of the user's message.
 */
#include "upgrade/image_check.h"

#include "upgrade/image_file.h"

namespace rm::upgrade {
namespace {

// Maps a parser fault one to one onto the refusal shown to the user; a value outside the listed
// faults counts as a layout refusal.
FileRefusal refusal_of(ImageFault fault) {
  switch (fault) {
    case ImageFault::None: return FileRefusal::None;
    case ImageFault::Size: return FileRefusal::Size;
    case ImageFault::Layout: return FileRefusal::Layout;
    case ImageFault::Kind: return FileRefusal::Kind;
    case ImageFault::Model: return FileRefusal::Model;
    case ImageFault::Checksum: return FileRefusal::Checksum;
  }
  return FileRefusal::Layout;
}

}  // namespace

FileVerdict check_image_file(const std::filesystem::path& path, uint8_t model_id) {
  FileVerdict verdict;
  verdict.kind = recognise_image_name(path.string());
  // The name is judged before the file is opened, so an unrecognised name or the tool's script is
  // refused even when no such file exists.
  if (verdict.kind == ImageFileKind::Unknown) {
    verdict.refusal = FileRefusal::Name;
    verdict.problem = "the file name names no firmware image";
    return verdict;
  }
  if (verdict.kind == ImageFileKind::DownloadTool) {
    verdict.refusal = FileRefusal::DownloadTool;
    verdict.problem = "DOWNLOAD.BAT belongs to an external download tool";
    return verdict;
  }
  const bool merged = verdict.kind == ImageFileKind::Merged;
  // A merged file gets the larger limit, 2 MiB against 1 MiB, as the refusal text below states.
  const FileRead file = read_image_file(path, merged ? MAX_MERGED_IMAGE_FILE : MAX_SINGLE_IMAGE_FILE);
  if (file.status == UPG_FILE_OPEN_ERROR) {
    verdict.refusal = FileRefusal::Open;
    verdict.problem = "the file could not be opened";
    return verdict;
  }
  // Besides an open error, the only other status read_image_file gives is the too-large one.
  if (file.status != UPG_FILE_VALID) {
    verdict.refusal = FileRefusal::Size;
    verdict.problem = merged ? "larger than 2 MiB" : "larger than 1 MiB";
    return verdict;
  }
  if (merged) {
    // A merged image is checked whole; its fault becomes the refusal, and that refusal is None
    // when the image passes.
    const MergedParse parse = parse_merged_image(file.bytes, model_id, false);
    verdict.refusal = refusal_of(parse.fault);
    verdict.problem = parse.problem;
    return verdict;
  }
  // A DSP image's kind byte is not checked: the flash takes what it is given.
  const int fw_id = verdict.kind == ImageFileKind::Flash ? -1 : FW_ID_MCU;
  const ImageParse parse = parse_single_image(file.bytes, ImageRules{fw_id, model_id, false});
  verdict.refusal = refusal_of(parse.fault);
  verdict.problem = parse.problem;
  return verdict;
}

// A value outside the enum falls back to "load_fw_fail"; None gives "", so a caller can test for
// an empty key.
const char* refusal_text_key(FileRefusal refusal) {
  switch (refusal) {
    case FileRefusal::None: return "";
    case FileRefusal::Name: return "upgrade_refused_name";
    case FileRefusal::DownloadTool: return "update_download_tool";
    case FileRefusal::Open: return "upgrade_refused_open";
    case FileRefusal::Size: return "upgrade_refused_size";
    case FileRefusal::Layout: return "upgrade_refused_layout";
    case FileRefusal::Kind: return "upgrade_refused_kind";
    case FileRefusal::Model: return "upgrade_refused_model";
    case FileRefusal::Checksum: return "upgrade_refused_checksum";
  }
  return "load_fw_fail";
}

}  // namespace rm::upgrade
