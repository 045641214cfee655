// The main window's output switches on the virtual amplifier: a mute, phase or solo click reaches
// the amplifier, and a role report relabels the output buttons and the speaker icons.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "connected_window.h"
#include "link/dsp_subcommands.h"
#include "link/messages.h"
#include "link/update_records.h"
#include "model/sync/connection_controller.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "ui/menu.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/stepped_clock.h"

namespace rm::app::test {
namespace {

// Opens a connected main window on the virtual amplifier for every test, in English at 96 DPI, and
// gives its edit throttles edit_clock_ instead of the link's clock.
class OutputSwitchesTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.dpi = 96;
    // The link's idle sleeps move clock_; the throttles run on a clock only the test moves.
    window_options.edit_clock = &edit_clock_;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
  }

  // Reads the first byte of output c's entry on source 0 in the amplifier's live state, inside
  // with_device; -1 when sub names no channel family or the entry is absent, so a wait for 0 or 1
  // keeps failing instead of dereferencing null.
  int amp_entry(uint8_t sub, int c) {
    const sim::ChannelFamily* family = sim::find_channel_family(sub);
    if (!family) return -1;
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*family, 0, c);
      return e ? static_cast<int>(*e) : -1;
    });
  }

  // Handed to the window by address in SetUp; no test here steps it, so every slider move after
  // the first falls inside the throttle interval.
  rm::test::SteppedClock edit_clock_;
};

TEST_F(OutputSwitchesTest, ClickOnMutePhaseOrSoloReachesTheAmplifier) {
  const struct {
    const char* control;
    uint8_t sub;
    int output;
  } cases[] = {{"ch_mute_4", DSP_MUTE_CH, 4}, {"ch_phase_2", DSP_PHASE_CH, 2}, {"ch_solo_7", DSP_CH_SOLO, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    auto* button = qobject_cast<QAbstractButton*>(window_->find(QLatin1String(c.control)));
    ASSERT_NE(button, nullptr);
    // Each switch must start at 0 so that the later wait for 1 can only pass because of this
    // click.
    ASSERT_EQ(amp_entry(c.sub, c.output), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    // The button's checked state flips on the click itself, before anything reaches the amplifier.
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(pump_until([&] { return amp_entry(c.sub, c.output) == 1; }));
  }
  const ChannelSettings& phase = *window_->manager().LiveProfile().outputs.at(2);
  EXPECT_EQ(phase.phase, 1);
  EXPECT_EQ(window_->control(QStringLiteral("ch_phase_2")).text(),
            ui::TextManager::instance().translate(QStringLiteral("${reverse phase}")));
  // The solo click focuses its output.
  EXPECT_EQ(window_->manager().Device().focusedOutput, 7);
}

TEST_F(OutputSwitchesTest, RoleReportRelabelsTheOutputsAndTheSpeakerIcons) {
  constexpr int kOutput = 3;
  constexpr int kRole = 20;
  auto r = std::make_unique<ChannelValueUpdate>();
  r->channel = kOutput;
  r->value = kRole;
  // Sent straight to the controller's handler rather than posted, so the role is in the model when
  // the next line reads it, with no event pumping.
  PostedMessage message{WindowSlot::Main, WM_READ_DSP_VALUE, DSP_CH_TYPE, std::move(r)};
  window_->controller().HandleMessage(message);
  const SceneProfile& p = window_->manager().LiveProfile();
  ASSERT_EQ(*p.outputRole.at(kOutput), kRole);
  // An output whose role has no name is expected to show the output_item_empty text.
  for (int c = 0; c < kOutputCount; ++c) {
    const QString key = QStringLiteral("${%1}").arg(
        QString::fromUtf8(RoleName(*p.outputRole.at(c)).value_or("output_item_empty").data()));
    EXPECT_EQ(window_->control(QStringLiteral("ch_output_btn_%d"), c).text(),
              ui::TextManager::instance().translate(key))
        << c;
  }
  // Speaker icon n is shown only when some output holds role n; icon 20 must therefore appear,
  // because output 3 now holds it.
  for (int n = 1; n <= 24; ++n) {
    bool held = false;
    for (int c = 0; c < kOutputCount; ++c) held = held || *p.outputRole.at(c) == n;
    EXPECT_EQ(window_->control(QStringLiteral("speaker_%d"), n).visible(), held) << n;
  }
  EXPECT_TRUE(window_->control(QStringLiteral("speaker_%d"), kRole).visible());
}

TEST_F(OutputSwitchesTest, VolumeDragIsThrottledAndCacheTimerSendsTheLastPosition) {
  auto* slider = window_->find(QStringLiteral("slider_ch_volume_5"));
  ASSERT_NE(slider, nullptr);
  ui::Control control = window_->control(QStringLiteral("slider_ch_volume_5"));
  // The first move sends at once; the next ones, inside 200 ms, wait for CACHE_TIMER.
  for (int value : {-100, -150, -230}) {
    control.set_value(value);
    window_->send_notification(slider, QStringLiteral("valuechanged"));
  }
  // The first move goes out at once: -100 on the slider is -10 dB, which the trim entry holds as
  // 10. The -150 and -230 moves are only cached.
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_TRIM_CH, 5) == 10; }));
  EXPECT_TRUE(window_->timer_running(kCacheTimer));
  // The model and the edit already show the last move, -230 as -23 dB, while the amplifier still
  // has 10.
  EXPECT_FLOAT_EQ(window_->manager().LiveProfile().outputs.at(5)->gain, -23.0f);
  EXPECT_EQ(window_->control(QStringLiteral("edit_ch_volume_5")).text(), QStringLiteral("-23dB"));
  // Firing the cache timer sends the cached -23 dB, stored as 23, and stops the timer.
  ASSERT_TRUE(window_->fire_timer(kCacheTimer));
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_TRIM_CH, 5) == 23; }));
  EXPECT_FALSE(window_->timer_running(kCacheTimer));
}

TEST_F(OutputSwitchesTest, SynchronizePickColoursTheButtonAndBlocksTheLinkButton) {
  // The notification opens the group popup; closing it keeps a popup from holding the input while
  // the test posts the menu choice that the popup would have sent.
  window_->send_notification(window_->find(QStringLiteral("ch_synchronize_3")), QStringLiteral("selectchanged"));
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  auto record = std::make_unique<ui::MenuItemRecord>();
  record->name = QStringLiteral("link_group_2");
  window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
  // The posted choice is handled in the event loop, so the model is only checked by pumping.
  ASSERT_TRUE(pump_until([&] { return *window_->manager().LiveProfile().synchronizeGroup.at(3) == 2; }));
  // Each group number has its own text colour; group 4 below is red.
  EXPECT_EQ(window_->control(QStringLiteral("ch_synchronize_3")).text_color(), 0xFF00AEAEu);
  EXPECT_TRUE(window_->control(QStringLiteral("ch_synchronize_3")).selected());
  EXPECT_FALSE(window_->control(QStringLiteral("btn_link_output")).enabled());
  EXPECT_EQ(window_->manager().Device().focusedOutput, 3);
}

TEST_F(OutputSwitchesTest, RefreshSendsSwitchesAndBridgesThroughTheirRoutines) {
  SceneProfile& p = window_->manager().LiveProfile();
  p.outputs.at(1)->mute = 1;
  p.outputs.at(8)->phase = 1;
  p.bridge.set(2, 1);
  p.synchronizeGroup.set(6, 4);
  // The four settings were written straight into the profile, so none has reached a control or the
  // amplifier until this refresh sends them.
  window_->RefreshFromModel();
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_MUTE_CH, 1) == 1 && amp_entry(DSP_PHASE_CH, 8) == 1; }));
  EXPECT_TRUE(
      pump_until([&] { return amp_->with_device([](sim::AmpDevice& d) { return d.live().bridge.at(2); }) == 1; }));
  EXPECT_TRUE(window_->control(QStringLiteral("bridge_checkbox_2")).selected());
  EXPECT_TRUE(window_->control(QStringLiteral("ch_synchronize_6")).selected());
  EXPECT_EQ(window_->control(QStringLiteral("ch_synchronize_6")).text_color(), 0xFFFF0000u);
  EXPECT_FALSE(window_->control(QStringLiteral("btn_link_output")).enabled());
  EXPECT_TRUE(window_->control(QStringLiteral("ch_mute_1")).selected());
}

}  // namespace
}  // namespace rm::app::test
