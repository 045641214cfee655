/*
 * Creates a fresh private folder with mkdtemp, writes image files into it with exclusive,
 * no-follow creation, and removes the folder with its contents when the owning object is
 * destroyed. A move hands over the removal: the moved-from object keeps an empty path, so its
 * destructor does nothing.
 */
#include "upgrade/private_temp_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "base/log.h"

namespace rm::upgrade {

std::optional<PrivateTempDir> PrivateTempDir::create() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  // When no temporary folder can be found, /tmp is used rather than failing.
  if (error) base = "/tmp";
  std::string pattern = (base / "rm2260-upgrade-XXXXXX").string();
  // mkdtemp makes the folder with mode 0700 under a name nobody could have guessed beforehand.
  if (mkdtemp(pattern.data()) == nullptr) {
    logf("cannot create a private temporary folder under %s\n", base.string().c_str());
    return std::nullopt;
  }
  // mkdtemp replaced the X's in place, so pattern now holds the created folder's path.
  return PrivateTempDir(std::filesystem::path(pattern));
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  std::error_code error;
  // Errors are absorbed through error_code so the destructor never throws.
  std::filesystem::remove_all(path_, error);
}

int PrivateTempDir::write_file(std::string_view name, std::span<const uint8_t> bytes,
                               std::filesystem::path& written) const {
  if (bytes.empty()) return IMAGE_WRITE_EMPTY;
  // filename() keeps only the last part of the name, so a name containing folders still lands
  // directly in this folder.
  const std::filesystem::path target = path_ / std::filesystem::path(name).filename();
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return IMAGE_WRITE_CREATE_FAIL;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write error or a zero-byte write ends the loop; the short count is reported below.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The file is closed even after a short write, and a failed close also counts as a short write.
  const bool closed = ::close(fd) == 0;
  if (done < bytes.size() || !closed) return IMAGE_WRITE_SHORT;
  // written is set only on success.
  written = target;
  return IMAGE_WRITE_OK;
}

}  // namespace rm::upgrade
