#pragma once
// The real transport: hidapi on its hidraw backend.
//
// hidapi keeps per-device state (its last error text) that two threads must not touch at once, so
// every hidapi call on the handle is made under one lock, and only for a moment: a read waits by
// polling the device without a time-out and sleeping a short slice of the clock between polls. Two
// readers and a writer therefore never hold each other up for more than one poll, and close() only
// has to wait for the calls in flight to notice it.
#include <condition_variable>
#include <mutex>

#include "base/clock.h"
#include "link/transport.h"

struct hid_device_;

namespace rm {

class HidapiTransport final : public HidTransport {
 public:
  // Pause between two polls of a waiting read, in clock milliseconds.
  static constexpr int kReadSliceMs = 5;

  explicit HidapiTransport(Clock& clock = steady_clock());
  ~HidapiTransport() override;
  HidapiTransport(const HidapiTransport&) = delete;
  HidapiTransport& operator=(const HidapiTransport&) = delete;

  int init() override;
  std::vector<HidDeviceInfo> enumerate(uint16_t vendor_id, uint16_t product_id) override;
  bool open(uint16_t vendor_id, uint16_t product_id) override;
  bool is_open() const override;

  bool manufacturer_string(std::wstring& out) override;
  bool product_string(std::wstring& out) override;
  bool serial_number_string(std::wstring& out) override;
  bool indexed_string(int index, std::wstring& out) override;

  int set_nonblocking(bool nonblocking) override;
  int write(const uint8_t* data, size_t length) override;
  int read_timeout(uint8_t* data, size_t length, int timeout_ms) override;
  std::string error() override;
  void close() override;

 private:
  // Counts a call in flight; false when the device is closed or closing.
  bool begin_call();
  void end_call();
  template <class Getter>
  bool read_string(Getter getter, std::wstring& out);

  Clock& clock_;
  mutable std::mutex mutex_;  // guards the fields below and every hidapi call on device_
  std::condition_variable calls_done_;
  hid_device_* device_ = nullptr;
  bool closing_ = false;
  int in_flight_ = 0;
  std::string last_error_;
};

}  // namespace rm
