/*
 * Simulates the amplifier as a HID device on a shared clock: write() parses each output report
 * into a request, lets the device model answer it and queues the framed replies as 64-byte input
 * reports stamped with the time they become readable, and read_timeout() hands them out once that
 * time has passed. Presence is simulated as well: a reply that restarts the device schedules a
 * departure and a return, which every public call applies first through advance_locked(). Shared
 * state sits under mutex_, while plug events are gathered during a call and fired to the listener
 * only after mutex_ is released. A FaultPlan can drop, delay, corrupt, pair, split or mislabel
 * replies, and can unplug the device after a set count.
 */
#include "sim/virtual_amplifier.h"

#include <algorithm>

#include "link/frame.h"

namespace rm::sim {

namespace {

// Size of one input report, and the most frame bytes taken from an output report after its report
// id.
constexpr size_t IN_REPORT = 64;
constexpr wchar_t kManufacturer[] = L"Virtual Amplifier";
constexpr wchar_t kProduct[] = L"RM-2260QPRO";
constexpr wchar_t kSerial[] = L"VA2260-000001";
constexpr wchar_t kInterface[] = L"DSP Control";

// Counts a call in flight for close() to wait on.
class InFlight {
 public:
  // The count goes up on construction and down on destruction, so it also drops when a call leaves
  // through any of its returns.
  explicit InFlight(std::atomic<int>& counter) : counter_(counter) { ++counter_; }
  ~InFlight() { --counter_; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  std::atomic<int>& counter_;
};

// Layout: sync bytes 0xAA 0x55, a length counting class, sub, op and payload, those fields, then
// the checksum. A 2-byte payload gives a 9-byte frame with length byte 5.
std::vector<uint8_t> frame_bytes(const Reply& r) {
  std::vector<uint8_t> f(r.payload.size() + 7);
  f[0] = 0xAA;
  f[1] = 0x55;
  f[2] = static_cast<uint8_t>(r.payload.size() + 3);
  f[3] = r.cls;
  f[4] = r.sub;
  f[5] = r.op;
  std::copy(r.payload.begin(), r.payload.end(), f.begin() + 6);
  f.back() = frame_checksum(r.cls, r.sub, r.op, r.payload.data(), r.payload.size());
  return f;
}

// The firmware's own reading of an output report: sync bytes, a length of 3 … 61, a frame that
// ends inside the report and a checksum that brings the byte sum from the length on to zero.
bool parse_frame(const uint8_t* b, size_t n, Request& out) {
  // Example: length 5 means class, sub, op, two payload bytes and a checksum at index 8, so the
  // report must hold at least 9 bytes; the test 3 + length >= n rejects a checksum that would fall
  // outside it.
  if (n < 7 || b[0] != 0xAA || b[1] != 0x55) return false;
  const size_t length = b[2];
  if (length < 3 || length > 61 || 3 + length >= n) return false;
  uint8_t sum = 0;
  // The sum covers the length byte, header, payload and checksum, wrapping at 256.
  for (size_t i = 2; i <= 3 + length; ++i) sum = static_cast<uint8_t>(sum + b[i]);
  if (sum != 0) return false;
  out.cls = b[3];
  out.sub = b[4];
  out.op = b[5];
  // The payload is length − 3 bytes and ends just before the checksum.
  out.payload.assign(b + 6, b + 3 + length);
  return true;
}

// Only SET commands count as pieces: MCU sub 0x03 or 0xA2, and flash sub 0x04. The piece-count
// unplug and the misorder fault act only on these.
bool is_firmware_piece(const Request& r) {
  return r.op == OPC_SET &&
         ((r.cls == CLS_MCU && (r.sub == 0x03 || r.sub == 0xA2)) || (r.cls == CLS_FLASH && r.sub == 0x04));
}

}  // namespace

VirtualAmplifier::VirtualAmplifier(Clock& clock, AmpOptions options)
    : clock_(clock), options_(std::move(options)), device_(options_), present_(options_.plugged) {
  // A trace file that cannot be created leaves tracing off, and the constructor does not report
  // it.
  if (!options_.trace_path.empty()) trace_.open(options_.trace_path);
}

VirtualAmplifier::~VirtualAmplifier() { close(); }

// Callers invoke this only after releasing mutex_, so a listener may call back into this object;
// listener_mutex_ keeps set_plug_listener from swapping the listener during the calls.
void VirtualAmplifier::fire(const Events& events) {
  if (events.empty()) return;
  std::lock_guard<std::mutex> lock(listener_mutex_);
  if (!listener_) return;
  for (bool present : events) listener_(present);
}

void VirtualAmplifier::depart_locked(Events& events) {
  // A second departure adds no second event.
  if (!present_) return;
  present_ = false;
  // A later return does not restore the handle; only open() sets handle_valid_ again.
  handle_valid_ = false;
  input_.clear();
  split_rest_.clear();
  events.push_back(false);
}

void VirtualAmplifier::advance_locked(int64_t now, Events& events) {
  if (depart_at_ >= 0 && now >= depart_at_) {
    depart_at_ = -1;
    depart_locked(events);
  }
  // A return is applied only once no departure is pending, so a single call that is past both
  // times yields false and then true. Example: a restart at 100 ms with a 50 ms departure delay
  // and a 200 ms gap means gone at 150 and back at 350.
  if (depart_at_ < 0 && return_at_ >= 0 && now >= return_at_) {
    return_at_ = -1;
    present_ = true;
    device_.on_reenumerated();
    events.push_back(true);
  }
}

void VirtualAmplifier::poll() {
  Events events;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    advance_locked(clock_.now_ms(), events);
  }
  fire(events);
}

std::vector<HidDeviceInfo> VirtualAmplifier::enumerate(uint16_t vendor_id, uint16_t product_id) {
  Events events;
  std::vector<HidDeviceInfo> found;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    advance_locked(clock_.now_ms(), events);
    // A zero id acts as a wildcard here, but open() needs both ids to match exactly.
    const bool match =
        (vendor_id == 0 || vendor_id == VIRTUAL_VENDOR_ID) && (product_id == 0 || product_id == VIRTUAL_PRODUCT_ID);
    if (present_ && match) {
      found.push_back(
          HidDeviceInfo{"virtual-amplifier", VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID, kSerial, kManufacturer, kProduct});
    }
  }
  fire(events);
  return found;
}

bool VirtualAmplifier::open(uint16_t vendor_id, uint16_t product_id) {
  Events events;
  bool opened = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    advance_locked(clock_.now_ms(), events);
    if (!present_ || vendor_id != VIRTUAL_VENDOR_ID || product_id != VIRTUAL_PRODUCT_ID) {
      error_ = "no such device";
    } else {
      open_ = true;
      handle_valid_ = true;
      // Reports queued for an earlier handle are discarded.
      input_.clear();
      split_rest_.clear();
      opened = true;
    }
  }
  fire(events);
  return opened;
}

bool VirtualAmplifier::is_open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

bool VirtualAmplifier::read_descriptor(const wchar_t* text, std::wstring& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable_locked() || !options_.descriptors_readable) {
    error_ = "descriptor string unreadable";
    return false;
  }
  out = text;
  return true;
}

bool VirtualAmplifier::manufacturer_string(std::wstring& out) { return read_descriptor(kManufacturer, out); }
bool VirtualAmplifier::product_string(std::wstring& out) { return read_descriptor(kProduct, out); }
bool VirtualAmplifier::serial_number_string(std::wstring& out) { return read_descriptor(kSerial, out); }
bool VirtualAmplifier::indexed_string(int index, std::wstring& out) {
  // Index 1 gives the manufacturer; any other index gives the interface string.
  return read_descriptor(index == 1 ? kManufacturer : kInterface, out);
}

// The flag is ignored; how long a read waits depends only on the timeout passed to read_timeout().
int VirtualAmplifier::set_nonblocking(bool) {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_ ? 0 : -1;
}

std::string VirtualAmplifier::error() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

int VirtualAmplifier::write(const uint8_t* data, size_t length) {
  InFlight guard(in_flight_);
  Events events;
  bool accepted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    advance_locked(clock_.now_ms(), events);
    // A report needs at least a report id and one frame byte.
    accepted = usable_locked() && data != nullptr && length >= 2;
    if (!accepted) error_ = usable_locked() ? "bad report" : "device not connected";
  }
  fire(events);
  if (!accepted) return -1;
  events.clear();
  // The report takes one interrupt interval to reach the device. It arrives at the nominal time,
  // not when this thread's sleep happens to end, so the overshoot of a real sleep does not add to
  // every simulated round trip.
  const int64_t sent = clock_.now_ms();
  if (options_.report_delay_ms > 0) clock_.sleep_ms(options_.report_delay_ms);
  int result = static_cast<int>(length);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Example: if the report is sent at 1000 with an 8 ms delay and the sleep ends at 1011, it is
    // processed and traced at 1008.
    const int64_t now = std::min(clock_.now_ms(), sent + options_.report_delay_ms);
    advance_locked(now, events);
    // The device may have left during the sleep, either through a scheduled departure or through
    // plug_out() on another thread.
    if (!usable_locked()) {
      error_ = "device not connected";
      result = -1;
    } else {
      trace_.write(now, true, data, length);
      // Report id first; the frame follows in at most 64 bytes.
      process_locked(data + 1, std::min(length - 1, IN_REPORT), now, events);
    }
  }
  fire(events);
  // The full length is returned even when frame bytes beyond 64 were cut off.
  return result;
}

void VirtualAmplifier::process_locked(const uint8_t* frame, size_t length, int64_t now, Events& events) {
  // commands_ counts every report, garbled or not, while the unplug countdowns below count parsed
  // frames only.
  ++commands_;
  Request request;
  if (!parse_frame(frame, length, request)) {
    ++rejected_;  // a garbled report is ignored, as the firmware would
    return;
  }
  // The command that brings the countdown to zero is swallowed unanswered, and any pending
  // departure or return is cancelled, so the device stays away until plug_in(). Example: a count
  // of 3 passes two commands and swallows the third.
  if (commands_to_unplug_ > 0 && --commands_to_unplug_ == 0) {
    device_.on_unplugged();
    depart_locked(events);
    return_at_ = -1;
    depart_at_ = -1;
    return;
  }
  if (is_firmware_piece(request) && pieces_to_unplug_ > 0 && --pieces_to_unplug_ == 0) {
    device_.on_unplugged();
    depart_locked(events);
    return_at_ = -1;
    depart_at_ = -1;
    return;
  }
  // Both device faults are armed before handle(), so they apply to this very request.
  if (triggers_.not_ready.fires(request.cls, request.sub)) device_.answer_next_not_ready(faults_.not_ready_answers);
  if (is_firmware_piece(request) && triggers_.misorder.fires(request.cls, request.sub)) device_.misorder_next_piece();
  const Outcome outcome = device_.handle(request);
  queue_replies_locked(request, outcome, now);
  // Replies still queued when this departure is applied are discarded along with input_.
  if (outcome.reenumerate) {
    depart_at_ = now + options_.departure_delay_ms;
    return_at_ = depart_at_ + options_.reenumeration_gap_ms;
  }
}

void VirtualAmplifier::queue_replies_locked(const Request& request, const Outcome& outcome, int64_t now) {
  // Every trigger is consulted for every request, before the drop check and whether or not there
  // are replies.
  const bool drop = triggers_.drop.fires(request.cls, request.sub);
  const bool late = triggers_.delay.fires(request.cls, request.sub);
  const bool corrupt = triggers_.corrupt.fires(request.cls, request.sub);
  const bool pair = triggers_.two_frames.fires(request.cls, request.sub);
  const bool split = triggers_.split.fires(request.cls, request.sub);
  const bool wrong_op = triggers_.wrong_op.fires(request.cls, request.sub);
  // A drop also discards the late replies.
  if (drop || outcome.replies.empty()) return;
  const int64_t ready = now + options_.report_delay_ms + (late ? faults_.delay_ms : 0);
  for (size_t i = 0; i < outcome.replies.size(); ++i) {
    Reply reply = outcome.replies[i];
    // ACK becomes UPDATE, and any other op becomes ACK.
    if (wrong_op) reply.op = reply.op == OPC_ACK ? OPC_UPDATE : OPC_ACK;
    std::vector<uint8_t> bytes = frame_bytes(reply);
    // Raising the last byte by one breaks the checksum, so the receiver has to reject the frame.
    if (corrupt) bytes.back() = static_cast<uint8_t>(bytes.back() + 1);
    if (pair && i == 0) {
      // A DSP notice frame goes ahead of the first reply in the same report, but only when both
      // fit in 64 bytes; otherwise the reply goes alone.
      const Reply notice{CLS_DSP, 2, OPC_UPDATE, device_.settings().reported(*find_scalar(CLS_DSP, 2))};
      std::vector<uint8_t> both = frame_bytes(notice);
      if (both.size() + bytes.size() <= IN_REPORT) {
        both.insert(both.end(), bytes.begin(), bytes.end());
        bytes = std::move(both);
      }
    }
    if (split && i == 0) {
      // The first part ends the report (zeros before it are skipped by the receiver's hunt), so
      // the frame really continues in the next report.
      const size_t half = bytes.size() / 2;
      // Example: a 12-byte frame gives a half of 6, so 58 zeros and 6 frame bytes fill exactly one
      // 64-byte report.
      std::vector<uint8_t> head(IN_REPORT - half, 0);
      head.insert(head.end(), bytes.begin(), bytes.begin() + static_cast<long>(half));
      std::vector<uint8_t> rest(bytes.begin() + static_cast<long>(half), bytes.end());
      queue_report_locked(std::move(head), ready);
      // If no other reply follows in this outcome, the rest waits for the first late reply or for
      // the next command's reply.
      split_rest_ = std::move(rest);  // opens the next reply's report
      continue;
    }
    queue_report_locked(std::move(bytes), ready);
  }
  // Late answers come one busy period apart.
  int64_t busy_until = ready;
  // Example: with replies ready at 1000 and a 20 ms busy period, the late replies become readable
  // at 1020, 1040 and so on.
  for (const Reply& r : outcome.late_replies)
    queue_report_locked(frame_bytes(r), busy_until += options_.not_ready_busy_ms);
}

void VirtualAmplifier::queue_report_locked(std::vector<uint8_t> bytes, int64_t ready_ms) {
  if (!split_rest_.empty()) {
    // The rest of a split frame opens the next report, or goes alone when both do not fit.
    if (split_rest_.size() + bytes.size() <= IN_REPORT) {
      bytes.insert(bytes.begin(), split_rest_.begin(), split_rest_.end());
    } else {
      // The leftover gets its own report with the same ready time, queued ahead of the new bytes.
      Pending p{ready_ms, {}};
      std::copy(split_rest_.begin(), split_rest_.end(), p.report.begin());
      input_.push_back(p);
    }
    split_rest_.clear();
  }
  Pending p{ready_ms, {}};
  // Bytes beyond 64 are cut.
  std::copy_n(bytes.begin(), std::min(bytes.size(), IN_REPORT), p.report.begin());
  input_.push_back(p);
}

int VirtualAmplifier::read_timeout(uint8_t* data, size_t length, int timeout_ms) {
  InFlight guard(in_flight_);
  const int64_t start = clock_.now_ms();
  for (;;) {
    Events events;
    // The value −2 means there is nothing to return yet, and the loop goes on.
    int result = -2;
    int64_t next_ready = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const int64_t now = clock_.now_ms();
      advance_locked(now, events);
      if (!usable_locked() || data == nullptr) {
        error_ = "device not connected";
        result = -1;
      } else if (!input_.empty() && input_.front().ready_ms <= now) {
        const Pending p = input_.front();
        input_.pop_front();
        // A caller buffer smaller than 64 bytes gets a cut report, while the trace always records
        // all 64 bytes.
        const size_t n = std::min(length, IN_REPORT);
        std::copy_n(p.report.begin(), n, data);
        trace_.write(now, false, p.report.data(), IN_REPORT);
        ++reports_sent_;
        result = static_cast<int>(n);
      } else if (!input_.empty()) {
        next_ready = input_.front().ready_ms;
      }
    }
    fire(events);
    if (result != -2) return result;
    const int64_t now = clock_.now_ms();
    // A negative timeout waits without limit; otherwise 0 is returned when the time runs out.
    if (timeout_ms >= 0 && now - start >= timeout_ms) return 0;
    // The sleep is at most one slice, no longer than the time left or the time until the head
    // report is ready, and at least 1 ms. Example: a 100 ms timeout with 97 ms elapsed sleeps at
    // most 3 ms.
    int64_t wait = READ_SLICE_MS;
    if (timeout_ms >= 0) wait = std::min<int64_t>(wait, start + timeout_ms - now);
    if (next_ready >= 0) wait = std::min<int64_t>(wait, std::max<int64_t>(1, next_ready - now));
    clock_.sleep_ms(std::max<int64_t>(1, wait));
  }
}

void VirtualAmplifier::close() {
  {
    // A repeated close, as when the destructor follows an explicit close, just runs these steps
    // again.
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    handle_valid_ = false;
    input_.clear();
    split_rest_.clear();
  }
  // Reads in flight see the closed handle within one slice.
  clock_.wait_for([this] { return in_flight_.load() == 0; }, 4 * READ_SLICE_MS + options_.report_delay_ms + 100, 1);
}

void VirtualAmplifier::set_plug_listener(PlugListener listener) {
  std::lock_guard<std::mutex> lock(listener_mutex_);
  listener_ = std::move(listener);
}

void VirtualAmplifier::plug_in() {
  Events events;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlike a scheduled return, plugging in does not call on_reenumerated(); it also cancels any
    // scheduled departure or return.
    if (!present_) {
      present_ = true;
      depart_at_ = -1;
      return_at_ = -1;
      events.push_back(true);
    }
  }
  fire(events);
}

void VirtualAmplifier::plug_out() {
  Events events;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The device is told even when it is already absent, and depart_locked() then raises no second
    // event.
    device_.on_unplugged();
    depart_locked(events);
    depart_at_ = -1;
    return_at_ = -1;
  }
  fire(events);
}

bool VirtualAmplifier::present() {
  Events events;
  bool result = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    advance_locked(clock_.now_ms(), events);
    result = present_;
  }
  fire(events);
  return result;
}

void VirtualAmplifier::set_faults(const FaultPlan& plan) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = plan;
  // Each fault kind gets a fresh trigger built from the plan, replacing the earlier one.
  triggers_ =
      Triggers{FaultTrigger(plan.drop_reply),     FaultTrigger(plan.delay_reply),  FaultTrigger(plan.corrupt_checksum),
               FaultTrigger(plan.two_frames),     FaultTrigger(plan.split_frame),  FaultTrigger(plan.not_ready),
               FaultTrigger(plan.misorder_piece), FaultTrigger(plan.wrong_op_type)};
  // A count of zero leaves the countdown off, because process_locked() acts only on counts above
  // zero.
  commands_to_unplug_ = plan.unplug_after_commands;
  pieces_to_unplug_ = plan.unplug_after_pieces;
  device_.set_refuse_upgrade_start(plan.refuse_upgrade_start);
}

void VirtualAmplifier::set_calibration_plan(const CalibrationPlan& plan) {
  // Device changes are made under mutex_, so they cannot interleave with a request being handled
  // in write().
  std::lock_guard<std::mutex> lock(mutex_);
  device_.set_calibration_plan(plan);
}

void VirtualAmplifier::set_abnormal_handshake(bool abnormal) {
  std::lock_guard<std::mutex> lock(mutex_);
  device_.set_abnormal_handshake(abnormal);
}

}  // namespace rm::sim
