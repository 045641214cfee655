// Which hidraw plug events count as the amplifier's: HID_ID parsing, and removals recognised by the
// node remembered at arrival (or at start) when the parent's HID_ID is gone.
#include <gtest/gtest.h>

#include "app/plug_filter.h"

namespace rm::app::test {
namespace {

TEST(PlugFilter, RecognisesOnlyTheAmplifierOnUsb) {
  const struct {
    const char* hid_id;
    bool amplifier;
  } cases[] = {
      {"0003:00000483:00005750", true},
      {"0003:00000483:00005750\n", true},
      {"0003:00000483:00005750 ", true},
      {"0003:00000483:00005751", false},  // another product of the vendor
      {"0003:0000046D:00005750", false},  // another vendor
      {"0005:00000483:00005750", false},  // Bluetooth
      {"0003:00000483", false},
      {"0003:00000483:00005750:0001", false},
      {"0003:zz000483:00005750", false},
      {"0003::00005750", false},
      {"", false},
  };
  for (const auto& c : cases) { EXPECT_EQ(is_amplifier_hid_id(QLatin1String(c.hid_id)), c.amplifier) << c.hid_id; }
  const auto parsed = parse_hid_id(QStringLiteral("0003:00000483:00005750"));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->bus, 3u);
  EXPECT_EQ(parsed->vendor, 0x0483u);
  EXPECT_EQ(parsed->product, 0x5750u);
}

TEST(PlugFilter, FollowsTheAmplifierNodesThroughArrivalAndRemoval) {
  const QString amp = QStringLiteral("0003:00000483:00005750");
  const QString mouse = QStringLiteral("0003:0000046D:0000C077");
  enum Kind { Present, Add, Remove };
  const struct {
    Kind kind;
    const char* node;
    QString hid_id;
    bool accepted;
  } steps[] = {
      {Present, "/sys/hidraw/hidraw0", amp, false},  // plugged in before start
      {Present, "/sys/hidraw/hidraw1", mouse, false},
      {Remove, "/sys/hidraw/hidraw1", QString(), false},  // the mouse leaves: not ours
      {Remove, "/sys/hidraw/hidraw0", QString(), true},   // parent gone, node remembered
      {Remove, "/sys/hidraw/hidraw0", QString(), false},  // forgotten after its removal
      {Add, "/sys/hidraw/hidraw2", mouse, false},
      {Add, "/sys/hidraw/hidraw3", amp, true},
      {Remove, "/sys/hidraw/hidraw2", QString(), false},
      {Remove, "/sys/hidraw/hidraw3", QString(), true},
      {Remove, "/sys/hidraw/hidraw4", amp, true},  // parent still readable at removal
  };
  AmpNodeFilter filter;
  for (const auto& s : steps) {
    const QString node = QLatin1String(s.node);
    bool accepted = false;
    switch (s.kind) {
      case Present: filter.note_present(node, s.hid_id); break;
      case Add: accepted = filter.accept_arrival(node, s.hid_id); break;
      case Remove: accepted = filter.accept_removal(node, s.hid_id); break;
    }
    EXPECT_EQ(accepted, s.accepted) << s.node << " step " << static_cast<int>(s.kind);
  }
  EXPECT_FALSE(filter.remembers(QStringLiteral("/sys/hidraw/hidraw0")));
}

}  // namespace
}  // namespace rm::app::test
