#pragma once
// Turns the process-wide log on for one test: a fresh directory holding "savelog.ini" becomes the
// log directory, and text() returns what reached "save.log". Every test gets its own directory, so
// test processes running side by side never share a log file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/log.h"

namespace rm::test {

// Creates a new, empty directory under the system's temporary folder.
inline std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rm-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline size_t count_of(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

class LogCapture {
 public:
  explicit LogCapture(bool timestamps = false) : dir_(make_temp_dir()) {
    std::ofstream(dir_ / "savelog.ini").put('\n');
    rm::log_set_timestamp(timestamps);
    opened_ = rm::log_open(dir_);
  }
  ~LogCapture() {
    rm::log_close();
    rm::log_set_timestamp(true);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool opened() const { return opened_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Closes the log (flushing it) and returns everything written.
  std::string text() {
    rm::log_close();
    return read_file(dir_ / "save.log");
  }

 private:
  std::filesystem::path dir_;
  bool opened_ = false;
};

}  // namespace rm::test
