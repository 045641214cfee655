#pragma once
// A main window on a virtual amplifier of the test's own, connected and read: where every test
// starts that drives the main window, or a dialog it opens, against an amplifier.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_timers.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "base/clock.h"
#include "link/device_link.h"
#include "model/sync/connection_controller.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"

namespace rm::app::test {

class ConnectedWindowTest : public AppTest {
 protected:
  void TearDown() override {
    window_.reset();
    backend_.reset();
    AppTest::TearDown();
  }

  // The amplifier answers at once: the tests wait on the window, never on the amplifier's pace.
  static sim::AmpOptions prompt_amplifier() {
    sim::AmpOptions options;
    options.report_delay_ms = 0;
    return options;
  }

  // A fresh virtual amplifier for the next window, on `clock` (clock_ when none); `seed` prepares
  // it first on a link of its own (scenes stored, versions set, ...). Call under ASSERT_NO_FATAL_FAILURE.
  void plug_amplifier(const sim::AmpOptions& options = prompt_amplifier(),
                      const std::function<void(DeviceLink&)>& seed = nullptr, Clock* clock = nullptr) {
    Clock& amp_clock = clock ? *clock : clock_;
    backend_ = DeviceBackend::virtual_amplifier(amp_clock, options);
    amp_ = backend_->amplifier();
    if (seed) { ASSERT_NO_FATAL_FAILURE(seed_amplifier(*amp_, amp_clock, seed)); }
  }

  // The main window on the amplifier plugged last, set up and shown; its connection is not waited
  // for. `before_set_up` configures the window before it starts. Call under ASSERT_NO_FATAL_FAILURE.
  void start_window(const MainWindowOptions& options, const std::function<void(CMainWnd&)>& before_set_up = nullptr) {
    ASSERT_NE(backend_, nullptr) << "no amplifier plugged for the window";
    window_ = std::make_unique<CMainWnd>(options, std::move(backend_));
    if (before_set_up) before_set_up(*window_);
    ASSERT_TRUE(window_->set_up());
    window_->show();
  }

  // A window on a fresh amplifier, once it is connected and its initial read has ended.
  void open_connected_window(const MainWindowOptions& options, const sim::AmpOptions& amp = prompt_amplifier(),
                             const std::function<void(DeviceLink&)>& seed = nullptr) {
    ASSERT_NO_FATAL_FAILURE(plug_amplifier(amp, seed));
    ASSERT_NO_FATAL_FAILURE(start_window(options));
    ASSERT_TRUE(connected());
  }

  // Runs the event loop until the condition holds (bounded so that a fault cannot hang the test).
  static bool pump_until(const std::function<bool()>& condition,
                         std::chrono::milliseconds guard = std::chrono::seconds(10)) {
    return rm::test::eventually(
        [&] {
          QCoreApplication::processEvents();
          return condition();
        },
        guard);
  }
  // Connected, with no worker running (the initial read, a push, a scene load).
  bool connected() {
    return pump_until([&] {
      return window_->connect_button_state() == ConnectButton::Connected && !window_->controller().WorkerRunning();
    });
  }
  // Connected, no worker running, nothing left to send, no read-back waiting and no loading window.
  bool settled() {
    return pump_until([&] {
      return window_->connect_button_state() == ConnectButton::Connected && !window_->controller().WorkerRunning() &&
             window_->link().idle() && !window_->timer_running(kQueueWatchTimer) && !window_->loading_shown();
    });
  }

  // The amplifier's clock unless the test gives another; the link's idle waits move it.
  ManualClock clock_;
  sim::VirtualAmplifier* amp_ = nullptr;
  std::unique_ptr<CMainWnd> window_;

 private:
  std::unique_ptr<DeviceBackend> backend_;  // plugged, not yet taken by a window
};

}  // namespace rm::app::test
