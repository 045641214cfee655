/*
 * Loads a firmware file into memory in one read, after checking that it is a regular file no
 * larger than the caller's limit; every failure leaves the bytes empty and sets a status.
 */
#include "upgrade/image_file.h"

#include <fstream>

#include "upgrade/upgrade_codes.h"

namespace rm::upgrade {

FileRead read_image_file(const std::filesystem::path& path, size_t max_size) {
  FileRead result;
  std::error_code error;
  // A missing path, a folder or a failed check all count as an open error; the error_code keeps
  // the check from throwing.
  if (!std::filesystem::is_regular_file(path, error)) {
    result.status = UPG_FILE_OPEN_ERROR;
    return result;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    result.status = UPG_FILE_OPEN_ERROR;
    return result;
  }
  // The stream was opened at its end, so tellg gives the size, which is compared before any memory
  // is allocated.
  const std::streamoff size = in.tellg();
  if (size < 0) {
    result.status = UPG_FILE_OPEN_ERROR;
    return result;
  }
  if (static_cast<uint64_t>(size) > max_size) {
    result.status = UPG_FILE_INVALID;
    return result;
  }
  result.bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(result.bytes.data()), size)) {
    result.bytes.clear();
    result.status = UPG_FILE_OPEN_ERROR;
    return result;
  }
  result.status = UPG_FILE_VALID;
  return result;
}

}  // namespace rm::upgrade
