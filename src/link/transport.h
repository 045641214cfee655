#pragma once
// The HID transport seen by the device link. Its operations mirror the hidapi calls the link uses;
// the real implementation calls hidapi, the virtual amplifier and the test fake implement the same.
//
// Thread contract, kept by every implementation:
// - two threads may read at once and a third may write meanwhile;
// - close() may come from another thread while a read waits; it waits for the calls in flight;
// - reads wait in short slices (tens of ms) so close() is never held for a whole time-out;
// - after close() every call fails at once (no use after close).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rm {

struct HidDeviceInfo {
  std::string path;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  std::wstring serial_number;
  std::wstring manufacturer;
  std::wstring product;
};

class HidTransport {
 public:
  virtual ~HidTransport() = default;

  // hid_init: 0 on success.
  virtual int init() = 0;
  // Devices with this vendor and product id that the system lists, openable or not.
  virtual std::vector<HidDeviceInfo> enumerate(uint16_t vendor_id, uint16_t product_id) = 0;
  // hid_open without a serial number: true when a device was opened.
  virtual bool open(uint16_t vendor_id, uint16_t product_id) = 0;
  virtual bool is_open() const = 0;

  // Descriptor strings: false when unreadable.
  virtual bool manufacturer_string(std::wstring& out) = 0;
  virtual bool product_string(std::wstring& out) = 0;
  virtual bool serial_number_string(std::wstring& out) = 0;
  virtual bool indexed_string(int index, std::wstring& out) = 0;

  // hid_set_nonblocking: 0 on success.
  virtual int set_nonblocking(bool nonblocking) = 0;
  // hid_write: bytes written, or -1. data[0] is the report id.
  virtual int write(const uint8_t* data, size_t length) = 0;
  // hid_read_timeout: bytes read, 0 on time-out, -1 on error or when closed.
  virtual int read_timeout(uint8_t* data, size_t length, int timeout_ms) = 0;
  // hid_error text of the last failure.
  virtual std::string error() = 0;
  virtual void close() = 0;
};

}  // namespace rm
