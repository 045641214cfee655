#pragma once
// Which parser a firmware file goes to, decided by its base name alone. Both '\' and '/' end a
// folder name on every platform, so a path typed in either form is read the same way.
#include <string>
#include <string_view>

namespace rm::upgrade {

enum class ImageFileKind {
  Unknown,
  Bootloader,    // "BL_UPG.BIN"
  Flash,         // "FLASH_UPG.BIN"
  Mcu,           // "MCU_UPG.BIN"
  Merged,        // "UPG_FW.BIN"
  DownloadTool,  // "DOWNLOAD.BAT": an external download tool's script, not a firmware image
};

// The text after the last '\' or '/' (the whole text when it has neither).
std::string_view image_base_name(std::string_view path);

// The first recognised name the upper-cased base name contains, in the order listed above; a
// firmware name wins over the download tool's.
ImageFileKind recognise_image_name(std::string_view path);

}  // namespace rm::upgrade
