// The main screen's output, speaker, bridge and system controls driven headless against the virtual
// amplifier: each control's notification reaches the amplifier, and the screen shows the result.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "model/units/main_volume.h"
#include "connected_window.h"
#include "link/dsp_subcommands.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "sim/amp_profile.h"
#include "ui/controls/ui_equalizer.h"
#include "sim/amp_protocol.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "base/poster.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app::test {
namespace {

class OutputControlsTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.dpi = 96;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
  }

  // First byte of output c in the channel family of sub (source 0), or -1.
  int amp_entry(uint8_t sub, int c, int source = 0) {
    const sim::ChannelFamily* family = sim::find_channel_family(sub);
    if (!family) return -1;
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*family, source, c);
      return e ? static_cast<int>(e[family->width - 1]) : -1;
    });
  }
  int amp_scalar(uint8_t sub) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const auto& v = d.settings().scalar(sim::CLS_DSP, sub);
      return v.empty() ? -1 : static_cast<int>(v[0]);
    });
  }
  void click(const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(window_->find(QLatin1String(name)));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void type(const QString& name, const QString& text, const char* event = "return") {
    window_->control(name).set_text(text);
    window_->send_notification(window_->find(name), QLatin1String(event));
  }
  QString tr(const char* key) { return ui::TextManager::instance().translate(QLatin1String(key)); }
};

TEST_F(OutputControlsTest, SystemSwitchesReachTheAmplifier) {
  struct Case {
    const char* control;
    uint8_t sub;
    int want;
  };
  // Factory state: amplifier on, remote outputs on, 4 ohm, gate off.
  const Case cases[] = {{"btn_amp_onoff", DSP_AMP_MUTE, 1},
                        {"btn_rem_out1_onoff", DSP_REM_OUT, 0},
                        {"btn_2ohm_spk", DSP_SPK_OHM, 1},
                        {"btn_noise_gate", DSP_NOISE_GATE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    click(c.control);
    EXPECT_TRUE(pump_until([&] { return amp_scalar(c.sub) == c.want; }));
  }
  // The amplifier's state is the inverse of what its button showed: on before, off now.
  EXPECT_FALSE(window_->manager().Device().ampOn);
  EXPECT_EQ(window_->control(QStringLiteral("btn_amp_onoff")).text(), tr("${amp_off}"));
  EXPECT_FALSE(window_->control(QStringLiteral("btn_amp_onoff")).selected());
  // The noise filter option sends 196 when it becomes checked and 156 when it becomes unchecked.
  for (int i = 0; i < 2; ++i) {
    click("option_input_noise");
    const bool open = window_->control(QStringLiteral("option_input_noise")).selected();
    EXPECT_TRUE(pump_until([&] { return amp_scalar(DSP_INPUT_THRESHOLD) == (open ? 196 : 156); }));
    EXPECT_EQ(window_->control(QStringLiteral("option_input_noise")).text(),
              tr(open ? "${noise_open}" : "${noise_close}"));
  }
  click("option_dsp_onoff");
  const bool on = window_->control(QStringLiteral("option_dsp_onoff")).selected();
  EXPECT_TRUE(pump_until([&] {
    return amp_->with_device([](sim::AmpDevice& d) { return static_cast<int>(d.live().effects_on); }) == (on ? 1 : 0);
  }));
}

TEST_F(OutputControlsTest, MainVolumeFromSliderEditAndStepsUnmutes) {
  click("main_mute");
  ASSERT_TRUE(pump_until([&] { return amp_scalar(DSP_MUTE) == 1; }));
  window_->control(QStringLiteral("slider_main_volume")).set_value(10);
  window_->send_notification(window_->find(QStringLiteral("slider_main_volume")), QStringLiteral("valuechanged"));
  // The attenuation goes out in whole dB, the nearest to the position's.
  const int attenuation = static_cast<int>(std::lround(MainVolumeSendValue(10)));
  EXPECT_TRUE(pump_until([&] { return amp_scalar(DSP_VOLUME) == attenuation && amp_scalar(DSP_MUTE) == 0; }));
  EXPECT_FALSE(window_->control(QStringLiteral("main_mute")).selected());
  // The edit reads back what it shows at the minimum; other words bring the value back.
  type(QStringLiteral("edit_main_volume"), QStringLiteral("loud"));
  EXPECT_EQ(window_->control(QStringLiteral("edit_main_volume")).text(), QStringLiteral("10"));
  type(QStringLiteral("edit_main_volume"), tr("${off}"));
  EXPECT_TRUE(pump_until([&] { return amp_scalar(DSP_VOLUME) == 66; }));
  EXPECT_EQ(window_->control(QStringLiteral("edit_main_volume")).text(), tr("${off}"));
  // A step up from off goes to the next position the amplifier tells apart (1 sounds as off).
  window_->send_notification(window_->find(QStringLiteral("edit_main_volume")), QStringLiteral("valuechangedup"));
  EXPECT_EQ(window_->manager().LiveProfile().mainVolume, 2);
}

TEST_F(OutputControlsTest, SourceComboShowsTheSourcesInputsAndRoutingSendsTheMask) {
  ui::Control combo = window_->control(QStringLiteral("btn_input_source"));
  combo.set_current(4);
  window_->send_notification(window_->find(QStringLiteral("btn_input_source")), QStringLiteral("itemselect"));
  EXPECT_TRUE(pump_until([&] { return amp_scalar(DSP_SOURCE_SWITCH) == 0x55; }));
  EXPECT_EQ(window_->main_volume_polls_left(), 10);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_TRUE(window_->control(QStringLiteral("option_ch_in%1_2").arg(k)).visible()) << k;
  }
  window_->manager().LiveProfile().inputMix.level.at(4)->set(2, 2, 0);
  click("option_ch_in3_2");
  EXPECT_TRUE(pump_until([&] { return (amp_entry(DSP_MIX_CH, 2, 4) & 0b100) != 0; }));
  EXPECT_EQ(*window_->manager().LiveProfile().inputMix.level.at(4)->at(2, 2), 100);
  combo.set_current(2);
  window_->send_notification(window_->find(QStringLiteral("btn_input_source")), QStringLiteral("itemselect"));
  EXPECT_TRUE(window_->control(QStringLiteral("option_ch_in2_2")).visible());
  EXPECT_FALSE(window_->control(QStringLiteral("option_ch_in3_2")).visible());
}

TEST_F(OutputControlsTest, DelayTypedInCentimetresIsKeptTo519AndShownInTheUnit) {
  ui::Control unit = window_->control(QStringLiteral("comb_ch_unit"));
  unit.set_current(1);
  window_->send_notification(window_->find(QStringLiteral("comb_ch_unit")), QStringLiteral("itemselect"));
  type(QStringLiteral("edit_ch_delay_4"), QStringLiteral("600"));
  EXPECT_DOUBLE_EQ(window_->manager().LiveProfile().outputs.at(4)->delay, 15.0);
  EXPECT_EQ(window_->control(QStringLiteral("edit_ch_delay_4")).text(), QStringLiteral("519 cm"));
  // Output 4 drives speaker position 19 (centre high): its label is in the unit too.
  EXPECT_EQ(window_->control(QStringLiteral("spk_delay_19")).text(), QStringLiteral("519"));
  EXPECT_TRUE(pump_until([&] {
    return amp_->with_device([](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*sim::find_channel_family(DSP_DELAY_CH), 0, 4);
      return e[0] == 15 && e[1] == 0 && e[2] == 0;
    });
  }));
}

TEST_F(OutputControlsTest, FocusedPhaseButtonFollowsTheFocusedOutput) {
  click("ch_enable_0");
  click("ch_phase");
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_PHASE_CH, 0) == 1; }));
  EXPECT_EQ(window_->control(QStringLiteral("ch_phase")).text(), tr("${reverse phase}"));
  // Another output: the button shows that output's phase, and the next click reverses it.
  window_->manager().LiveProfile().outputs.at(1)->mute = 1;
  click("ch_enable_1");
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_MUTE_CH, 1) == 1; }));  // a focus change sends the mute
  EXPECT_FALSE(window_->control(QStringLiteral("ch_phase")).selected());
  EXPECT_EQ(window_->control(QStringLiteral("ch_phase")).text(), tr("${positive_phase}"));
  click("ch_phase");
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_PHASE_CH, 1) == 1; }));
}

TEST_F(OutputControlsTest, ShowCurveBoxHidesAndShowsTheOutputsCurveOnly) {
  auto* curve = qobject_cast<ui::UIEqualizer*>(window_->find(QStringLiteral("equalizer")));
  ASSERT_NE(curve, nullptr);
  const bool other = curve->channelShown(2);
  for (const bool shown : {true, false, true}) {
    window_->control(QStringLiteral("ch_show_3")).set_selected(shown);
    window_->send_notification(window_->find(QStringLiteral("ch_show_3")), QStringLiteral("selectchanged"));
    EXPECT_EQ(*window_->manager().LiveProfile().curveShown.at(3), shown ? 1 : 0);
    EXPECT_EQ(curve->channelShown(3), shown);
    EXPECT_EQ(curve->channelShown(2), other);
  }
}

TEST_F(OutputControlsTest, BridgeCopiesAndUnbridgeEmptiesBothOutputs) {
  click("bridge_checkbox_1");
  // The loading window stays until the link has sent the copy.
  EXPECT_TRUE(window_->timer_running(kQueueWatchTimer));
  EXPECT_TRUE(pump_until([&] { return !window_->timer_running(kQueueWatchTimer); }));
  EXPECT_TRUE(window_->link().idle());
  const SceneProfile& p = window_->manager().LiveProfile();
  EXPECT_TRUE(pump_until([&] { return amp_->with_device([](sim::AmpDevice& d) { return d.live().bridge[1]; }) == 1; }));
  EXPECT_EQ(*p.outputRole.at(3), *p.outputRole.at(2));
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_CH_TYPE, 3) == *p.outputRole.at(2); }));
  // The copy is read back under the loading window, which takes the input until it is done.
  EXPECT_TRUE(pump_until([&] { return !window_->controller().WorkerRunning() && !window_->loading_shown(); }));
  click("bridge_checkbox_1");
  EXPECT_TRUE(pump_until([&] { return amp_entry(DSP_CH_TYPE, 2) == 0 && amp_entry(DSP_CH_TYPE, 3) == 0; }));
  EXPECT_EQ(*p.mixMask.at(0, 2), 0u);
  EXPECT_FALSE(window_->control(QStringLiteral("bridge_checkbox_1")).selected());
}

TEST_F(OutputControlsTest, LinkAsksTheDirectionAndLocksTheRoleButtons) {
  ui::MessageBox::set_next_answer(1);  // "${copy_left_to_right}"
  click("btn_link_output");
  const SceneProfile& p = window_->manager().LiveProfile();
  EXPECT_EQ(p.linkOn, 1);
  EXPECT_EQ(p.lockOn, 1);
  EXPECT_TRUE(pump_until([&] { return amp_->with_device([](sim::AmpDevice& d) { return d.live().lock; }) == 1; }));
  EXPECT_FALSE(window_->control(QStringLiteral("ch_output_btn_0")).enabled());
  EXPECT_TRUE(window_->control(QStringLiteral("btn_link_output")).selected());
  // Reset Groups frees the link button after a group pick.
  click("btn_link_output");
  EXPECT_EQ(p.linkOn, 0);
  window_->manager().LiveProfile().delayLinkGroup.set(5, 2);
  click("btn_reset_link");
  EXPECT_EQ(*p.delayLinkGroup.at(5), 0);
  EXPECT_TRUE(window_->control(QStringLiteral("btn_link_output")).enabled());
}

// The screen with a synchronize group, a delay link group, a bridge and delays in centimetres, as a
// user sets them up; the picture goes to RM2260_SCREENSHOT when that names a file.
TEST_F(OutputControlsTest, GroupsBridgeAndCentimetresAreShown) {
  auto pick = [&](const char* button, const char* item) {
    window_->send_notification(window_->find(QLatin1String(button)), QStringLiteral("selectchanged"));
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(item);
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    settle();
  };
  pick("ch_synchronize_0", "link_group_1");
  pick("ch_synchronize_2", "link_group_1");
  pick("delay_link_6", "delay_link_group_3");
  click("bridge_checkbox_4");
  window_->control(QStringLiteral("comb_ch_unit")).set_current(1);
  window_->send_notification(window_->find(QStringLiteral("comb_ch_unit")), QStringLiteral("itemselect"));
  type(QStringLiteral("edit_ch_delay_0"), QStringLiteral("120"));
  settle();
  const SceneProfile& p = window_->manager().LiveProfile();
  EXPECT_EQ(*p.synchronizeGroup.at(2), 1);
  EXPECT_EQ(*p.delayLinkGroup.at(6), 3);
  EXPECT_TRUE(p.IsBridged(8));
  EXPECT_EQ(window_->control(QStringLiteral("ch_synchronize_2")).text_color(), 0xFF0088FFu);
  EXPECT_EQ(window_->control(QStringLiteral("delay_link_6")).text_color(), 0xFF0000E3u);
  EXPECT_TRUE(window_->control(QStringLiteral("bridge_checkbox_4")).selected());
  // Output 2 is in output 0's group: its delay moved by the same distance.
  EXPECT_EQ(window_->control(QStringLiteral("edit_ch_delay_0")).text(), QStringLiteral("120 cm"));
  EXPECT_EQ(window_->control(QStringLiteral("edit_ch_delay_2")).text(), QStringLiteral("120 cm"));
  EXPECT_FALSE(window_->control(QStringLiteral("btn_link_output")).enabled());
  const QString path = qEnvironmentVariable("RM2260_SCREENSHOT");
  if (!path.isEmpty()) { EXPECT_TRUE(window_->grab().save(path, "PNG")); }
}

}  // namespace
}  // namespace rm::app::test
