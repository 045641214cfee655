#pragma once
// A folder only this user can enter (mode 0700), made anew with a random name for one run and
// removed with everything in it when the object goes. Image files written out for an upgrade go
// here, never under a fixed name in a shared folder that another user could have prepared.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace rm::upgrade {

// Results of writing an image out, numbered as the force update reports them.
enum ImageWriteResult : int {
  IMAGE_WRITE_OK = 0,
  IMAGE_WRITE_EMPTY = 3,        // nothing to write
  IMAGE_WRITE_CREATE_FAIL = 5,  // the file could not be created
  IMAGE_WRITE_SHORT = 6,        // fewer bytes written than the image holds
};

class PrivateTempDir {
 public:
  // Under the system's temporary folder (TMPDIR, else /tmp); nullopt when it cannot be made.
  static std::optional<PrivateTempDir> create();
  ~PrivateTempDir();
  PrivateTempDir(PrivateTempDir&& other) noexcept;
  PrivateTempDir& operator=(PrivateTempDir&&) = delete;
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Creates the file (it must not exist yet; links are not followed), mode 0600, and writes the
  // bytes. The full path is returned through `written`.
  int write_file(std::string_view name, std::span<const uint8_t> bytes, std::filesystem::path& written) const;

 private:
  explicit PrivateTempDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace rm::upgrade
