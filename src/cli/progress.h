#pragma once
// Progress of the long runs (the whole read, the whole push) on the error stream: a line with the
// count of commands sent every so often, so that seconds of work are not silence. A transport
// wrapper counts the reports written while a phase is open.
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "link/transport.h"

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
class CountingTransport final : public HidTransport {
 public:
  CountingTransport(HidTransport& inner, Progress& progress) : inner_(inner), progress_(progress) {}
  int init() override { return inner_.init(); }
  std::vector<HidDeviceInfo> enumerate(uint16_t v, uint16_t p) override { return inner_.enumerate(v, p); }
  bool open(uint16_t v, uint16_t p) override { return inner_.open(v, p); }
  bool is_open() const override { return inner_.is_open(); }
  bool manufacturer_string(std::wstring& out) override { return inner_.manufacturer_string(out); }
  bool product_string(std::wstring& out) override { return inner_.product_string(out); }
  bool serial_number_string(std::wstring& out) override { return inner_.serial_number_string(out); }
  bool indexed_string(int index, std::wstring& out) override { return inner_.indexed_string(index, out); }
  int set_nonblocking(bool nonblocking) override { return inner_.set_nonblocking(nonblocking); }
  int write(const uint8_t* data, size_t length) override {
    const int n = inner_.write(data, length);
    if (n > 0) progress_.Tick();
    return n;
  }
  int read_timeout(uint8_t* data, size_t length, int timeout_ms) override {
    return inner_.read_timeout(data, length, timeout_ms);
  }
  std::string error() override { return inner_.error(); }
  void close() override { inner_.close(); }

 private:
  HidTransport& inner_;
  Progress& progress_;
};

}  // namespace rm::cli
