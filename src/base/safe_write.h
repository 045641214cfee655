#pragma once
// Replacing a file so that it always holds either its old content or all of the new one: the
// bytes go to a new file in the same folder, are flushed to the disk, and only then is that file
// renamed over the old one. A crash, a full disk or a failed write leaves the old file as it was.
//
// The file-system steps sit behind FileOps so that a test can make any one of them fail while the
// others reach the real disk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rm {

enum class WriteStep : uint8_t { Create, Write, Flush, Close, Replace };

struct WriteResult {
  bool ok = true;
  WriteStep step = WriteStep::Create;  // the step that failed
  int systemError = 0;                 // errno or GetLastError() of that step
  std::string detail;                  // for the log: the step, the path and the system's text

  static WriteResult Failed(WriteStep step, int systemError, std::string detail);
};

// An open temporary file.
struct TempFile {
  std::filesystem::path path;
  intptr_t handle = -1;  // file descriptor, or HANDLE on Windows
};

// One call per step of a safe write. Each returns 0 or the system's error code.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates a new file with a name of its own choosing in dir; never opens an existing file.
  virtual int CreateTemp(const std::filesystem::path& dir, const std::filesystem::path& stem, TempFile& out) = 0;
  // Writes some of the bytes; `written` tells how many.
  virtual int WriteSome(TempFile& file, const char* data, size_t size, size_t& written) = 0;
  // Puts the file's content on the disk (fsync, FlushFileBuffers).
  virtual int Flush(TempFile& file) = 0;
  virtual int Close(TempFile& file) = 0;
  // Puts the temporary file in the target's place in one step.
  virtual int Replace(const std::filesystem::path& temp, const std::filesystem::path& target) = 0;
  // Best-effort clean-up of a temporary file after a failure.
  virtual void Remove(const std::filesystem::path& path) = 0;
};

// A path as UTF-8 text for the log and for messages, on every platform.
std::string PathText(const std::filesystem::path& path);

// The real file system.
FileOps& SystemFileOps();

// Writes bytes to target safely. A symbolic link is followed, so the file it names is replaced.
WriteResult WriteFileSafely(const std::filesystem::path& target, std::string_view bytes,
                            FileOps& ops = SystemFileOps());

}  // namespace rm
