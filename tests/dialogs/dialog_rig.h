#pragma once
// A dialog's surroundings in a test: the model, a device link with command sending on, talking to
// the virtual amplifier through the Qt message poster, and a stand-in for the main window that
// writes every report addressed to it into a second model, so a test can read values back from the
// amplifier and compare them with what the dialog stored.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

#include "base/clock.h"
#include "link/device_link.h"
#include "link/messages.h"
#include "model/equalizer_manager.h"
#include "model/sync/record_apply.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/qt_poster.h"
#include "ui/window.h"

namespace rm::dialogs::test {

class ReadBackWindow final : public ui::Window {
 public:
  explicit ReadBackWindow(EqualizerManager& target) : target_(target) { set_slot(WindowSlot::Main); }
  void on_message(PostedMessage& message) override {
    if (message.id == WM_READ_DSP_VALUE) ReadDspValueCallback(target_, reports_, message);
    if (message.id == WM_READ_MCU_VALUE) ReadMcuValueCallback(target_, reports_, message);
  }

 private:
  EqualizerManager& target_;
  DeviceReports reports_;
};

inline sim::AmpOptions quick_amp() {
  sim::AmpOptions o;
  o.report_delay_ms = 0;
  return o;
}

struct DialogRig {
  explicit DialogRig(sim::AmpOptions options = quick_amp()) : amp(clock, options), link(amp, poster, clock) {
    link.configure(LinkConfig{});
    EXPECT_TRUE(link.open().opened);
    link.EnableCmdCtrl();
  }

  // Lets queued commands reach the amplifier and their replies reach the windows.
  bool settle() {
    return rm::test::eventually([&] {
             QCoreApplication::processEvents();
             return link.idle();
           }) &&
           (QCoreApplication::processEvents(), true);
  }
  // Runs a request (sent at once) and delivers its reply.
  bool ask(const std::function<bool(DeviceLink&)>& request) {
    const bool sent = request(link);
    QCoreApplication::processEvents();
    return sent && settle();
  }

  ManualClock clock;
  sim::VirtualAmplifier amp;
  ui::QtPoster poster;
  DeviceLink link;
  EqualizerManager manager;
  // What the amplifier reports back.
  EqualizerManager readback;
  ReadBackWindow reader{readback};
};

}  // namespace rm::dialogs::test
