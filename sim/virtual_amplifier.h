#pragma once
// The virtual amplifier behind the HID transport interface: output reports go to the simulated
// firmware (amp_device.h), its answers wait in an input queue like a HID device's, and reads
// take them with a time-out. Plugging, re-enumeration, per-report delays, fault injection and
// an optional trace are handled here. All waiting goes through the injected clock, in short
// slices, so close() from another thread is never held up and a ManualClock makes tests fast.
//
// Thread contract (that of HidTransport): two threads may read at once while a third writes;
// close() may come from any thread and waits for the calls in flight; after close() every call
// fails at once until the device is opened again.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "link/transport.h"
#include "sim/amp_device.h"
#include "sim/amp_options.h"
#include "sim/fault_plan.h"
#include "sim/report_trace.h"

namespace rm::sim {

inline constexpr uint16_t VIRTUAL_VENDOR_ID = 0x0483;
inline constexpr uint16_t VIRTUAL_PRODUCT_ID = 0x5750;
// Reads wait at most this long between looks at the queue and the close flag.
inline constexpr int64_t READ_SLICE_MS = 10;

class VirtualAmplifier final : public HidTransport {
 public:
  // Called with true when the device appears on the bus and false when it leaves it.
  using PlugListener = std::function<void(bool present)>;

  explicit VirtualAmplifier(Clock& clock, AmpOptions options = {});
  ~VirtualAmplifier() override;

  // HidTransport
  int init() override { return 0; }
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

  // Plugging: at any time, from any thread. The listener is called outside the internal lock.
  void set_plug_listener(PlugListener listener);
  void plug_in();
  void plug_out();
  bool present();
  // Lets scheduled events (the return after a re-enumeration) happen without any I/O call.
  void poll();

  void set_faults(const FaultPlan& plan);
  void set_calibration_plan(const CalibrationPlan& plan);
  void set_abnormal_handshake(bool abnormal);

  // Runs f on the firmware state under the internal lock (inspection and set-up by tests).
  template <class F>
  auto with_device(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(device_);
  }

  size_t commands_received() const { return commands_.load(); }
  size_t frames_rejected() const { return rejected_.load(); }
  size_t reports_sent() const { return reports_sent_.load(); }

 private:
  struct Pending {
    int64_t ready_ms;
    std::array<uint8_t, 64> report;
  };
  struct Triggers {
    FaultTrigger drop, delay, corrupt, two_frames, split, not_ready, misorder, wrong_op;
  };
  using Events = std::vector<bool>;

  bool usable_locked() const { return open_ && handle_valid_ && present_; }
  void advance_locked(int64_t now, Events& events);
  void depart_locked(Events& events);
  void fire(const Events& events);
  void process_locked(const uint8_t* frame, size_t length, int64_t now, Events& events);
  void queue_replies_locked(const Request& request, const Outcome& outcome, int64_t now);
  void queue_report_locked(std::vector<uint8_t> bytes, int64_t ready_ms);
  bool read_descriptor(const wchar_t* text, std::wstring& out);

  Clock& clock_;
  AmpOptions options_;

  mutable std::mutex mutex_;
  AmpDevice device_;
  bool present_;
  bool open_ = false;
  bool handle_valid_ = false;
  int64_t depart_at_ = -1;
  int64_t return_at_ = -1;
  std::deque<Pending> input_;
  std::vector<uint8_t> split_rest_;
  FaultPlan faults_;
  Triggers triggers_;
  int commands_to_unplug_ = -1;
  int pieces_to_unplug_ = -1;
  std::string error_;
  ReportTrace trace_;
  PlugListener listener_;
  std::mutex listener_mutex_;

  std::atomic<int> in_flight_{0};
  std::atomic<size_t> commands_{0};
  std::atomic<size_t> rejected_{0};
  std::atomic<size_t> reports_sent_{0};
};

}  // namespace rm::sim
