/*
 * Writes each report as one text line to an optional file; while no file is open, writes do
 * nothing.
 */
#include "sim/report_trace.h"

namespace rm::sim {

ReportTrace::~ReportTrace() {
  if (file_) std::fclose(file_);
}

bool ReportTrace::open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void ReportTrace::write(int64_t time_ms, bool outgoing, const uint8_t* data, size_t length) {
  if (!file_) return;
  std::fprintf(file_, "%lld %s", static_cast<long long>(time_ms), outgoing ? "OUT" : "IN");
  for (size_t i = 0; i < length; ++i) std::fprintf(file_, " %02x", data[i]);
  std::fputc('\n', file_);
  // Flushing every line keeps the trace complete if the run stops abruptly.
  std::fflush(file_);
}

}  // namespace rm::sim
