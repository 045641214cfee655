#pragma once
// A scripted HidTransport for tests. It records every output report written, returns queued input
// reports from read_timeout, and can be told to fail in each of the ways the link must survive.
// It keeps the transport thread contract: reads wait in short slices of the injected clock, so a
// ManualClock makes long time-outs pass at once; close() waits for the calls in flight.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "link/transport.h"

namespace rm::test {

using InReport = std::array<uint8_t, 64>;
using WrittenReport = std::array<uint8_t, 65>;

// Pads bytes with zeros to one 64-byte input report (longer input is cut).
inline InReport make_in_report(const std::vector<uint8_t>& bytes) {
  InReport r{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), r.size()), r.begin());
  return r;
}

class FakeTransport final : public HidTransport {
 public:
  // Length of one wait slice of read_timeout, in clock milliseconds.
  static constexpr int kReadSliceMs = 10;
  // Real-time bound on the test-side synchronisation helpers, so a broken test fails instead of hanging.
  static constexpr std::chrono::seconds kTestGuard{10};

  // Answers a written report with zero or more input reports (queued before write returns). It runs
  // under the fake's lock and must not call back into the fake.
  using Responder = std::function<std::vector<InReport>(const WrittenReport&)>;

  explicit FakeTransport(Clock& clock) : clock_(clock) {}

  // ---- Script ---------------------------------------------------------------------------------
  void set_init_result(int result) {
    with_lock([&] { init_result_ = result; });
  }
  // open() fails (no device opened); the device may still be listed by enumerate().
  void set_open_fails(bool fails) {
    with_lock([&] { open_fails_ = fails; });
  }
  // Whether enumerate() lists a device with the asked ids.
  void set_device_listed(bool listed) {
    with_lock([&] { device_listed_ = listed; });
  }
  // The first `count` of manufacturer, product, serial number and indexed string 1 are unreadable.
  void set_unreadable_strings(int count) {
    with_lock([&] { unreadable_strings_ = count; });
  }
  void set_nonblocking_result(int result) {
    with_lock([&] { nonblocking_result_ = result; });
  }
  void set_write_fails(bool fails) {
    with_lock([&] { write_fails_ = fails; });
  }
  void set_error_text(std::string text) {
    with_lock([&] { error_text_ = std::move(text); });
  }
  void set_responder(Responder responder) {
    with_lock([&] { responder_ = std::move(responder); });
  }

  void set_strings(std::wstring manufacturer, std::wstring product, std::wstring serial, std::wstring indexed1) {
    with_lock([&] {
      manufacturer_ = std::move(manufacturer);
      product_ = std::move(product);
      serial_ = std::move(serial);
      indexed1_ = std::move(indexed1);
    });
  }

  // Queues one input report (zero padded) for a later read.
  void push_input(const std::vector<uint8_t>& bytes) { push_report(make_in_report(bytes)); }
  void push_report(const InReport& report) {
    std::lock_guard lock(mutex_);
    inputs_.push_back(Input{static_cast<int>(report.size()), report});
    cv_.notify_all();
  }
  // Queues one failing read (hid_read_timeout returning -1).
  void push_read_error() {
    std::lock_guard lock(mutex_);
    inputs_.push_back(Input{-1, {}});
    cv_.notify_all();
  }

  // From now on every write blocks until release_writes() (or close()).
  void hold_writes() {
    with_lock([&] { hold_writes_ = true; });
  }
  void release_writes() {
    std::lock_guard lock(mutex_);
    hold_writes_ = false;
    cv_.notify_all();
  }
  // Waits (real time, bounded) until a writer is blocked in write(); false when none came.
  bool wait_for_held_writer() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kTestGuard, [&] { return held_writers_ > 0; });
  }
  // Waits (real time, bounded) until at least `count` reads are in progress.
  bool wait_for_readers(int count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kTestGuard, [&] { return readers_ >= count; });
  }
  // Waits (real time, bounded) until at least `count` reports have been written.
  bool wait_for_writes(size_t count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kTestGuard, [&] { return written_.size() >= count; });
  }

  // ---- Observations ---------------------------------------------------------------------------
  std::vector<WrittenReport> written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }
  size_t write_count() const {
    std::lock_guard lock(mutex_);
    return written_.size();
  }
  size_t pending_inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_.size();
  }
  int open_calls() const {
    std::lock_guard lock(mutex_);
    return open_calls_;
  }
  int close_calls() const {
    std::lock_guard lock(mutex_);
    return close_calls_;
  }
  int read_calls() const {
    std::lock_guard lock(mutex_);
    return read_calls_;
  }
  bool nonblocking() const {
    std::lock_guard lock(mutex_);
    return nonblocking_;
  }

  // ---- HidTransport ---------------------------------------------------------------------------
  int init() override {
    std::lock_guard lock(mutex_);
    return init_result_;
  }

  std::vector<HidDeviceInfo> enumerate(uint16_t vendor_id, uint16_t product_id) override {
    std::lock_guard lock(mutex_);
    if (!device_listed_) return {};
    HidDeviceInfo info;
    info.path = "/dev/hidraw-fake";
    info.vendor_id = vendor_id;
    info.product_id = product_id;
    info.serial_number = serial_;
    info.manufacturer = manufacturer_;
    info.product = product_;
    return {info};
  }

  bool open(uint16_t, uint16_t) override {
    std::lock_guard lock(mutex_);
    ++open_calls_;
    if (open_fails_ || open_) return false;
    open_ = true;
    return true;
  }

  bool is_open() const override {
    std::lock_guard lock(mutex_);
    return open_;
  }

  bool manufacturer_string(std::wstring& out) override { return descriptor(0, manufacturer_, out); }
  bool product_string(std::wstring& out) override { return descriptor(1, product_, out); }
  bool serial_number_string(std::wstring& out) override { return descriptor(2, serial_, out); }
  bool indexed_string(int index, std::wstring& out) override {
    return index == 1 ? descriptor(3, indexed1_, out) : false;
  }

  int set_nonblocking(bool nonblocking) override {
    std::lock_guard lock(mutex_);
    if (!open_) return -1;
    nonblocking_ = nonblocking;
    return nonblocking_result_;
  }

  int write(const uint8_t* data, size_t length) override {
    std::unique_lock lock(mutex_);
    if (!open_) return -1;
    ++in_flight_;
    if (hold_writes_) {
      ++held_writers_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return !hold_writes_ || closing_; });
      --held_writers_;
    }
    int result = -1;
    if (!closing_ && !write_fails_) {
      WrittenReport report{};
      std::copy_n(data, std::min(length, report.size()), report.begin());
      written_.push_back(report);
      if (responder_) {
        for (const InReport& reply : responder_(report))
          inputs_.push_back(Input{static_cast<int>(reply.size()), reply});
      }
      result = static_cast<int>(length);
    }
    finish_call();
    return result;
  }

  int read_timeout(uint8_t* data, size_t length, int timeout_ms) override {
    std::unique_lock lock(mutex_);
    if (!open_ || closing_) return -1;
    ++in_flight_;
    ++read_calls_;
    ++readers_;
    cv_.notify_all();
    const int64_t deadline = clock_.now_ms() + timeout_ms;
    int result = 0;
    for (;;) {
      if (closing_) {
        result = -1;
        break;
      }
      if (!inputs_.empty()) {
        const Input input = inputs_.front();
        inputs_.pop_front();
        if (input.result > 0) {
          const size_t n = std::min(length, input.data.size());
          std::copy_n(input.data.begin(), n, data);
          result = static_cast<int>(n);
        } else {
          result = input.result;
        }
        break;
      }
      const int64_t left = deadline - clock_.now_ms();
      if (timeout_ms >= 0 && left <= 0) break;
      const int64_t slice = timeout_ms < 0 ? kReadSliceMs : std::min<int64_t>(left, kReadSliceMs);
      lock.unlock();
      clock_.sleep_ms(slice);
      lock.lock();
    }
    --readers_;
    finish_call();
    return result;
  }

  std::string error() override {
    std::lock_guard lock(mutex_);
    return error_text_;
  }

  void close() override {
    std::unique_lock lock(mutex_);
    ++close_calls_;
    if (!open_) return;
    closing_ = true;
    cv_.notify_all();
    // Waits for the calls in flight; they notice closing_ within one slice.
    cv_.wait(lock, [&] { return in_flight_ == 0; });
    open_ = false;
    closing_ = false;
    nonblocking_ = false;
  }

 private:
  struct Input {
    int result;
    InReport data;
  };

  template <class F>
  void with_lock(F&& f) {
    std::lock_guard lock(mutex_);
    f();
  }

  bool descriptor(int position, const std::wstring& value, std::wstring& out) {
    std::lock_guard lock(mutex_);
    if (!open_ || position < unreadable_strings_) return false;
    out = value;
    return true;
  }

  // Called with the lock held at the end of write/read.
  void finish_call() {
    --in_flight_;
    cv_.notify_all();
  }

  Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;

  int init_result_ = 0;
  bool open_fails_ = false;
  bool device_listed_ = true;
  int unreadable_strings_ = 0;
  int nonblocking_result_ = 0;
  bool write_fails_ = false;
  bool hold_writes_ = false;
  std::string error_text_ = "fake write error";
  std::wstring manufacturer_ = L"Fake Audio";
  std::wstring product_ = L"Fake DSP Amplifier";
  std::wstring serial_ = L"0001";
  std::wstring indexed1_ = L"Fake Audio";
  Responder responder_;

  bool open_ = false;
  bool closing_ = false;
  bool nonblocking_ = false;
  int in_flight_ = 0;
  int held_writers_ = 0;
  int readers_ = 0;
  int open_calls_ = 0;
  int close_calls_ = 0;
  int read_calls_ = 0;
  std::deque<Input> inputs_;
  std::vector<WrittenReport> written_;
};

}  // namespace rm::test
