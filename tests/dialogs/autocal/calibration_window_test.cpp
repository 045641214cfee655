// The calibration from the main screen on the virtual amplifier: the amplifier's configuration is
// backed up before a start, and after an applied result the main window disconnects, connects again
// and shows the corrected EQ it read back; a discarded result needs no new read.
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/connected_window.h"
#include "app/main_window.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "sim/amp_device.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app::test {
namespace {

using dialogs::AutoCalWindow;

class CalibrationWindowTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    qputenv("XDG_DATA_HOME", QDir::current().filePath(QStringLiteral("data")).toUtf8());
    MainWindowOptions window_options;
    window_options.dpi = 96;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
  }
  void TearDown() override {
    window_.reset();
    qunsetenv("XDG_DATA_HOME");
    ConnectedWindowTest::TearDown();
  }

  // Opens the window from the button; `drive` plays the user's part and returns what it closed with.
  void calibrate(const std::function<void(AutoCalWindow&)>& drive) {
    ui::Window::set_modal_hook([&](ui::Window& w) {
      auto* calibration = dynamic_cast<AutoCalWindow*>(&w);
      EXPECT_TRUE(calibration) << "opened instead: " << w.objectName().toStdString() << " \""
                               << w.windowTitle().toStdString() << "\"";
      if (!calibration) return 0;
      drive(*calibration);
      return calibration->modal_result();
    });
    window_->send_notification(window_->find(QStringLiteral("btn_irc")), QStringLiteral("click"));
    ui::Window::set_modal_hook({});
  }
  void settle(AutoCalWindow& w) {
    ASSERT_TRUE(pump_until([&] { return !w.busy(); }));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void click(AutoCalWindow& w, const char* name) {
    w.send_notification(w.find(QLatin1String(name)), QStringLiteral("click"));
  }
  // Starts an EQ correction of output 1 (answering the notice of where the backup is) and runs it to its end.
  void run_to_end(AutoCalWindow& w) {
    ui::Control eq = w.control(QStringLiteral("irc_eq"));
    eq.set_selected(true);
    w.send_notification(eq.widget(), QStringLiteral("selectchanged"));
    ui::MessageBox::set_next_answer(1);
    click(w, "start_auto_cal");
    ASSERT_TRUE(pump_until([&] { return w.running() && w.timer_running(kAutoCalPollTimer); }));
    for (int i = 0; i < 60 && w.running(); ++i) {
      w.fire_timer(kAutoCalPollTimer);
      settle(w);
    }
    ASSERT_TRUE(w.completed());
  }
  QStringList backups() const {
    return QDir(QDir::current().filePath(QStringLiteral("data/rm2260-control/backups")))
        .entryList({QStringLiteral("whole-*.wpf")}, QDir::Files);
  }
};

TEST_F(CalibrationWindowTest, AppliedResultIsReadBackAfterAReconnect) {
  rm::test::LogCapture log;
  const EqBand before = *window_->manager().LiveProfile().Band(0, 2);
  EqBand measured;
  calibrate([&](AutoCalWindow& w) {
    run_to_end(w);
    // The backup was written before the amplifier was asked to measure.
    EXPECT_EQ(backups().size(), 1);
    const IrcBand& band = w.results().Band(0, 2);
    measured.freq = band.freq;
    measured.eqGain = static_cast<float>(band.gain);
    click(w, "irc_save_data");
    settle(w);
    click(w, "closebtn");
    settle(w);
  });
  ASSERT_FALSE(measured.freq == before.freq && measured.eqGain == before.eqGain);
  // The main window disconnected and read the amplifier again.
  ASSERT_TRUE(connected());
  const EqBand* band = window_->manager().LiveProfile().Band(0, 2);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->freq, measured.freq);
  EXPECT_NEAR(band->eqGain, measured.eqGain, 0.05);
  EXPECT_EQ(rm::test::count_of(log.text(), "Auto cal finished, need to sync data from dsp again!\n"), 1u);
}

TEST_F(CalibrationWindowTest, DiscardedResultNeedsNoNewRead) {
  const EqBand before = *window_->manager().LiveProfile().Band(0, 2);
  calibrate([&](AutoCalWindow& w) {
    run_to_end(w);
    click(w, "irc_cancel_data");
    settle(w);
    click(w, "closebtn");
    settle(w);
  });
  EXPECT_EQ(window_->connect_button_state(), ConnectButton::Connected);
  EXPECT_FALSE(window_->controller().WorkerRunning());  // no read started
  EXPECT_EQ(window_->manager().LiveProfile().Band(0, 2)->freq, before.freq);
  EXPECT_EQ(backups().size(), 1);
}

// The amplifier unplugged during a run: the main window closes the link, and the run ends with a message.
TEST_F(CalibrationWindowTest, UnplugDuringTheRunEndsItWithAMessage) {
  calibrate([&](AutoCalWindow& w) {
    ui::Control eq = w.control(QStringLiteral("irc_eq"));
    eq.set_selected(true);
    w.send_notification(eq.widget(), QStringLiteral("selectchanged"));
    for (int i = 0; i < 4; ++i) ui::MessageBox::set_next_answer(1);  // the backup's, the unplug's, the run's
    click(w, "start_auto_cal");
    ASSERT_TRUE(pump_until([&] { return w.running() && w.timer_running(kAutoCalPollTimer); }));
    for (int i = 0; i < 3; ++i) {
      w.fire_timer(kAutoCalPollTimer);
      settle(w);
    }
    amp_->plug_out();
    ASSERT_TRUE(pump_until([&] { return window_->connect_button_state() == ConnectButton::Disconnected; }));
    for (int i = 0; i < 5 && w.running(); ++i) {
      w.fire_timer(kAutoCalPollTimer);
      settle(w);
    }
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.completed());
    EXPECT_EQ(w.control(QStringLiteral("tips")).text(), ui::tr_key(QStringLiteral("${irc_device_lost}")));
    EXPECT_TRUE(w.control(QStringLiteral("closebtn")).enabled());
    click(w, "closebtn");
    settle(w);
  });
  EXPECT_EQ(window_->connect_button_state(), ConnectButton::Disconnected);
}

}  // namespace
}  // namespace rm::app::test
