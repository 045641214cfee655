// The hidapi transport without a device: every call on a closed transport fails at once, and opening
// ids that no device has leaves it closed.
#include <gtest/gtest.h>

#include "link/hid_transport.h"
#include "support/stepped_clock.h"

namespace rm {
namespace {

// Ids no device uses (vendor 0 is reserved), so the tests behave the same with an amplifier attached.
constexpr uint16_t kNoVendor = 0x0000;
constexpr uint16_t kNoProduct = 0x0000;

TEST(HidapiTransport, ClosedTransportFailsEveryCallAtOnce) {
  test::SteppedClock clock;  // time stands still: a read that waited would never return
  HidapiTransport transport(clock);
  ASSERT_EQ(transport.init(), 0);
  EXPECT_FALSE(transport.is_open());
  std::wstring text = L"unchanged";
  EXPECT_FALSE(transport.manufacturer_string(text));
  EXPECT_FALSE(transport.product_string(text));
  EXPECT_FALSE(transport.serial_number_string(text));
  EXPECT_FALSE(transport.indexed_string(1, text));
  EXPECT_EQ(text, L"unchanged");
  EXPECT_EQ(transport.set_nonblocking(true), -1);
  uint8_t report[65] = {};
  EXPECT_EQ(transport.write(report, sizeof report), -1);
  EXPECT_EQ(transport.read_timeout(report, 64, 10000), -1);
  EXPECT_EQ(clock.sleeps_on_this_thread(), 0);
  transport.close();
  transport.close();
  EXPECT_FALSE(transport.is_open());
}

TEST(HidapiTransport, OpeningAnAbsentDeviceFailsWithAnErrorText) {
  HidapiTransport transport;
  ASSERT_EQ(transport.init(), 0);
  EXPECT_FALSE(transport.open(kNoVendor, kNoProduct));
  EXPECT_FALSE(transport.is_open());
  EXPECT_FALSE(transport.error().empty());
}

}  // namespace
}  // namespace rm
