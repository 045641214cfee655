#pragma once
// Decides which hidraw plug events belong to the amplifier. An arrival is recognised by the HID_ID
// of the node's hid parent ("0003:00000483:00005750": USB, vendor 0483, product 5750). A removal
// often cannot be: by the time it is read, the parent has left sysfs and its properties with it.
// The filter therefore remembers the nodes it accepted (and those present at start) and accepts
// the removal of a remembered node; any other device never counts.
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

namespace rm::app {

struct HidId {
  uint32_t bus = 0;
  uint32_t vendor = 0;
  uint32_t product = 0;
};

inline constexpr uint32_t kUsbBus = 3;

// "BBBB:VVVVVVVV:PPPPPPPP" (hex, any case); none for anything else.
std::optional<HidId> parse_hid_id(const QString& text);
// Whether a HID_ID names the amplifier on USB.
bool is_amplifier_hid_id(const QString& text);

class AmpNodeFilter {
 public:
  // A node that is there already (enumerated at start): remembered when it is the amplifier's.
  void note_present(const QString& syspath, const QString& hid_id);
  // An "add" event: true (and remembered) when the node is the amplifier's.
  bool accept_arrival(const QString& syspath, const QString& hid_id);
  // A "remove" event; hid_id is empty when the parent could not be read any more. True for a
  // remembered node or an amplifier HID_ID; the node is forgotten.
  bool accept_removal(const QString& syspath, const QString& hid_id);
  bool remembers(const QString& syspath) const { return nodes_.contains(syspath); }

 private:
  QSet<QString> nodes_;
};

}  // namespace rm::app
