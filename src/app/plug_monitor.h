#pragma once
// Device arrival and removal of the amplifier, from whatever source the program runs on: a udev
// monitor of hidraw nodes for the real device (Linux), or the virtual amplifier's plug listener.
// Signals are emitted on the UI thread; events of any other device are never reported.
#include <QObject>
#include <memory>

namespace rm::sim {
class VirtualAmplifier;
}

namespace rm::app {

class PlugMonitor : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Starts watching. False when events cannot be watched here (logged); the connect button works anyway.
  virtual bool start() = 0;

 Q_SIGNALS:
  void arrived();
  void removed();
};

// hidraw nodes of vendor 0483, product 5750 through libudev; a monitor that never reports where
// libudev is not available.
std::unique_ptr<PlugMonitor> make_udev_plug_monitor();

// The virtual amplifier's plug_in()/plug_out(); also lets its scheduled events (the return after a
// re-enumeration) happen while the program is idle. The amplifier must outlive the monitor.
std::unique_ptr<PlugMonitor> make_virtual_plug_monitor(sim::VirtualAmplifier& amplifier);

}  // namespace rm::app
