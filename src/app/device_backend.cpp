/*
 * Builds a DeviceBackend in one of three ways, each through the private constructor that fixes the
 * clock, then filling the transport and plug monitor. Only the virtual route also sets the
 * non-owning amplifier pointer. The destructor drops the plug monitor before the remaining members
 * are destroyed.
 */
#include "app/device_backend.h"

#include "link/hid_transport.h"
#include "sim/virtual_amplifier.h"

namespace rm::app {

std::unique_ptr<DeviceBackend> DeviceBackend::hardware() {
  std::unique_ptr<DeviceBackend> backend(new DeviceBackend(steady_clock()));
  backend->transport_ = std::make_unique<HidapiTransport>(steady_clock());
  backend->plug_monitor_ = make_udev_plug_monitor();
  return backend;
}

std::unique_ptr<DeviceBackend> DeviceBackend::virtual_amplifier(Clock& clock, const sim::AmpOptions& options) {
  std::unique_ptr<DeviceBackend> backend(new DeviceBackend(clock));
  auto amplifier = std::make_unique<sim::VirtualAmplifier>(clock, options);
  // Both the raw pointer and the plug monitor are taken from the amplifier before the move below
  // empties the local unique_ptr; afterwards transport_ owns the same object, so amplifier_ stays
  // valid as long as transport_ does.
  backend->amplifier_ = amplifier.get();
  backend->plug_monitor_ = make_virtual_plug_monitor(*amplifier);
  backend->transport_ = std::move(amplifier);
  return backend;
}

std::unique_ptr<DeviceBackend> DeviceBackend::virtual_amplifier() {
  return virtual_amplifier(steady_clock(), sim::AmpOptions{});
}

std::unique_ptr<DeviceBackend> DeviceBackend::custom(Clock& clock, std::unique_ptr<HidTransport> transport,
                                                     std::unique_ptr<PlugMonitor> plug_monitor) {
  std::unique_ptr<DeviceBackend> backend(new DeviceBackend(clock));
  backend->transport_ = std::move(transport);
  backend->plug_monitor_ = std::move(plug_monitor);
  return backend;
}

// The plug monitor refers to the transport (the virtual amplifier's listener): it goes first.
DeviceBackend::~DeviceBackend() { plug_monitor_.reset(); }

}  // namespace rm::app
