/*
 * Recognises amplifier HID_ID strings and remembers which hidraw nodes were accepted, so that
 * removals can be matched when the HID_ID can no longer be read.
 */
#include "app/plug_filter.h"

#include <QStringList>

#include "link/link_core.h"

namespace rm::app {

// Example: "0003:00000483:00005750" splits into three parts read as hex, giving bus 3, vendor
// 0x483, product 0x5750; two or four parts give none.
std::optional<HidId> parse_hid_id(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  if (parts.size() != 3) return std::nullopt;
  uint32_t values[3] = {};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const qulonglong v = parts[i].toULongLong(&ok, 16);
    // A part that is empty, not hex or wider than 32 bits rejects the whole text.
    if (!ok || parts[i].isEmpty() || v > 0xFFFFFFFFull) return std::nullopt;
    values[i] = static_cast<uint32_t>(v);
  }
  return HidId{values[0], values[1], values[2]};
}

bool is_amplifier_hid_id(const QString& text) {
  const std::optional<HidId> id = parse_hid_id(text);
  return id && id->bus == kUsbBus && id->vendor == AMP_VENDOR_ID && id->product == AMP_PRODUCT_ID;
}

void AmpNodeFilter::note_present(const QString& syspath, const QString& hid_id) {
  // A node with an empty syspath is never remembered.
  if (!syspath.isEmpty() && is_amplifier_hid_id(hid_id)) nodes_.insert(syspath);
}

bool AmpNodeFilter::accept_arrival(const QString& syspath, const QString& hid_id) {
  if (!is_amplifier_hid_id(hid_id)) return false;
  if (!syspath.isEmpty()) nodes_.insert(syspath);
  return true;
}

bool AmpNodeFilter::accept_removal(const QString& syspath, const QString& hid_id) {
  // The node is forgotten whether or not it counts, so a second removal of the same path is
  // accepted only by its HID_ID.
  const bool known = nodes_.remove(syspath);
  return known || is_amplifier_hid_id(hid_id);
}

}  // namespace rm::app
