#include "base/safe_write.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

#include "base/printable_text.h"

#ifdef _WIN32
#define NOMINMAX  // std::min and std::max stay usable
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rm {

namespace fs = std::filesystem;

namespace {

const char* StepName(WriteStep step) {
  switch (step) {
    case WriteStep::Create: return "create";
    case WriteStep::Write: return "write";
    case WriteStep::Flush: return "flush";
    case WriteStep::Close: return "close";
    case WriteStep::Replace: return "replace";
  }
  return "?";
}

// A name no other writer of this or another process picks at the same moment; creation with
// "must not exist" settles the rare clash, and the caller tries again.
fs::path TempName(const fs::path& dir, const fs::path& stem) {
  static std::atomic<uint32_t> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  const std::string suffix =
      ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter++) + "-" + std::to_string(random() % 1000000u);
  fs::path name = ".";
  name += stem.native();
  name += suffix;
  return dir / name;
}

// Whether the process that made a temporary file is still running; where that cannot be told,
// it counts as running, so a file some writer may still use is never removed.
bool WriterAlive(unsigned long pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
#else
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

// Removes the temporary files of target's name that a writer killed mid-way left behind (those of a
// process no longer running), so crashes do not pile them up beside the user's files.
void RemoveLeftoverTemps(const fs::path& dir, const fs::path& stem) {
  std::string prefix = ".";
  prefix += stem.filename().string();
  prefix += ".tmp-";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* rest = nullptr;
    const unsigned long pid = std::strtoul(name.c_str() + prefix.size(), &rest, 10);
    if (rest == name.c_str() + prefix.size() || *rest != '-' || WriterAlive(pid)) continue;
    std::error_code removed;
    if (it->is_regular_file(removed)) fs::remove(it->path(), removed);
  }
}

constexpr int kTempAttempts = 16;
#ifdef _WIN32
constexpr int kDiskFull = ERROR_DISK_FULL;
#else
constexpr int kDiskFull = ENOSPC;
#endif

#ifdef _WIN32

class SystemOps final : public FileOps {
 public:
  int CreateTemp(const fs::path& dir, const fs::path& stem, TempFile& out) override {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
      const fs::path path = TempName(dir, stem);
      HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        out.path = path;
        out.handle = reinterpret_cast<intptr_t>(h);
        return 0;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return static_cast<int>(error);
    }
    return static_cast<int>(ERROR_FILE_EXISTS);
  }
  int WriteSome(TempFile& file, const char* data, size_t size, size_t& written) override {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(file.handle), data, chunk, &done, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    written = done;
    return 0;
  }
  int Flush(TempFile& file) override {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(file.handle)) ? 0 : static_cast<int>(GetLastError());
  }
  int Close(TempFile& file) override {
    const bool ok = CloseHandle(reinterpret_cast<HANDLE>(file.handle));
    file.handle = -1;
    return ok ? 0 : static_cast<int>(GetLastError());
  }
  int Replace(const fs::path& temp, const fs::path& target) override {
    // ReplaceFileW keeps the old file's attributes and security; it needs an existing target.
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return 0;
    }
    if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return static_cast<int>(GetLastError());
  }
  void Remove(const fs::path& path) override { DeleteFileW(path.c_str()); }
};

#else

class SystemOps final : public FileOps {
 public:
  int CreateTemp(const fs::path& dir, const fs::path& stem, TempFile& out) override {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
      const fs::path path = TempName(dir, stem);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        out.path = path;
        out.handle = fd;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  int WriteSome(TempFile& file, const char* data, size_t size, size_t& written) override {
    written = 0;
    const ssize_t n = ::write(static_cast<int>(file.handle), data, size);
    if (n < 0) return errno == EINTR ? 0 : errno;
    written = static_cast<size_t>(n);
    return 0;
  }
  int Flush(TempFile& file) override { return ::fsync(static_cast<int>(file.handle)) == 0 ? 0 : errno; }
  int Close(TempFile& file) override {
    const int rc = ::close(static_cast<int>(file.handle));
    file.handle = -1;
    return rc == 0 ? 0 : errno;
  }
  int Replace(const fs::path& temp, const fs::path& target) override {
    // The new file keeps the permissions of the one it replaces, so a private file stays private.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) ::chmod(temp.c_str(), old.st_mode & 07777);
    if (::rename(temp.c_str(), target.c_str()) != 0) return errno;
    // The rename itself reaches the disk only with the folder's entry; a failure here leaves a
    // complete file either way, so it is not reported.
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return 0;
  }
  void Remove(const fs::path& path) override { ::unlink(path.c_str()); }
};

#endif

fs::path ResolvedTarget(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(target, ec)) return target;
  fs::path real = fs::canonical(target, ec);
  return ec ? target : real;
}

}  // namespace

WriteResult WriteResult::Failed(WriteStep step, int systemError, std::string detail) {
  WriteResult r;
  r.ok = false;
  r.step = step;
  r.systemError = systemError;
  r.detail = StepName(step);
  r.detail += ' ';
  r.detail += detail;
  r.detail += ": ";
  r.detail += std::system_category().message(systemError);
  return r;
}

std::string PathText(const fs::path& path) {
  // Shown in messages and logs: a control character in a file name must not reach a terminal.
  const std::u8string text = path.u8string();
  return PrintableText(std::string(text.begin(), text.end()));
}

FileOps& SystemFileOps() {
  static SystemOps ops;
  return ops;
}

WriteResult WriteFileSafely(const fs::path& requested, std::string_view bytes, FileOps& ops) {
  const fs::path target = ResolvedTarget(requested);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  TempFile temp;
  if (const int rc = ops.CreateTemp(dir, target.filename(), temp); rc != 0) {
    return WriteResult::Failed(WriteStep::Create, rc, "a temporary file in " + PathText(dir));
  }
  auto abandon = [&](WriteStep step, int rc) {
    if (temp.handle != -1) ops.Close(temp);
    ops.Remove(temp.path);
    return WriteResult::Failed(step, rc, PathText(temp.path));
  };

  size_t done = 0;
  while (done < bytes.size()) {
    size_t written = 0;
    const int rc = ops.WriteSome(temp, bytes.data() + done, bytes.size() - done, written);
    if (rc != 0) return abandon(WriteStep::Write, rc);
    // A write that makes no progress would loop for ever; the disk is as good as full.
    if (written == 0) return abandon(WriteStep::Write, kDiskFull);
    done += written;
  }
  if (const int rc = ops.Flush(temp); rc != 0) return abandon(WriteStep::Flush, rc);
  if (const int rc = ops.Close(temp); rc != 0) return abandon(WriteStep::Close, rc);
  if (const int rc = ops.Replace(temp.path, target); rc != 0) {
    ops.Remove(temp.path);
    return WriteResult::Failed(WriteStep::Replace, rc, PathText(target));
  }
  RemoveLeftoverTemps(dir, target.filename());
  return {};
}

}  // namespace rm
