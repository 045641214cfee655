// The EQ fit from the main window on the virtual amplifier: a measurement file is loaded in the fit
// window, fitted and applied after the question; the window's model and the amplifier's own memory
// then hold the fitted bands, the curve shows the measurement and
// its prediction at the chosen level until removed, and one undo puts the previous bands back. With
// RM_SNAPSHOT_DIR set, the main window with the measurement on its curve is saved there.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>

#include "app/connected_window.h"
#include "app/device_backend.h"
#include "app/main_timers.h"
#include "app/main_window.h"
#include "app/panels/history_panel.h"
#include "dialogs/eq_fit/eq_fit_window.h"
#include "model/equalizer_manager.h"
#include "model/profile/band_grid.h"
#include "model/sync/connection_controller.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/measurement_file.h"
#include "support/synthetic_measurement.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/file_dialog.h"

namespace rm::app::test {
namespace {

constexpr int kOutput = 2;  // "CH3"

class EqFitFlowTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.edit_clock = &edit_clock_;
    ASSERT_NO_FATAL_FAILURE(plug_amplifier());
    ASSERT_NO_FATAL_FAILURE(start_window(window_options));
    ASSERT_TRUE(settled());
  }
  void TearDown() override {
    window_.reset();
    ui::FileDialog::reset_hooks();
    ConnectedWindowTest::TearDown();
  }
  void click(const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(window_->find(QLatin1String(name)));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Frequency and gain of band b of output c as the amplifier's memory holds them.
  std::pair<int, double> amp_band(int c, int b) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().eq_band(c, b);
      return std::pair<int, double>{e[0] << 8 | e[1], (e[4] & 0x1F) + e[5] / 10.0 - 18.0};
    });
  }
  void snapshot(const QString& name) {
    const QByteArray dir = qgetenv("RM_SNAPSHOT_DIR");
    if (!dir.isEmpty()) window_->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
  ui::UIEqualizer* curve() { return qobject_cast<ui::UIEqualizer*>(window_->find(QStringLiteral("equalizer"))); }

  ManualClock edit_clock_;
};

TEST_F(EqFitFlowTest, AFittedMeasurementIsAppliedReadBackShownAndUndoneAsOneStep) {
  const QString path = work_.filePath(QStringLiteral("ch3_speaker.txt"));
  ASSERT_TRUE(rm::test::WriteRewMeasurement(path.toStdString(), rm::test::MakeSyntheticMeasurement(11, 4).measurement));
  click("ch_enable_2");
  ASSERT_EQ(window_->manager().Device().focusedOutput, kOutput);
  ASSERT_TRUE(settled());
  const SceneProfile before = window_->manager().LiveProfile();
  const size_t steps_before = window_->history().history().Steps().size();

  fit::FitResult fitted;
  QString rms;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    if (w.objectName() != QLatin1String("EqFitWnd")) return 0;
    ui::FileDialog::set_next_file(path);
    w.send_notification(w.find(QStringLiteral("btn_load_measurement")), QStringLiteral("click"));
    w.send_notification(w.find(QStringLiteral("btn_fit")), QStringLiteral("click"));
    fitted = static_cast<dialogs::EqFitWindow&>(w).result();
    rms = w.control(QStringLiteral("label_rms")).text();
    ui::MessageBox::set_next_answer(1);
    w.send_notification(w.find(QStringLiteral("btn_apply")), QStringLiteral("click"));
    return w.modal_result();
  });
  click("btn_eq_fit");
  ui::Window::set_modal_hook({});
  // The loading window stays until the link has sent the bands; then they are read back.
  EXPECT_TRUE(window_->timer_running(kQueueWatchTimer));
  ASSERT_FALSE(fitted.bands.empty());
  EXPECT_LT(fitted.rmsAfterDb, fitted.rmsBeforeDb);
  EXPECT_TRUE(rms.startsWith(QStringLiteral("RMS error"))) << rms.toStdString();
  ASSERT_TRUE(ui::MessageBox::last_shown());
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.startsWith(
      QStringLiteral("Apply %1 bands to output CH3?").arg(fitted.bands.size())))
      << ui::MessageBox::last_shown()->text.toStdString();

  // Sent: the amplifier's own memory holds every band as the window shows it.
  ASSERT_TRUE(settled());
  const std::vector<std::optional<EqBand>> slots = fit::SlotsForOutput(before, kOutput, fitted);
  const SceneProfile& live = window_->manager().LiveProfile();
  for (int b = 0; b < live.BandCount(kOutput); ++b) {
    const EqBand want = slots[static_cast<size_t>(b)].value_or(*before.Band(kOutput, b));
    if (!slots[static_cast<size_t>(b)]) continue;  // reset to flat: checked by the gains below
    EXPECT_EQ(live.Band(kOutput, b)->freq, want.freq) << b;
    EXPECT_FLOAT_EQ(live.Band(kOutput, b)->eqFactor, want.eqFactor) << b;
    EXPECT_FLOAT_EQ(live.Band(kOutput, b)->eqGain, want.eqGain) << b;
    EXPECT_EQ(amp_band(kOutput, b).first, want.freq) << b;
    EXPECT_NEAR(amp_band(kOutput, b).second, want.eqGain, 1e-6) << b;
  }
  for (size_t b = fitted.bands.size(); b < slots.size(); ++b)
    EXPECT_NEAR(amp_band(kOutput, int(b)).second, 0.0, 1e-6) << b;
  EXPECT_EQ(window_->history().history().Steps().size(), steps_before + 1);

  // The curve shows the measurement and the prediction with the fitted bands, the measurement's
  // mean at the level of the spin box.
  ASSERT_EQ(curve()->overlays().size(), 2u);
  auto* spin = qobject_cast<QSpinBox*>(window_->find(QStringLiteral("spin_meas_ref")));
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->isEnabled());
  spin->setValue(-6);
  window_->send_notification(spin, QStringLiteral("valuechanged"));
  const std::vector<double>& measured = curve()->overlays()[0].db;
  ASSERT_FALSE(measured.empty());
  EXPECT_NEAR(std::accumulate(measured.begin(), measured.end(), 0.0) / double(measured.size()), -6.0, 1e-9);
  EXPECT_EQ(window_->history().history().Steps().size(), steps_before + 1);  // a view, not an edit
  snapshot(QStringLiteral("eq_fit_main_window"));

  // One undo gives the amplifier and the window the previous bands.
  click("btn_undo");
  ASSERT_TRUE(settled());
  for (int b = 0; b < live.BandCount(kOutput); ++b) {
    // The model may keep finer values than the amplifier's grid where both agree on it.
    EXPECT_EQ(SnappedToGrid(*live.Band(kOutput, b)), SnappedToGrid(*before.Band(kOutput, b))) << b;
    EXPECT_EQ(amp_band(kOutput, b).first, before.Band(kOutput, b)->freq) << b;
    EXPECT_NEAR(amp_band(kOutput, b).second, before.Band(kOutput, b)->eqGain, 1e-6) << b;
  }
  // The measurement stays with the output until it is removed.
  EXPECT_EQ(curve()->overlays().size(), 2u);
  click("btn_meas_remove");
  EXPECT_TRUE(curve()->overlays().empty());
  EXPECT_FALSE(spin->isEnabled());
}

}  // namespace
}  // namespace rm::app::test
