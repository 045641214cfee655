#pragma once
// The single-instance lock: an advisory lock on one file, taken by the window program and the
// command-line client alike, so that only one program talks to the amplifier at a time. The lock
// belongs to an open file handle (flock on POSIX, LockFileEx on Windows), so the system drops it
// when its holder ends in any way: a file left by a crashed program, an empty or garbled file, or
// one written on another host never blocks a start, while a live holder is always refused.
#include <filesystem>
#include <string>
#include <string_view>

namespace rm {

// The amplifier model the lock is named after; the window and the command-line client share it.
inline constexpr const char* kAmplifierModelName = "RM-2260QPRO";
// Program names written into the lock file.
inline constexpr const char* kWindowProgramName = "rm2260-control";
inline constexpr const char* kCliProgramName = "rm2260-cli";

// "PELVARMIX_<model>", or RM2260_LOCK_NAME when set (tests run side by side with their own names).
std::string instance_lock_name(std::string_view model_name);
// The lock file for a name: "<name>.lock" in the system's temporary folder.
std::filesystem::path instance_lock_path(std::string_view name);

// What a holder writes into the lock file: its process id and its program name, one a line.
struct LockHolder {
  long pid = 0;          // 0 when the file names none
  std::string program;   // empty when the file names none
};
// The holder named in a lock file; empty fields for a missing, empty or garbled file.
LockHolder read_lock_holder(const std::filesystem::path& file);

class InstanceLock {
 public:
  // `program` is written into the file when the lock is taken, so that a program refused the lock
  // can say which program holds the amplifier.
  explicit InstanceLock(std::filesystem::path file, std::string program = {});
  // Releases the lock if held.
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this object now holds the lock; false when a live program holds it, or the file
  // cannot be opened at all. Never waits.
  bool acquire();
  bool held() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void release();

  std::filesystem::path file_;
  std::string program_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace rm
