#pragma once
// A transport that passes every call to another one. Wrappers that watch the traffic (a progress
// count, a record of the reports written) derive from it and override only what they watch.
#include "link/transport.h"

namespace rm {

class ForwardingTransport : public HidTransport {
 public:
  explicit ForwardingTransport(HidTransport& inner) : inner_(inner) {}

  int init() override { return inner_.init(); }
  std::vector<HidDeviceInfo> enumerate(uint16_t v, uint16_t p) override { return inner_.enumerate(v, p); }
  bool open(uint16_t v, uint16_t p) override { return inner_.open(v, p); }
  bool is_open() const override { return inner_.is_open(); }
  bool manufacturer_string(std::wstring& out) override { return inner_.manufacturer_string(out); }
  bool product_string(std::wstring& out) override { return inner_.product_string(out); }
  bool serial_number_string(std::wstring& out) override { return inner_.serial_number_string(out); }
  bool indexed_string(int index, std::wstring& out) override { return inner_.indexed_string(index, out); }
  int set_nonblocking(bool nonblocking) override { return inner_.set_nonblocking(nonblocking); }
  int write(const uint8_t* data, size_t length) override { return inner_.write(data, length); }
  int read_timeout(uint8_t* data, size_t length, int timeout_ms) override {
    return inner_.read_timeout(data, length, timeout_ms);
  }
  std::string error() override { return inner_.error(); }
  void close() override { inner_.close(); }

 private:
  HidTransport& inner_;
};

}  // namespace rm
