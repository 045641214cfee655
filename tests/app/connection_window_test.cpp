// The main window on the virtual amplifier: the connect button, the values shown after the initial
// read, plug events, messages that carry numbers, and closing during the read.
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "connected_window.h"
#include "link/device_link.h"
#include "model/sync/connection_controller.h"
#include "model/units/delay_units.h"
#include "model/equalizer_manager.h"
#include "model/units/main_volume.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/fake_transport.h"
#include "support/log_capture.h"
#include "support/stepped_clock.h"

namespace rm::app::test {
namespace {

// Translates a key the same way the window's text manager does, so expected texts follow the
// language the window selected.
QString tr(const char* key) {
  return ui::TextManager::instance().translate(QStringLiteral("${%1}").arg(QLatin1String(key)));
}

// Adds windows on a chosen clock with optional faults, and checks of the connect button's look, to
// the connected-window fixture.
class ConnectionWindowTest : public ConnectedWindowTest {
 protected:
  // A window on a virtual amplifier; `seed` runs first on a link of its own (the amplifier's state
  // before the program starts).
  void open_window(Clock& clock, sim::AmpOptions options = prompt_amplifier(),
                   const std::function<void(DeviceLink&)>& seed = nullptr, const sim::FaultPlan& faults = {}) {
    // The amplifier runs on the given clock, so a test can pass stepped_clock_ in place of clock_.
    ASSERT_NO_FATAL_FAILURE(plug_amplifier(options, seed, &clock));
    // Faults are set only after plug_amplifier has run the seed, so the seeding link never sees
    // them.
    amp_->set_faults(faults);
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.dpi = 96;
    // Shows the window without waiting for its connection; tests wait afterwards with reaches() or
    // pump_until.
    ASSERT_NO_FATAL_FAILURE(start_window(window_options));
  }

  // The worker must have stopped as well, so a Connected button that is still reading its initial
  // values does not count yet.
  bool reaches(ConnectButton state) {
    return pump_until(
        [&] { return window_->connect_button_state() == state && !window_->controller().WorkerRunning(); });
  }

  // Connecting only checks the text; colour, selection and link state are checked for the two
  // settled states.
  void expect_button(ConnectButton state) {
    const ui::Control button = window_->control(QStringLiteral("btnConnect"));
    switch (state) {
      case ConnectButton::Disconnected:
        EXPECT_EQ(button.text(), tr("btn_disconnected"));
        EXPECT_FALSE(button.selected());
        // Red text here, white in the Connected case below.
        EXPECT_EQ(button.text_color(), 0xFFFF0000u);
        // The off look, yet clickable.
        EXPECT_TRUE(button.enabled());
        EXPECT_FALSE(window_->link().is_open());
        break;
      case ConnectButton::Connected:
        EXPECT_EQ(button.text(), tr("btn_connected"));
        EXPECT_TRUE(button.selected());
        EXPECT_EQ(button.text_color(), 0xFFFFFFFFu);
        EXPECT_TRUE(button.enabled());
        EXPECT_TRUE(window_->link().is_open());
        break;
      case ConnectButton::Connecting: EXPECT_EQ(button.text(), tr("btn_connecting")); break;
    }
  }

  rm::test::SteppedClock stepped_clock_;
};

TEST_F(ConnectionWindowTest, StartsConnectedAndTheButtonTogglesTheConnection) {
  open_window(clock_);
  ASSERT_TRUE(reaches(ConnectButton::Connected));
  EXPECT_EQ(window_->windowTitle(), tr("virtual_amp_title"));
  EXPECT_TRUE(window_->startup_settled());
  EXPECT_TRUE(window_->startup_succeeded());
  expect_button(ConnectButton::Connected);
  EXPECT_EQ(window_->manager().LiveProfile().model, kSupportedModel);

  // Starting from Connected, three clicks go off, on and off again; each is checked only after the
  // worker has stopped.
  const ConnectButton after_each_click[] = {ConnectButton::Disconnected, ConnectButton::Connected,
                                            ConnectButton::Disconnected};
  auto* button = qobject_cast<QPushButton*>(window_->find(QStringLiteral("btnConnect")));
  ASSERT_NE(button, nullptr);
  for (ConnectButton expected : after_each_click) {
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(reaches(expected)) << static_cast<int>(expected);
    expect_button(expected);
  }
  // Nothing went wrong on the way: no message box.
  EXPECT_EQ(ui::MessageBox::shown_count(), 0);
  // After the final disconnect, the live profile falls back to the disconnected model.
  EXPECT_EQ(window_->manager().LiveProfile().model, kModelDisconnected);
}

TEST_F(ConnectionWindowTest, ShowsTheAmplifierValuesAfterConnecting) {
  constexpr float kVolumeDb = -12.0f;
  constexpr int kDelayOutput = 3;
  constexpr float kDelayMs = 2.5f;
  // The seed writes through a link of its own before the window exists, so the values can only
  // reach the window through its initial read.
  open_window(clock_, prompt_amplifier(), [&](DeviceLink& link) {
    // With kVolumeDb = -12, the argument is 6 - (-12) = 18.
    ASSERT_TRUE(link.Main_Volume_Ctrl(6.0f - kVolumeDb, true));  // sent as an attenuation
    const float delay[] = {kDelayMs};
    // The output number 3 reappears in the control names edit_ch_delay_3 and slider_ch_delay_3
    // checked below.
    ASSERT_TRUE(link.Delay_Ctrl(0, 0, kDelayOutput, kDelayOutput, delay, true));
    // Checked below as the amplifier button in its off look: text amp_off, red and not selected.
    ASSERT_TRUE(link.Amp_Mute_Ctrl(1, true));
  });
  ASSERT_TRUE(reaches(ConnectButton::Connected));

  // The expected text is built from this position rather than from the dB value, so it matches
  // whatever rounding the conversion does.
  const int volume_position = MainVolumePositionFromDb(kVolumeDb);
  ASSERT_NE(volume_position, kMainVolumeDefault);  // the seed must differ from what the window starts with
  const struct {
    const char* control;
    QString text;
  } texts[] = {
      {"edit_main_volume", QString::fromStdString(FormatMainVolume(volume_position))},
      {"edit_ch_delay_3", QString::fromStdString(FormatDelay(kDelayMs, DelayUnit::kMilliseconds))},
      {"btn_amp_onoff", tr("amp_off")},
  };
  for (const auto& c : texts) { EXPECT_EQ(window_->control(QLatin1String(c.control)).text(), c.text) << c.control; }
  const struct {
    const char* control;
    int value;
  } values[] = {
      {"slider_main_volume", volume_position},
      {"slider_ch_delay_3", DelayToSliderMicroseconds(kDelayMs)},
  };
  for (const auto& c : values) { EXPECT_EQ(window_->control(QLatin1String(c.control)).value(), c.value) << c.control; }
  EXPECT_EQ(window_->control(QStringLiteral("btn_amp_onoff")).text_color(), 0xFFFF0000u);
  EXPECT_FALSE(window_->control(QStringLiteral("btn_amp_onoff")).selected());
}

TEST_F(ConnectionWindowTest, PlugOutShowsTheNoticeAndPlugInReconnects) {
  open_window(clock_);
  ASSERT_TRUE(reaches(ConnectButton::Connected));
  // Scripts the answer to the plug-out notice, so the box does not wait for a user.
  ui::MessageBox::set_next_answer(1);
  amp_->plug_out();
  ASSERT_TRUE(pump_until([] { return ui::MessageBox::shown_count() == 1; }));
  EXPECT_EQ(ui::MessageBox::last_shown()->text, tr("device_plugout"));
  EXPECT_EQ(ui::MessageBox::last_shown()->title, tr("tips"));
  expect_button(ConnectButton::Disconnected);
  EXPECT_EQ(window_->manager().LiveProfile().model, kModelDisconnected);

  amp_->plug_in();
  ASSERT_TRUE(reaches(ConnectButton::Connected));
  expect_button(ConnectButton::Connected);
  // The arrival connects silently.
  EXPECT_EQ(ui::MessageBox::shown_count(), 1);
}

TEST_F(ConnectionWindowTest, PlugInDuringAnUpgradeOnlyLogs) {
  // These are the two states in which plug events are ignored; each round builds and drops a
  // window of its own.
  for (int32_t status : {UPG_ENTER, UPG_START}) {
    SCOPED_TRACE(status);
    rm::test::LogCapture log;
    sim::AmpOptions unplugged = prompt_amplifier();
    // Starting unplugged lets the test set the upgrade state before the amplifier arrives.
    unplugged.plugged = false;
    open_window(clock_, unplugged);
    // No amplifier at start: start-up settles disconnected, without a message.
    ASSERT_TRUE(pump_until([&] { return window_->startup_settled(); }));
    EXPECT_TRUE(window_->startup_succeeded());
    expect_button(ConnectButton::Disconnected);

    // Written straight into the link, so that an upgrade appears to be under way.
    window_->link().upgrade_state = status;
    amp_->plug_in();
    ASSERT_TRUE(pump_until([&] { return log.text().find("DevicePlugin\n") != std::string::npos; }));
    // The second log line shows the arrival was turned away because of the upgrade state; the
    // checks after it confirm nothing was opened or started.
    EXPECT_NE(log.text().find("DevicePlugin\nsys_upg_status UPG_ENTER or UPG_START\n"), std::string::npos);
    EXPECT_FALSE(window_->link().is_open());
    EXPECT_FALSE(window_->controller().WorkerRunning());
    expect_button(ConnectButton::Disconnected);
    EXPECT_EQ(ui::MessageBox::shown_count(), 0);
    // Dropped before the next round, so the next open_window builds a fresh window on a fresh
    // amplifier.
    window_.reset();
  }
}

TEST_F(ConnectionWindowTest, MessagesFillInTheReportedNumbers) {
  // The expected texts are built once the window has selected its language.
  auto filled = [](const char* key, std::initializer_list<int> numbers) {
    QString text = tr(key);
    // Replaces each %d in turn, so {1, 29} puts 1 in the first %d and 29 in the second.
    for (int n : numbers) text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(n));
    return text;
  };
  const struct {
    const char* name;
    uint8_t model, master, slave;
    std::function<QString()> expected;
  } cases[] = {
      {"wrong model", 93, 1, 28, [] { return tr("device_not_match") + QStringLiteral(" 93"); }},
      {"newer firmware", 94, 1, 29,
       [&] {
         return filled("dsp_fw_new_tips", {1, 29});
       }},
      {"newer major version", 94, 2, 0,
       [&] {
         return filled("dsp_fw_new_tips", {2, 0});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the hooks makes shown_count() == 1 refer to this case's box only.
    ui::MessageBox::reset_hooks();
    ui::MessageBox::set_next_answer(1);
    sim::AmpOptions options = prompt_amplifier();
    options.model = c.model;
    options.master_version = c.master;
    options.slave_version = c.slave;
    open_window(clock_, options);
    ASSERT_TRUE(
        pump_until([&] { return ui::MessageBox::shown_count() == 1 && !window_->controller().WorkerRunning(); }));
    EXPECT_EQ(ui::MessageBox::last_shown()->text.toStdString(), c.expected().toStdString());
    window_.reset();
  }
}

// Plug events on demand, for transports without any of their own.
class ScriptedPlugMonitor final : public PlugMonitor {
 public:
  // start() succeeds, but this monitor raises no events of its own.
  bool start() override { return true; }
};

TEST_F(ConnectionWindowTest, AnAmplifierThatCannotBeOpenedIsToldApartFromNoAmplifier) {
  const struct {
    const char* name;
    bool listed;
    const char* message;
    bool startup_succeeded;
  } cases[] = {
      {"no amplifier", false, "device_connect_fail", true},
      {"listed, not openable", true, "device_no_permission", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MessageBox::reset_hooks();
    // Opening always fails in both cases, so whether the device is listed alone decides the
    // outcome.
    auto transport = std::make_unique<rm::test::FakeTransport>(clock_);
    transport->set_device_listed(c.listed);
    transport->set_open_fails(true);
    MainWindowOptions options;
    options.language = QStringLiteral("en");
    window_ = std::make_unique<CMainWnd>(
        options, DeviceBackend::custom(clock_, std::move(transport), std::make_unique<ScriptedPlugMonitor>()));
    ASSERT_TRUE(window_->set_up());
    // The silent attempt says nothing, but start-up knows whether an amplifier was there.
    ASSERT_TRUE(pump_until([&] { return window_->startup_settled(); }));
    // A listed amplifier that cannot be opened makes start-up fail, while no amplifier at all
    // still counts as a successful start.
    EXPECT_EQ(window_->startup_succeeded(), c.startup_succeeded);
    EXPECT_EQ(ui::MessageBox::shown_count(), 0);

    ui::MessageBox::set_next_answer(1);
    QTest::mouseClick(window_->find(QStringLiteral("btnConnect")), Qt::LeftButton);
    // Checked straight after the click, without pumping events, so the box must be shown within
    // the click itself.
    ASSERT_EQ(ui::MessageBox::shown_count(), 1);
    EXPECT_EQ(ui::MessageBox::last_shown()->text.toStdString(), tr(c.message).toStdString());
    expect_button(ConnectButton::Disconnected);
    window_.reset();
  }
}

TEST_F(ConnectionWindowTest, MainVolumePollStopsWhenTheDeviceReportsTheVolume) {
  rm::test::LogCapture log;
  open_window(clock_);
  ASSERT_TRUE(reaches(ConnectButton::Connected));
  // The poll timer is fired by hand once, which spends one of its kBudget ticks.
  window_->start_main_volume_poll();
  ASSERT_TRUE(window_->fire_timer(kMainVolumeTimer));
  EXPECT_EQ(window_->main_volume_polls_left(), MainVolumePoll::kBudget - 1);
  // The request goes out through the link's queue; only the device's answer (a main-volume report)
  // stops the polling before its ten ticks.
  ASSERT_TRUE(pump_until([&] { return !window_->timer_running(kMainVolumeTimer); }));
  // Although it stopped before running out, the count of polls left reads zero.
  EXPECT_EQ(window_->main_volume_polls_left(), 0);
  EXPECT_EQ(rm::test::count_of(log.text(), "GET_MAIN_VOLUME_TIMER"), 1u);
  EXPECT_EQ(rm::test::count_of(log.text(), "DSP_VOLUME "), 2u);  // the initial read's and the poll's
}

TEST_F(ConnectionWindowTest, ClosingTheWindowDuringTheInitialReadReturnsPromptly) {
  // Under a clock only the test moves, the dropped reply of the sixth Get_EQ blocks the read for
  // good: only closing the device can end it.
  sim::FaultPlan drop_eq;
  drop_eq.drop_reply = sim::CommandMatch{1, 6, 5, 1};
  open_window(stepped_clock_, prompt_amplifier(), nullptr, drop_eq);
  // eventually is used without pumping the event loop; the worker must still be running here, so
  // close() is what ends it.
  ASSERT_TRUE(rm::test::eventually([&] { return amp_->commands_received() >= 29u; }));
  ASSERT_TRUE(window_->controller().WorkerRunning());

  window_->close();
  // Checked at once, without pumping, so close() must have stopped the worker and closed the
  // device before returning.
  EXPECT_FALSE(window_->controller().WorkerRunning());
  EXPECT_FALSE(window_->link().is_open());
  expect_button(ConnectButton::Disconnected);
  // Lets any queued failure report run before the boxes are counted.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // A stopped read is no failed connection.
  EXPECT_EQ(ui::MessageBox::shown_count(), 0);
}

}  // namespace
}  // namespace rm::app::test
