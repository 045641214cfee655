#pragma once
// Reads a firmware file whole, refusing one larger than its layout allows before reading it.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rm::upgrade {

struct FileRead {
  int status = 0;  // UPG_FILE_VALID, UPG_FILE_OPEN_ERROR or UPG_FILE_INVALID (too large)
  std::vector<uint8_t> bytes;
};

FileRead read_image_file(const std::filesystem::path& path, size_t max_size);

}  // namespace rm::upgrade
