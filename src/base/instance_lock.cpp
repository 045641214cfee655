#include "base/instance_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rm {

std::string instance_lock_name(std::string_view model_name) {
  if (const char* overridden = std::getenv("RM2260_LOCK_NAME"); overridden != nullptr && *overridden != '\0') {
    return overridden;
  }
  return "PELVARMIX_" + std::string(model_name);
}

namespace {

#ifndef _WIN32
// A folder fit for a lock: a real folder (not a link), the user's own, that nobody else can write to.
bool private_folder(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
#endif

}  // namespace

std::optional<std::filesystem::path> user_runtime_folder() {
  std::error_code ec;
#ifdef _WIN32
  // The temporary folder is the user's own on Windows.
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) return std::nullopt;
  return dir;
#else
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    if (private_folder(runtime)) return std::filesystem::path(runtime);
  }
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  const std::filesystem::path dir = temp / ("rm2260-" + std::to_string(::geteuid()));
  // Made private at once; one made first by someone else fails the check below and is not used.
  ::mkdir(dir.c_str(), 0700);
  if (!private_folder(dir)) return std::nullopt;
  return dir;
#endif
}

std::filesystem::path instance_lock_path(std::string_view name) {
  const std::optional<std::filesystem::path> dir = user_runtime_folder();
  if (!dir) return {};
  return *dir / (std::string(name) + ".lock");
}

std::filesystem::path state_lock_path(const std::filesystem::path& state_file) {
  const std::optional<std::filesystem::path> dir = user_runtime_folder();
  if (!dir) return {};
  // One lock per file, however it is named: the path made absolute, links resolved as far as the
  // file exists, then hashed (FNV-1a) into a name of fixed length.
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(state_file, ec), ec);
  if (ec) canonical = state_file;
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : canonical.string()) hash = (hash ^ byte) * 0x100000001b3ull;
  char name[40];
  std::snprintf(name, sizeof name, "rm2260-state-%016llx.lock", static_cast<unsigned long long>(hash));
  return *dir / name;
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

std::string InstanceLock::error() const {
  switch (outcome_) {
    case LockOutcome::Taken: return {};
    case LockOutcome::Held: {
      const LockHolder holder = read_lock_holder(file_);
      std::string who = holder.program.empty() ? std::string("another program") : holder.program;
      if (holder.pid > 0) who += " (process " + std::to_string(holder.pid) + ")";
      return "held by " + who;
    }
    case LockOutcome::CannotOpen:
      if (file_.empty()) return "no private folder for the lock file (set XDG_RUNTIME_DIR)";
      return "cannot use the lock file " + file_.string() + ": " + open_error_;
  }
  return {};
}

#ifdef _WIN32

bool InstanceLock::held() const { return handle_ != nullptr; }

bool InstanceLock::acquire() {
  if (held()) return true;
  outcome_ = LockOutcome::CannotOpen;
  if (file_.empty()) return false;
  HANDLE h = CreateFileW(file_.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    open_error_ = "error " + std::to_string(GetLastError());
    return false;
  }
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(h);
    outcome_ = LockOutcome::Held;
    return false;
  }
  // What the file holds is only for people looking at it; the lock is the handle's.
  const std::string note = std::to_string(GetCurrentProcessId()) + "\n" + program_ + "\n";
  DWORD written = 0;
  SetEndOfFile(h);
  WriteFile(h, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
  handle_ = h;
  outcome_ = LockOutcome::Taken;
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
  outcome_ = LockOutcome::CannotOpen;
  if (file_.empty()) return false;
  // No link is followed and nothing blocks (a FIFO planted under the name): only a regular file of
  // this user's is ever written.
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    open_error_ = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    open_error_ = S_ISREG(st.st_mode) ? "it belongs to another user" : "it is not a regular file";
    ::close(fd);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      outcome_ = LockOutcome::Held;
    } else {
      open_error_ = std::strerror(why);
    }
    return false;
  }
  // What the file holds is only for people looking at it; the lock is the descriptor's.
  const std::string note = std::to_string(::getpid()) + "\n" + program_ + "\n";
  if (::ftruncate(fd, 0) == 0) { [[maybe_unused]] const ssize_t written = ::pwrite(fd, note.data(), note.size(), 0); }
  fd_ = fd;
  outcome_ = LockOutcome::Taken;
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
