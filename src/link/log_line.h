#pragma once
// Builds one log line from several printf-style pieces and writes it with a single log call, so the
// pieces stay together and lines of other threads cannot land between them.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/log.h"

namespace rm {

class LogLine {
 public:
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char piece[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(piece, sizeof piece, fmt, args);
    va_end(args);
    if (n > 0) text_.append(piece, static_cast<size_t>(n) < sizeof piece ? static_cast<size_t>(n) : sizeof piece - 1);
  }
  // Writes the line, ended by a newline.
  void write() const { logf("%s\n", text_.c_str()); }

 private:
  std::string text_;
};

}  // namespace rm
