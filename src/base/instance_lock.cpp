#include "base/instance_lock.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace rm {

std::string instance_lock_name(std::string_view model_name) {
  if (const char* overridden = std::getenv("RM2260_LOCK_NAME"); overridden != nullptr && *overridden != '\0') {
    return overridden;
  }
  return "PELVARMIX_" + std::string(model_name);
}

std::filesystem::path instance_lock_path(std::string_view name) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = ".";
  return dir / (std::string(name) + ".lock");
}

InstanceLock::InstanceLock(std::filesystem::path file, std::string program)
    : file_(std::move(file)), program_(std::move(program)) {}

LockHolder read_lock_holder(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  LockHolder holder;
  std::string pid;
  if (!std::getline(in, pid)) return holder;
  char* end = nullptr;
  const long value = std::strtol(pid.c_str(), &end, 10);
  if (end == pid.c_str() || *end != '\0' || value <= 0) return holder;
  holder.pid = value;
  std::string program;
  if (std::getline(in, program)) {
    // Only a plain program name is shown; anything else in the file is not trusted as one.
    const bool plain = !program.empty() && program.size() <= 64 &&
                       program.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") ==
                           std::string::npos;
    if (plain) holder.program = program;
  }
  return holder;
}

InstanceLock::~InstanceLock() { release(); }

#ifdef _WIN32

bool InstanceLock::held() const { return handle_ != nullptr; }

bool InstanceLock::acquire() {
  if (held()) return true;
  HANDLE h = CreateFileW(file_.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(h);
    return false;
  }
  // What the file holds is only for people looking at it; the lock is the handle's.
  const std::string note = std::to_string(GetCurrentProcessId()) + "\n" + program_ + "\n";
  DWORD written = 0;
  SetEndOfFile(h);
  WriteFile(h, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
  handle_ = h;
  return true;
}

void InstanceLock::release() {
  if (handle_ == nullptr) return;
  OVERLAPPED at{};
  UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

#else

bool InstanceLock::held() const { return fd_ >= 0; }

bool InstanceLock::acquire() {
  if (held()) return true;
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // What the file holds is only for people looking at it; the lock is the descriptor's.
  const std::string note = std::to_string(::getpid()) + "\n" + program_ + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, note.data(), note.size(), 0);
  }
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

#endif

}  // namespace rm
