#pragma once
// What the main window reaches the amplifier through: the transport (hidapi on USB, or the virtual
// amplifier), the clock every wait of the link uses, and the plug-event source that belongs to
// that transport. Owned by the window and destroyed after the link that uses it.
#include <memory>

#include "app/plug_monitor.h"
#include "base/clock.h"
#include "link/transport.h"

namespace rm::sim {
class VirtualAmplifier;
struct AmpOptions;
}  // namespace rm::sim

namespace rm::app {

class DeviceBackend {
 public:
  // The real amplifier over hidapi, with the udev plug monitor and the steady clock.
  static std::unique_ptr<DeviceBackend> hardware();
  // A virtual amplifier, plugged in, with its own plug events. The clock must outlive the backend.
  static std::unique_ptr<DeviceBackend> virtual_amplifier(Clock& clock, const sim::AmpOptions& options);
  // The virtual amplifier with its default timing, on the steady clock (the --virtual-amp mode).
  static std::unique_ptr<DeviceBackend> virtual_amplifier();
  // Any transport with its plug-event source (test transports, tools).
  static std::unique_ptr<DeviceBackend> custom(Clock& clock, std::unique_ptr<HidTransport> transport,
                                               std::unique_ptr<PlugMonitor> plug_monitor);

  ~DeviceBackend();

  HidTransport& transport() { return *transport_; }
  Clock& clock() { return clock_; }
  PlugMonitor& plug_monitor() { return *plug_monitor_; }
  // The virtual amplifier, or nullptr on real hardware.
  sim::VirtualAmplifier* amplifier() { return amplifier_; }
  bool is_virtual() const { return amplifier_ != nullptr; }

 private:
  explicit DeviceBackend(Clock& clock) : clock_(clock) {}

  Clock& clock_;
  std::unique_ptr<HidTransport> transport_;
  sim::VirtualAmplifier* amplifier_ = nullptr;  // transport_ when virtual
  std::unique_ptr<PlugMonitor> plug_monitor_;
};

}  // namespace rm::app
