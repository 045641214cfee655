/*
 * Chooses an image kind by upper-casing the base name and looking for each known image name
 * anywhere in it, so "old_mcu_upg.bin" is recognised as Mcu.
 */
#include "upgrade/image_name.h"

#include <utility>

namespace rm::upgrade {

std::string_view image_base_name(std::string_view path) {
  // Either separator counts, so "C:\fw/MCU_UPG.BIN" gives "MCU_UPG.BIN".
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

ImageFileKind recognise_image_name(std::string_view path) {
  std::string upper(image_base_name(path));
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static constexpr std::pair<const char*, ImageFileKind> kNames[] = {
      {"BL_UPG.BIN", ImageFileKind::Bootloader},     {"FLASH_UPG.BIN", ImageFileKind::Flash},
      {"MCU_UPG.BIN", ImageFileKind::Mcu},           {"UPG_FW.BIN", ImageFileKind::Merged},
      {"DOWNLOAD.BAT", ImageFileKind::DownloadTool},
  };
  // The match is a substring search in table order, so the first listed name found wins.
  for (const auto& [name, kind] : kNames)
    if (upper.find(name) != std::string::npos) return kind;
  return ImageFileKind::Unknown;
}

}  // namespace rm::upgrade
