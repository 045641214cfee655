// The screen is the amplifier: after a few hundred random edits through the main window's own
// routes (typed, stepped and dragged values off the amplifier's grid, switches, focus changes, band
// enables, Reset EQ, bridges, scene files saved and loaded back), a fresh read of the virtual
// amplifier by a connection of its own equals the window's live profile, field by field. Seeds are
// fixed, so a failure names the edits that led to it.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/sync/sync_rig.h"
#include "model/units/device_grid.h"
#include "sim/amp_state_file.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"

namespace rm::app::test {
namespace {

// The fields the amplifier holds, named, as the window and a fresh read have them. A band is
// compared as it is sent: a disabled band plays at 0 dB, and the amplifier knows no enable flag.
std::vector<std::string> Differences(const SceneProfile& shown, const SceneProfile& held) {
  std::vector<std::string> out;
  const auto differ = [&](const std::string& what, double a, double b) {
    if (a == b) return;
    std::ostringstream s;
    s << what << ": window " << a << ", amplifier " << b;
    out.push_back(s.str());
  };
  differ("main volume", shown.mainVolume, held.mainVolume);
  differ("source", shown.currentSource, held.currentSource);
  differ("acc", shown.acc, held.acc);
  for (int c = 0; c < kOutputCount; ++c) {
    const std::string o = "output " + std::to_string(c + 1) + " ";
    const ChannelSettings& a = *shown.outputs.at(c);
    const ChannelSettings& b = *held.outputs.at(c);
    differ(o + "gain", a.gain, b.gain);
    differ(o + "delay", a.delay, b.delay);
    differ(o + "mute", a.mute, b.mute);
    differ(o + "phase", a.phase, b.phase);
    differ(o + "EQ bypass", a.bypass, b.bypass);
    differ(o + "role", *shown.outputRole.at(c), *held.outputRole.at(c));
    differ(o + "hp freq", a.crossover.hp.fs, b.crossover.hp.fs);
    differ(o + "hp slope", a.crossover.hp.slope, b.crossover.hp.slope);
    differ(o + "hp type", a.crossover.hp.type, b.crossover.hp.type);
    differ(o + "hp bypass", a.crossover.hp.bypass, b.crossover.hp.bypass);
    differ(o + "lp freq", a.crossover.lp.fs, b.crossover.lp.fs);
    differ(o + "lp slope", a.crossover.lp.slope, b.crossover.lp.slope);
    differ(o + "lp type", a.crossover.lp.type, b.crossover.lp.type);
    differ(o + "lp bypass", a.crossover.lp.bypass, b.crossover.lp.bypass);
    differ(o + "bpType", a.crossover.bpType, b.crossover.bpType);
    for (int k = 0; k < shown.BandCount(c); ++k) {
      const EqBand sent = BandAsSent(*shown.Band(c, k));
      const EqBand& read = *held.Band(c, k);
      const std::string band = o + "band " + std::to_string(k + 1) + " ";
      differ(band + "freq", sent.freq, read.freq);
      differ(band + "Q", sent.eqFactor, read.eqFactor);
      differ(band + "gain", sent.eqGain, read.eqGain);
      differ(band + "type", sent.type, read.type);
    }
    for (int s = 0; s < kSourceCount; ++s) {
      differ(o + "mix mask of source " + std::to_string(s), shown.mixMask.value_or(s, c, 0),
             held.mixMask.value_or(s, c, 0));
    }
  }
  for (int k = 0; k < kBridgePairCount; ++k) differ("bridge " + std::to_string(k), *shown.bridge.at(k), *held.bridge.at(k));
  return out;
}

class ScreenTruthTest : public AppTest {
 protected:
  void open() {
    sim::AmpOptions options;
    options.report_delay_ms = 0;
    auto backend = DeviceBackend::virtual_amplifier(clock_, options);
    amp_ = backend->amplifier();
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    // Every question and notice a random session raises (Reset EQ, a file saved, a list of
    // settings read back) is answered yes, as a user clicking through would.
    ui::Window::set_modal_hook([](ui::Window&) { return 1; });
    window_ = std::make_unique<CMainWnd>(window_options, std::move(backend));
    ASSERT_TRUE(window_->set_up());
    window_->show();
    ASSERT_TRUE(idle());
  }
  void TearDown() override {
    window_.reset();
    ui::FileDialog::reset_hooks();
    AppTest::TearDown();
  }

  bool idle() {
    return rm::test::eventually([&] {
      QCoreApplication::processEvents();
      return window_->connect_button_state() == ConnectButton::Connected && !window_->controller().WorkerRunning() &&
             window_->link().idle();
    });
  }

  QWidget* find(const QString& name) { return window_->find(name); }
  void notify(const QString& name, const char* event) {
    if (QWidget* w = find(name)) window_->send_notification(w, QLatin1String(event));
  }
  void type(const QString& name, const QString& text, const char* event) {
    if (auto* edit = qobject_cast<QLineEdit*>(find(name))) {
      edit->setText(text);
      window_->send_notification(edit, QLatin1String(event));
    }
  }
  void toggle(const QString& name, const char* event) {
    if (auto* button = qobject_cast<QAbstractButton*>(find(name))) {
      button->setChecked(!button->isChecked());
      window_->send_notification(button, QLatin1String(event));
    }
  }
  void choose(const QString& combo, int item) {
    if (auto* box = qobject_cast<QComboBox*>(find(combo)); box && item < box->count()) {
      box->setCurrentIndex(item);
      window_->send_notification(box, QLatin1String("itemselect"));
    }
  }
  void slide(const QString& name, int value) {
    window_->control(name).set_value(value);
    notify(name, "valuechanged");
  }
  void menu_item(const QString& name) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = name;
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // One random edit through a route of the window; its text is kept for the failure report.
  std::string random_edit(std::mt19937& rng) {
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto number = [&](double lo, double hi, int decimals) {
      const double v = std::uniform_real_distribution<double>(lo, hi)(rng);
      return QString::number(v, 'f', decimals);
    };
    const int bands = window_->manager().LiveProfile().BandCount(window_->manager().Device().focusedOutput);
    const QString band = QString::number(pick(0, bands - 1));
    const QString output = QString::number(pick(0, kOutputCount - 1));
    QString what;
    switch (pick(0, 17)) {
      case 0: what = "focus " + output; notify("ch_enable_" + output, "click"); break;
      case 1: what = "band gain " + band; type("eq_gain_" + band, number(-18, 12, 2), "killfocus"); break;
      case 2: what = "band Q " + band; type("eq_q_" + band, number(0.5, 9, 2), "killfocus"); break;
      case 3: what = "band freq " + band; type("eq_freq_" + band, QString::number(pick(20, 20000)), "killfocus"); break;
      case 4: what = "band step " + band; notify("eq_q_" + band, pick(0, 1) ? "valuechangedup" : "valuechangeddown"); break;
      case 5: what = "band enable " + band; notify("pt_enable_" + band, "click"); break;
      case 6: what = "output gain " + output; slide("slider_ch_volume_" + output, pick(-600, 0)); break;
      case 7: what = "output gain typed " + output; type("edit_ch_volume_" + output, number(-60, 0, 1), "return"); break;
      case 8: what = "delay " + output; type("edit_ch_delay_" + output, number(0, 15, 4), "return"); break;
      case 9: what = "delay slider " + output; slide("slider_ch_delay_" + output, pick(0, 15000)); break;
      case 10: what = "mute " + output; toggle("ch_mute_" + output, "selectchanged"); break;
      case 11: what = "phase " + output; toggle("ch_phase_" + output, "selectchanged"); break;
      case 12: what = "main volume"; slide("slider_main_volume", pick(0, 40)); break;
      case 13: what = "main volume step"; notify("edit_main_volume", pick(0, 1) ? "valuechangedup" : "valuechangeddown"); break;
      case 14: what = "crossover"; choose(pick(0, 1) ? "hp_slop" : "lp_slop", pick(0, 8)); break;
      case 15: what = "crossover freq"; type(pick(0, 1) ? "hp_freq" : "lp_freq", QString::number(pick(20, 20000)), "return"); break;
      case 16: what = "source"; choose("btn_input_source", pick(0, 6)); break;
      case 17:
        what = "reset EQ";
        notify("btn_reset_eq", "click");
        break;
    }
    return what.toStdString();
  }

  // A fresh connection of its own reads what the amplifier holds.
  std::vector<std::string> compare_with_fresh_read() {
    const std::string state = amp_->with_device([](sim::AmpDevice& d) { return sim::AmpStateText(d); });
    sync_test::SyncRig<> fresh;
    const std::string refused = fresh.amp.with_device([&](sim::AmpDevice& d) { return sim::RestoreAmpState(state, d); });
    if (!refused.empty()) return {"state not restored: " + refused};
    if (!fresh.connect()) return {"fresh read failed"};
    return Differences(window_->manager().LiveProfile(), fresh.manager.LiveProfile());
  }

  ManualClock clock_;
  sim::VirtualAmplifier* amp_ = nullptr;
  std::unique_ptr<CMainWnd> window_;
};

TEST_F(ScreenTruthTest, RandomEditsLeaveTheWindowShowingWhatTheAmplifierHolds) {
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    open();
    std::mt19937 rng(seed);
    std::vector<std::string> edits;
    for (int i = 0; i < 150; ++i) {
      edits.push_back(random_edit(rng));
      // A scene file saved and loaded back now and then: the whole profile is pushed.
      if (i % 50 == 49) {
        const QString path = work_.filePath(QStringLiteral("truth_%1_%2.scene").arg(seed).arg(i));
        ui::FileDialog::set_next_file(path);
        menu_item(QStringLiteral("scene_item_save_file"));
        ui::FileDialog::set_next_file(path);
        menu_item(QStringLiteral("scene_item_load_file"));
        edits.push_back("scene file saved and loaded");
      }
      ASSERT_TRUE(idle()) << edits.back();
    }
    const std::vector<std::string> diffs = compare_with_fresh_read();
    std::string report;
    for (size_t k = 0; k < diffs.size() && k < 20; ++k) report += diffs[k] + "\n";
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " settings differ:\n" << report;
    window_.reset();
  }
}

}  // namespace
}  // namespace rm::app::test
