// The main window against an amplifier that misbehaves: an edit it does not take is named in a
// notice and read back, so the controls show what it holds; a long read can be cancelled from the
// loading window, which leaves the window disconnected with a message; an unplug at an edit ends the
// connection with a notice.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "connected_window.h"
#include "link/dsp_subcommands.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/loading_window.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app::test {
namespace {

class FaultWindowTest : public ConnectedWindowTest {
 protected:
  // Opens the window on a virtual amplifier with these faults from the start.
  void open(Clock& clock, const sim::FaultPlan& faults) {
    ASSERT_NO_FATAL_FAILURE(plug_amplifier(prompt_amplifier(), nullptr, &clock));
    amp_->set_faults(faults);
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.dpi = 96;
    ASSERT_NO_FATAL_FAILURE(start_window(window_options));
  }
  bool connected_and_idle() {
    return window_->connect_button_state() == ConnectButton::Connected && !window_->controller().WorkerRunning();
  }
  ui::LoadingWindow* loading() {
    const auto windows = window_->findChildren<ui::LoadingWindow*>();
    for (ui::LoadingWindow* w : windows) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  static QString tr(const char* key) { return ui::TextManager::instance().translate(QLatin1String(key)); }
  static bool last_box_starts_with(const QString& text) {
    const auto shown = ui::MessageBox::last_shown();
    return shown && shown->text.startsWith(text);
  }
};

TEST_F(FaultWindowTest, AnEditTheAmplifierDidNotTakeIsNamedAndReadBack) {
  struct Case {
    const char* name;
    std::optional<sim::CommandMatch> sim::FaultPlan::*fault;
    bool amplifierTookIt;
  };
  const Case cases[] = {
      {"refused NOT_READY", &sim::FaultPlan::not_ready, false},
      {"applied, never answered", &sim::FaultPlan::drop_reply, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    open(clock, {});
    ASSERT_TRUE(pump_until([&] { return connected_and_idle(); }));
    const float held = window_->manager().LiveProfile().outputs.at(2)->gain;
    sim::FaultPlan plan;
    plan.*c.fault = sim::CommandMatch{CMD_DSP, DSP_TRIM_CH, 0, 1};
    amp_->set_faults(plan);
    ui::MessageBox::set_next_answer(1);
    const int boxes = ui::MessageBox::shown_count();
    window_->control(QStringLiteral("edit_ch_volume_2")).set_text(QStringLiteral("-6"));
    window_->send_notification(window_->find(QStringLiteral("edit_ch_volume_2")), QStringLiteral("return"));
    ASSERT_TRUE(
        pump_until([&] { return ui::MessageBox::shown_count() > boxes && connected_and_idle() && !loading(); }));
    EXPECT_TRUE(last_box_starts_with(tr("${settings_not_taken}")));
    EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(tr("${read_trims}")));
    const float now = window_->manager().LiveProfile().outputs.at(2)->gain;
    EXPECT_FLOAT_EQ(now, c.amplifierTookIt ? -6.0f : held);
    window_.reset();
  }
}

TEST_F(FaultWindowTest, ALongReadCanBeCancelledAndEndsDisconnectedWithAMessage) {
  // Output gains never answered: the read waits out its time-outs on the real clock, long enough to
  // be cancelled; the cancel ends it at once.
  sim::FaultPlan trims_silent;
  trims_silent.drop_reply = sim::CommandMatch{CMD_DSP, DSP_TRIM_CH, 0, 1000};
  open(steady_clock(), trims_silent);  // the start-up connection reads on
  ASSERT_TRUE(pump_until([&] { return loading() != nullptr && window_->controller().WorkerRunning(); }));
  ui::LoadingWindow* box = loading();
  auto* cancel = qobject_cast<QAbstractButton*>(box->find(QStringLiteral("btn_loading_cancel")));
  ASSERT_NE(cancel, nullptr);
  // Offered only once the read has run for three seconds.
  EXPECT_FALSE(cancel->isVisible());
  ASSERT_TRUE(box->fire_timer(ui::LoadingWindow::kCancelTimer));
  EXPECT_TRUE(cancel->isVisible());
  ui::MessageBox::set_next_answer(1);
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return !window_->controller().WorkerRunning() && !loading(); }));
  EXPECT_EQ(window_->connect_button_state(), ConnectButton::Disconnected);
  EXPECT_FALSE(window_->link().is_open());
  EXPECT_TRUE(last_box_starts_with(tr("${operation_cancelled}")));
}

TEST_F(FaultWindowTest, AnUnplugAtAnEditEndsDisconnectedAndSaysSo) {
  ManualClock clock;
  open(clock, {});
  ASSERT_TRUE(pump_until([&] { return connected_and_idle(); }));
  sim::FaultPlan plan;
  plan.unplug_after_commands = 1;
  amp_->set_faults(plan);
  // The edit's failure and the unplug notice may both be shown.
  for (int i = 0; i < 2; ++i) ui::MessageBox::set_next_answer(1);
  const int boxes = ui::MessageBox::shown_count();
  window_->control(QStringLiteral("edit_ch_volume_2")).set_text(QStringLiteral("-6"));
  window_->send_notification(window_->find(QStringLiteral("edit_ch_volume_2")), QStringLiteral("return"));
  ASSERT_TRUE(pump_until([&] {
    return window_->connect_button_state() == ConnectButton::Disconnected && !window_->controller().WorkerRunning();
  }));
  EXPECT_FALSE(window_->link().is_open());
  ASSERT_TRUE(pump_until([&] { return ui::MessageBox::shown_count() > boxes; }));
  // The unplug notice, and the edit's failure when its report arrives first, in either order.
  EXPECT_TRUE(last_box_starts_with(tr("${device_plugout}")) || last_box_starts_with(tr("${settings_not_taken}")))
      << ui::MessageBox::last_shown()->text.toStdString();
  window_.reset();  // before the clock it runs on
}

}  // namespace
}  // namespace rm::app::test
