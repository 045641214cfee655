/*
 * Puts hidapi behind HidTransport. init, enumerate and open touch process-wide state under a
 * static mutex, and every call on the open handle runs under mutex_. write and read_timeout
 * register through begin_call and end_call, so close can set closing_, wait on calls_done_ until
 * in_flight_ is zero, and only then free the handle. A read never waits inside hidapi: it polls
 * without a time-out and sleeps off the lock between polls, so close and other callers get the
 * lock between two polls.
 */
#include "link/hid_transport.h"

#include <hidapi/hidapi.h>

#include <algorithm>

#include "base/log.h"

namespace rm {
namespace {

// The largest number of wide characters asked for per string; the buffer has one extra slot for
// the terminator.
constexpr size_t kStringChars = 255;

// hid_init and hid_enumerate touch hidapi's process-wide state.
std::mutex& global_mutex() {
  static std::mutex m;
  return m;
}

std::wstring to_wstring(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

std::string utf8_or(const wchar_t* text, const char* fallback) {
  if (text == nullptr) return fallback;
  const std::wstring w(text);
  return wide_to_utf8(w.data(), w.size());
}

}  // namespace

HidapiTransport::HidapiTransport(Clock& clock) : clock_(clock) {}

HidapiTransport::~HidapiTransport() { close(); }

int HidapiTransport::init() {
  std::lock_guard lock(global_mutex());
  return hid_init();
}

std::vector<HidDeviceInfo> HidapiTransport::enumerate(uint16_t vendor_id, uint16_t product_id) {
  std::lock_guard lock(global_mutex());
  std::vector<HidDeviceInfo> out;
  // Every field is copied out before the list is freed, so the result holds no pointers into
  // hidapi's memory. A null list yields an empty vector.
  hid_device_info* list = hid_enumerate(vendor_id, product_id);
  for (const hid_device_info* d = list; d != nullptr; d = d->next) {
    HidDeviceInfo info;
    info.path = d->path ? d->path : "";
    info.vendor_id = d->vendor_id;
    info.product_id = d->product_id;
    info.serial_number = to_wstring(d->serial_number);
    info.manufacturer = to_wstring(d->manufacturer_string);
    info.product = to_wstring(d->product_string);
    out.push_back(std::move(info));
  }
  hid_free_enumeration(list);
  return out;
}

bool HidapiTransport::open(uint16_t vendor_id, uint16_t product_id) {
  hid_device* device = nullptr;
  {
    std::lock_guard global(global_mutex());
    // The handle lock is taken only after the global lock is released, so the two are never held
    // together here.
    device = hid_open(vendor_id, product_id, nullptr);
  }
  std::lock_guard lock(mutex_);
  if (device == nullptr) {
    // A failed open takes its text from hid_error(nullptr), hidapi's error that is tied to no
    // device.
    last_error_ = utf8_or(hid_error(nullptr), "hid_open failed");
    return false;
  }
  if (device_ != nullptr) {
    // Already open: keep the handle in use.
    hid_close(device);
    return false;
  }
  device_ = device;
  last_error_.clear();
  return true;
}

bool HidapiTransport::is_open() const {
  std::lock_guard lock(mutex_);
  // A device that is being closed already counts as closed.
  return device_ != nullptr && !closing_;
}

bool HidapiTransport::begin_call() {
  std::lock_guard lock(mutex_);
  if (device_ == nullptr || closing_) return false;
  ++in_flight_;
  return true;
}

void HidapiTransport::end_call() {
  std::lock_guard lock(mutex_);
  // Wakes a close() waiting for the last call in flight to end.
  if (--in_flight_ == 0) calls_done_.notify_all();
}

template <class Getter>
bool HidapiTransport::read_string(Getter getter, std::wstring& out) {
  std::lock_guard lock(mutex_);
  if (device_ == nullptr || closing_) return false;
  wchar_t buffer[kStringChars + 1] = {};
  if (getter(device_, buffer, kStringChars) < 0) return false;
  // Forcing the last slot to zero keeps a string that fills the whole buffer terminated.
  buffer[kStringChars] = L'\0';
  out = buffer;
  return true;
}

bool HidapiTransport::manufacturer_string(std::wstring& out) {
  return read_string([](hid_device* d, wchar_t* b, size_t n) { return hid_get_manufacturer_string(d, b, n); }, out);
}

bool HidapiTransport::product_string(std::wstring& out) {
  return read_string([](hid_device* d, wchar_t* b, size_t n) { return hid_get_product_string(d, b, n); }, out);
}

bool HidapiTransport::serial_number_string(std::wstring& out) {
  return read_string([](hid_device* d, wchar_t* b, size_t n) { return hid_get_serial_number_string(d, b, n); }, out);
}

bool HidapiTransport::indexed_string(int index, std::wstring& out) {
  return read_string([index](hid_device* d, wchar_t* b, size_t n) { return hid_get_indexed_string(d, index, b, n); },
                     out);
}

int HidapiTransport::set_nonblocking(bool nonblocking) {
  std::lock_guard lock(mutex_);
  if (device_ == nullptr || closing_) return -1;
  return hid_set_nonblocking(device_, nonblocking ? 1 : 0);
}

int HidapiTransport::write(const uint8_t* data, size_t length) {
  // A closed or closing device returns -1 without calling hidapi, and last_error_ is left
  // unchanged.
  if (!begin_call()) return -1;
  int result;
  {
    std::lock_guard lock(mutex_);
    result = hid_write(device_, data, length);
    if (result < 0) last_error_ = utf8_or(hid_error(device_), "hid_write failed");
  }
  end_call();
  return result;
}

int HidapiTransport::read_timeout(uint8_t* data, size_t length, int timeout_ms) {
  if (!begin_call()) return -1;
  // A negative timeout_ms never reaches the deadline check, so the read polls until data, an error
  // or close.
  const int64_t deadline = clock_.now_ms() + timeout_ms;
  int result = 0;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (closing_) {
        result = -1;
        break;
      }
      // A poll without waiting: the lock is held only for the moment of one read.
      result = hid_read_timeout(device_, data, length, 0);
      if (result < 0) last_error_ = utf8_or(hid_error(device_), "hid_read_timeout failed");
    }
    // A positive result is data and a negative one is an error; 0 means nothing yet. For example,
    // timeout 12 polls at 0, 5, 10 and 12 ms, sleeping 5, 5 and 2 ms between, then stops.
    if (result != 0) break;
    const int64_t left = deadline - clock_.now_ms();
    if (timeout_ms >= 0 && left <= 0) break;
    clock_.sleep_ms(timeout_ms < 0 ? kReadSliceMs : std::min<int64_t>(left, kReadSliceMs));
  }
  end_call();
  return result;
}

std::string HidapiTransport::error() {
  std::lock_guard lock(mutex_);
  return last_error_;
}

void HidapiTransport::close() {
  std::unique_lock lock(mutex_);
  if (closing_) {
    // Another thread is closing: return once it is done, as if this call had closed the device.
    calls_done_.wait(lock, [&] { return !closing_; });
    return;
  }
  // Closing a device that was never opened does nothing.
  if (device_ == nullptr) return;
  closing_ = true;
  // Reads notice closing_ within one slice; writes finish their one report.
  calls_done_.wait(lock, [&] { return in_flight_ == 0; });
  hid_close(device_);
  device_ = nullptr;
  // Also wakes any other close() waiting for closing_ to clear.
  closing_ = false;
  calls_done_.notify_all();
}

}  // namespace rm
