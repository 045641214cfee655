/*
 * Watches hidraw nodes through libudev and reports the amplifier's arrival and removal. start()
 * makes a udev context and a netlink monitor filtered to hidraw, notes the nodes already present
 * in an AmpNodeFilter, then lets a socket notifier on the monitor's descriptor call receive() for
 * each event; the filter decides which events are signalled. Built without libudev, the monitor
 * only logs and never reports.
 */
#include "app/plug_monitor.h"

#include "base/log.h"

#ifdef RM_HAVE_LIBUDEV
#include <libudev.h>

#include <QSocketNotifier>

#include "app/plug_filter.h"
#endif

namespace rm::app {
namespace {

#ifdef RM_HAVE_LIBUDEV

QString text_of(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

// HID_ID of the node's hid parent, or empty when the parent is gone (typical for a removal).
QString hid_id_of(udev_device* node) {
  // The parent belongs to the node and is not unreferenced separately, so it must be read while
  // the node is still held.
  udev_device* parent = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
  return parent ? text_of(udev_device_get_property_value(parent, "HID_ID")) : QString();
}

class UdevPlugMonitor final : public PlugMonitor {
 public:
  // The notifier watches the monitor's descriptor, so it goes before the monitor is released; any
  // of the three may still be null after a failed start.
  ~UdevPlugMonitor() override {
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
  }

  bool start() override {
    udev_ = udev_new();
    if (!udev_) return fail("udev_new");
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) return fail("udev_monitor_new_from_netlink");
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
      return fail("udev_monitor_enable_receiving");
    }
    // Nodes present at start are noted before events are read, so removing an amplifier plugged in
    // earlier is still recognised.
    remember_present_nodes();
    // The notifier is a child of the monitor and runs receive() on the UI thread whenever the
    // descriptor is readable.
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { receive(); });
    return true;
  }

 private:
  // Whatever was created before the failure is released by the destructor.
  bool fail(const char* step) {
    logf("plug monitor: %s failed, device plug events are not followed\n", step);
    return false;
  }

  // Nodes of an amplifier plugged in before start, so that their removal is recognised.
  void remember_present_nodes() {
    udev_enumerate* list = udev_enumerate_new(udev_);
    if (!list) return;
    udev_enumerate_add_match_subsystem(list, "hidraw");
    udev_enumerate_scan_devices(list);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list)) {
      const char* path = udev_list_entry_get_name(entry);
      if (udev_device* node = udev_device_new_from_syspath(udev_, path)) {
        filter_.note_present(text_of(path), hid_id_of(node));
        udev_device_unref(node);
      }
    }
    udev_enumerate_unref(list);
  }

  void receive() {
    udev_device* node = udev_monitor_receive_device(monitor_);
    // Nothing to do when no device could be read.
    if (!node) return;
    const QString action = text_of(udev_device_get_action(node));
    const QString path = text_of(udev_device_get_syspath(node));
    // The HID_ID is read before the node is released; it is empty when the hid parent has already
    // gone.
    const QString hid_id = hid_id_of(node);
    udev_device_unref(node);
    if (action == QLatin1String("add")) {
      if (filter_.accept_arrival(path, hid_id)) Q_EMIT arrived();
    } else if (action == QLatin1String("remove")) {
      if (filter_.accept_removal(path, hid_id)) Q_EMIT removed();
    }
  }

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  AmpNodeFilter filter_;
};

#else

class UdevPlugMonitor final : public PlugMonitor {
 public:
  bool start() override {
    logf("plug monitor: built without libudev, device plug events are not followed\n");
    return false;
  }
};

#endif

}  // namespace

std::unique_ptr<PlugMonitor> make_udev_plug_monitor() { return std::make_unique<UdevPlugMonitor>(); }

}  // namespace rm::app
