#pragma once
// Optional record of every report that crosses the virtual USB link, one line each:
// "<ms> OUT|IN <hex bytes>". The file can be replayed as a fixture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rm::sim {

class ReportTrace {
 public:
  ReportTrace() = default;
  ~ReportTrace();
  ReportTrace(const ReportTrace&) = delete;
  ReportTrace& operator=(const ReportTrace&) = delete;

  // Starts a new file; false when it cannot be created (tracing then stays off).
  bool open(const std::string& path);
  void write(int64_t time_ms, bool outgoing, const uint8_t* data, size_t length);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace rm::sim
