#pragma once
// The checks a firmware file must pass before anything is done for its transfer: a recognised name,
// a readable file of the right size, the kind its name promises, this amplifier's model and a
// matching checksum. The same checks the transfer's start runs, without the amplifier, so a file
// that would be refused costs neither a backup nor a trip into upgrade mode, and the user hears why.
#include <cstdint>
#include <filesystem>
#include <string>

#include "upgrade/firmware_image.h"
#include "upgrade/image_name.h"

namespace rm::upgrade {

enum class FileRefusal {
  None,
  Name,          // the name contains no firmware image name
  DownloadTool,  // an external download tool's script
  Open,          // not found, or not readable
  Size,
  Layout,
  Kind,
  Model,
  Checksum,
};

struct FileVerdict {
  FileRefusal refusal = FileRefusal::None;
  ImageFileKind kind = ImageFileKind::Unknown;
  std::string problem;  // for the log; empty when accepted
  bool accepted() const { return refusal == FileRefusal::None; }
};

FileVerdict check_image_file(const std::filesystem::path& path, uint8_t model_id = PC_MODEL_ID);

// The language key of the text that tells the user why ("upgrade_refused_checksum"); "" when accepted.
const char* refusal_text_key(FileRefusal refusal);

}  // namespace rm::upgrade
