// The virtual amplifier's plug events; the udev monitor of real hardware is in udev_plug_monitor.cpp.
#include "app/plug_monitor.h"

#include <QMetaObject>
#include <QTimer>

#include "sim/virtual_amplifier.h"

namespace rm::app {
namespace {

// How often the idle program lets the virtual amplifier's scheduled events happen.
constexpr int kPollIntervalMs = 100;

class VirtualPlugMonitor final : public PlugMonitor {
 public:
  explicit VirtualPlugMonitor(sim::VirtualAmplifier& amplifier) : amplifier_(amplifier) {}

  // The amplifier calls its listener under a lock that set_plug_listener also takes, so once the
  // listener is cleared no call can reach this object any more.
  ~VirtualPlugMonitor() override { amplifier_.set_plug_listener(nullptr); }

  bool start() override {
    // The listener runs on whichever thread plugged; the signals are emitted on the UI thread.
    amplifier_.set_plug_listener([this](bool present) {
      QMetaObject::invokeMethod(
          this, [this, present] { present ? Q_EMIT arrived() : Q_EMIT removed(); }, Qt::QueuedConnection);
    });
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] { amplifier_.poll(); });
    poll->start(kPollIntervalMs);
    return true;
  }

 private:
  sim::VirtualAmplifier& amplifier_;
};

}  // namespace

std::unique_ptr<PlugMonitor> make_virtual_plug_monitor(sim::VirtualAmplifier& amplifier) {
  return std::make_unique<VirtualPlugMonitor>(amplifier);
}

}  // namespace rm::app
