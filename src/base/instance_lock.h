#pragma once
// The single-instance lock: an advisory lock on one file, taken by the window program and the
// command-line client alike, on what they hold: the hardware amplifier (one lock per user and
// model, in the user's runtime folder), or the state file of a virtual amplifier (a lock named
// after that file, in the same folder). The lock belongs to an open file handle (flock on POSIX, LockFileEx on Windows), so
// the system drops it when its holder ends in any way: a file left by a crashed program, an empty
// or garbled file never blocks a start, while a live holder is always refused.
//
// The file is opened without following a symbolic link and must be a regular file owned by the
// user: a link planted by another user can never make the program write elsewhere, and a file
// another user left is reported as such ("cannot open"), never as a live holder.
#include <filesystem>
#include <optional>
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
// The user's own folder for run-time files: XDG_RUNTIME_DIR when it names an absolute folder, else
// "rm2260-<uid>" in the temporary folder, created private to the user. None when neither is a
// folder of this user's that others cannot write (on POSIX).
std::optional<std::filesystem::path> user_runtime_folder();
// The amplifier's lock file for a name: "<name>.lock" in the user's runtime folder (an empty path
// when there is none: taking that lock then fails with a message).
std::filesystem::path instance_lock_path(std::string_view name);
// The lock file of a virtual amplifier's state file: "rm2260-state-<hash of its absolute path>.lock"
// in the user's runtime folder (an empty path when there is none). Nothing is left beside the file.
std::filesystem::path state_lock_path(const std::filesystem::path& state_file);

// What a holder writes into the lock file: its process id and its program name, one a line.
struct LockHolder {
  long pid = 0;         // 0 when the file names none
  std::string program;  // empty when the file names none
};
// The holder named in a lock file; empty fields for a missing, empty or garbled file.
LockHolder read_lock_holder(const std::filesystem::path& file);

// How the last attempt to take a lock ended.
enum class LockOutcome {
  Taken,
  Held,        // a live program holds it
  CannotOpen,  // the file cannot be opened or is not a private regular file of this user's
};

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
  // cannot be opened at all (outcome() and error() tell which). Never waits.
  bool acquire();
  bool held() const;
  LockOutcome outcome() const { return outcome_; }
  // Why the last acquire() failed, for the user: who holds the lock, or why the file cannot be used.
  std::string error() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void release();

  std::filesystem::path file_;
  std::string program_;
  LockOutcome outcome_ = LockOutcome::Taken;
  std::string open_error_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace rm
