#pragma once
// Progress of the long runs (the whole read, the whole push) on the error stream: a line with the
// count of commands sent every so often, so that seconds of work are not silence. A transport
// wrapper counts the reports written while a phase is open.
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "link/forwarding_transport.h"

namespace rm::cli {

class Progress {
 public:
  static constexpr size_t kLineEvery = 250;

  Progress(std::ostream& err, bool quiet) : err_(err), quiet_(quiet) {}
  void Begin(std::string label);
  // One command written; called on whichever thread writes.
  void Tick();
  // Closes the phase with its final count.
  void End();
  size_t count() const;

 private:
  std::ostream& err_;
  const bool quiet_;
  mutable std::mutex mutex_;
  std::string label_;
  size_t count_ = 0;
};

// Passes every call to the transport it wraps; writes are counted on the progress.
class CountingTransport final : public ForwardingTransport {
 public:
  CountingTransport(HidTransport& inner, Progress& progress) : ForwardingTransport(inner), progress_(progress) {}
  int write(const uint8_t* data, size_t length) override {
    const int n = ForwardingTransport::write(data, length);
    if (n > 0) progress_.Tick();
    return n;
  }

 private:
  Progress& progress_;
};

}  // namespace rm::cli
