// The screen is the amplifier: after a few hundred random edits through the window's own routes
// (typed, stepped and dragged values off the amplifier's grid, switches, focus changes, band enables
// and types, roles, bridges, link copies, Reset EQ and Reset Outputs, REW imports, undo, redo and
// A/B swaps, scene files saved and loaded back, device scenes, and the compressor, mixer, noise
// threshold and time alignment windows), a fresh read of the virtual amplifier by a connection of its
// own equals the window's live profile, field by field. Seeds are fixed, so a failure names the edits
// that led to it.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "app/panels/scene_panel.h"
#include "dialogs/alignment/time_align_window.h"
#include "dialogs/compressors/compressors_window.h"
#include "dialogs/mixer/mixer_window.h"
#include "dialogs/noise_threshold/noise_threshold_window.h"
#include "dialogs/scenes/scene_window.h"
#include "connected_window.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/sync/sync_rig.h"
#include "model/units/device_grid.h"
#include "sim/amp_state_file.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"
#include "ui/name_entry.h"

namespace rm::app::test {
namespace {

// The fields the amplifier holds, named, as the window and a fresh read have them. A band is
// compared as it is sent: a disabled band plays at 0 dB, and the amplifier knows no enable flag.
std::vector<std::string> Differences(const SceneProfile& shown, const SceneProfile& held,
                                     const DeviceState& shownDevice, const DeviceState& heldDevice) {
  // Collects one line of text per field that differs, and an empty result means the window and the
  // fresh read agree on every field compared here.
  std::vector<std::string> out;
  // Values are compared as doubles with exact equality, so a setting the window stores off the
  // amplifier's grid (for example 1000.4 Hz against a read-back of 1000 Hz) shows up as a
  // difference and is not rounded away.
  const auto differ = [&](const std::string& what, double a, double b) {
    if (a == b) return;
    std::ostringstream s;
    s << what << ": window " << a << ", amplifier " << b;
    out.push_back(s.str());
  };
  differ("main volume", shown.mainVolume, held.mainVolume);
  differ("main mute", shown.mainMute, held.mainMute);
  differ("source", shown.currentSource, held.currentSource);
  differ("acc", shown.acc, held.acc);
  // Per-output fields follow, each line prefixed with the output's number counted from 1, while
  // sources, input slots and bridge pairs below are counted from 0.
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
      // As stored, not put on the grid here: the window shows what it stores.
      EqBand sent = *shown.Band(c, k);
      // A band stored disabled at -6 dB is compared as 0 dB, the value the amplifier was sent for
      // it.
      if (sent.enable != 1) sent.eqGain = 0.0f;
      const EqBand& read = *held.Band(c, k);
      const std::string band = o + "band " + std::to_string(k + 1) + " ";
      differ(band + "freq", sent.freq, read.freq);
      differ(band + "Q", sent.eqFactor, read.eqFactor);
      differ(band + "gain", sent.eqGain, read.eqGain);
      differ(band + "type", sent.type, read.type);
    }
    for (int s = 0; s < kSourceCount; ++s) {
      // `value_or` with 0 on both sides means an entry that one profile lacks reads as 0, not as a
      // mismatch against a missing value.
      differ(o + "mix mask of source " + std::to_string(s), shown.mixMask.value_or(s, c, 0),
             held.mixMask.value_or(s, c, 0));
      for (int i = 0; i < kMixInputSlots; ++i) {
        differ(o + "mix level of source " + std::to_string(s) + " input " + std::to_string(i),
               shown.inputMix.level.at(s)->value_or(i, c, 0), held.inputMix.level.at(s)->value_or(i, c, 0));
      }
    }
    const CompressorSettings& ca = *shown.compressor.at(c);
    const CompressorSettings& cb = *held.compressor.at(c);
    differ(o + "compressor threshold", ca.threshold, cb.threshold);
    differ(o + "compressor attack", ca.attack, cb.attack);
    differ(o + "compressor release", ca.release, cb.release);
    // The compressor's on flag is taken from the channel settings, not from the compressor
    // settings compared just above.
    differ(o + "compressor on", a.compressorOn, b.compressorOn);
  }
  for (int s = 0; s < kSourceCount; ++s) {
    for (int i = 0; i < kMixInputSlots; ++i) {
      const std::string in = "source " + std::to_string(s) + " input " + std::to_string(i) + " ";
      differ(in + "phase", shown.inputMix.inputPhase.value_or(s, i, 0), held.inputMix.inputPhase.value_or(s, i, 0));
      differ(in + "second source", shown.inputMix.viceSource.value_or(s, i, 0),
             held.inputMix.viceSource.value_or(s, i, 0));
      differ(in + "second channel", shown.inputMix.viceChannel.value_or(s, i, 0),
             held.inputMix.viceChannel.value_or(s, i, 0));
      differ(in + "second gain", shown.inputMix.viceGain.value_or(s, i, 0), held.inputMix.viceGain.value_or(s, i, 0));
    }
  }
  for (int k = 0; k < kBridgePairCount; ++k)
    differ("bridge " + std::to_string(k), *shown.bridge.at(k), *held.bridge.at(k));
  // Device-wide settings live in `DeviceState`, not in the scene profile, which is why the caller
  // passes both.
  differ("input noise threshold", shownDevice.inputThreshold, heldDevice.inputThreshold);
  differ("noise gate", shownDevice.noiseGate, heldDevice.noiseGate);
  differ("speaker impedance", shownDevice.speakerImpedance, heldDevice.speakerImpedance);
  differ("remote output 1", shownDevice.remoteOut1, heldDevice.remoteOut1);
  differ("remote output 2", shownDevice.remoteOut2, heldDevice.remoteOut2);
  return out;
}

class ScreenTruthTest : public ConnectedWindowTest {
 protected:
  // Plugs in the amplifier and installs both hooks before the window starts, so any question
  // raised while connecting is already answered.
  void open() {
    ASSERT_NO_FATAL_FAILURE(plug_amplifier());
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    // Every question and notice a random session raises (Reset EQ, a file saved, a list of
    // settings read back) is answered yes, as a user clicking through would; a feature window opened
    // by the edit is worked by the edit's own action, then confirmed.
    ui::Window::set_modal_hook([this](ui::Window& w) {
      // The action runs only for the dialog it was made for: it returns false for any other modal,
      // which is then only answered with 1. On a match, the action is cleared before confirming so
      // that a modal raised later in the same edit is not worked by it again.
      if (dialog_action_ && dialog_action_(w)) {
        dialog_action_ = nullptr;
        if (QWidget* ok = w.find(QStringLiteral("confirm_btn"))) w.send_notification(ok, QLatin1String("click"));
      }
      // The result is 1 for every modal, matched or not, so the session never stops at a question.
      return 1;
    });
    // A device scene window: the edit's action picks a row and confirms.
    ScenePanel::set_window_hook([this](dialogs::CSceneWnd& w) {
      // Events are pumped inside the wait so that the scene window's request for the current scene
      // can complete before a row is picked.
      rm::test::eventually([&] {
        QCoreApplication::processEvents();
        return w.current_scene_asked();
      });
      // With no pending action, the scene window is only waited on and is closed by nothing here.
      if (scene_action_) scene_action_(w);
      // Waiting for the scene window to finish loading keeps the next edit from starting while a
      // scene is still being read or written.
      rm::test::eventually([&] {
        QCoreApplication::processEvents();
        return !w.busy() && !w.loading_shown();
      });
    });
    ASSERT_NO_FATAL_FAILURE(start_window(window_options));
    ASSERT_TRUE(idle());
  }
  // The window is destroyed before the hooks are cleared, so the hooks are still installed while
  // it is torn down.
  void TearDown() override {
    window_.reset();
    ScenePanel::set_window_hook({});
    ui::NameEntry::reset_hooks();
    ui::FileDialog::reset_hooks();
    ConnectedWindowTest::TearDown();
  }

  // Connected, no worker running, nothing left to send and no loading window.
  bool idle() {
    // All four conditions must hold at once, and `pump_until` keeps processing events until they
    // do or it gives up, in which case `idle` returns false.
    return pump_until([&] {
      return window_->connect_button_state() == ConnectButton::Connected && !window_->controller().WorkerRunning() &&
             window_->link().idle() && !window_->loading_shown();
    });
  }

  QWidget* find(const QString& name) { return window_->find(name); }
  // A name with no widget is skipped silently, so a random edit that names a control the current
  // page lacks does nothing instead of failing the run.
  void notify(const QString& name, const char* event) {
    if (QWidget* w = find(name)) window_->send_notification(w, QLatin1String(event));
  }
  // Types into a line edit of any window (the main one or a feature window) and commits it.
  static void type_into(ui::Window& w, const QString& name, const QString& text, const char* event) {
    // Anything that is not a line edit is ignored. The caller picks the commit event, "killfocus"
    // or "return", to match the route the real control uses.
    if (auto* edit = qobject_cast<QLineEdit*>(w.find(name))) {
      edit->setText(text);
      w.send_notification(edit, QLatin1String(event));
    }
  }
  void type(const QString& name, const QString& text, const char* event) { type_into(*window_, name, text, event); }
  void toggle(const QString& name, const char* event) {
    // Flips the current checked state before notifying, so two toggles of the same name bring the
    // button back.
    if (auto* button = qobject_cast<QAbstractButton*>(find(name))) {
      button->setChecked(!button->isChecked());
      window_->send_notification(button, QLatin1String(event));
    }
  }
  void choose(const QString& combo, int item) {
    // An item index past the combo's count is skipped, so `pick(0, 8)` on a shorter slope list
    // only sometimes changes anything.
    if (auto* box = qobject_cast<QComboBox*>(find(combo)); box && item < box->count()) {
      box->setCurrentIndex(item);
      window_->send_notification(box, QLatin1String("itemselect"));
    }
  }
  void slide(const QString& name, int value) {
    window_->control(name).set_value(value);
    notify(name, "valuechanged");
  }
  // The menu item is posted, not called, so a few passes of the event loop are needed before the
  // message and the work it starts have run.
  void menu_item(const QString& name) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = name;
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // One random edit through a route of the window; its text is kept for the failure report.
  std::string random_edit(std::mt19937& rng) {
    // Both bounds are inclusive: `pick(0, 1)` returns 0 or 1.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto number = [&](double lo, double hi, int decimals) {
      const double v = std::uniform_real_distribution<double>(lo, hi)(rng);
      return QString::number(v, 'f', decimals);
    };
    // Band indices are drawn from the focused output's band count, so a band edit always names a
    // band of the page on show.
    const int bands = window_->manager().LiveProfile().BandCount(window_->manager().Device().focusedOutput);
    const QString band = QString::number(pick(0, bands - 1));
    const QString output = QString::number(pick(0, kOutputCount - 1));
    QString what;
    // Most settings are bands: their typed gain, Q and frequency are drawn four times as often.
    int kind = pick(0, 44);
    // Draws 36 to 44 fold onto kinds 1, 2 and 3, three draws each. For example, 40 becomes 1 + 4 %
    // 3 = 2, band Q. Each of these kinds then has 4 of the 45 draws, against 1 for every other
    // kind.
    if (kind > 35) kind = 1 + (kind - 36) % 3;
    switch (kind) {
      case 0:
        what = "focus " + output;
        notify("ch_enable_" + output, "click");
        break;
      case 1:
        what = "band gain " + band;
        // Gains are typed with two decimals, so most values fall between the steps the amplifier
        // can hold.
        type("eq_gain_" + band, number(-18, 12, 2), "killfocus");
        break;
      case 2:
        what = "band Q " + band;
        type("eq_q_" + band, number(0.5, 9, 2), "killfocus");
        break;
      case 3:
        what = "band freq " + band;
        type("eq_freq_" + band, QString::number(pick(20, 20000)), "killfocus");
        break;
      case 4:
        what = "band step " + band;
        // Steps the Q with the control's up or down notification instead of typing a value.
        notify("eq_q_" + band, pick(0, 1) ? "valuechangedup" : "valuechangeddown");
        break;
      case 5:
        what = "band enable " + band;
        notify("pt_enable_" + band, "click");
        break;
      case 6:
        what = "output gain " + output;
        slide("slider_ch_volume_" + output, pick(-600, 0));
        break;
      case 7:
        what = "output gain typed " + output;
        type("edit_ch_volume_" + output, number(-60, 0, 1), "return");
        break;
      case 8:
        what = "delay " + output;
        type("edit_ch_delay_" + output, number(0, 15, 4), "return");
        break;
      case 9:
        what = "delay slider " + output;
        slide("slider_ch_delay_" + output, pick(0, 15000));
        break;
      case 10:
        what = "mute " + output;
        toggle("ch_mute_" + output, "selectchanged");
        break;
      case 11:
        what = "phase " + output;
        toggle("ch_phase_" + output, "selectchanged");
        break;
      case 12:
        what = "main volume";
        slide("slider_main_volume", pick(0, 40));
        break;
      case 13:
        what = "main volume step";
        notify("edit_main_volume", pick(0, 1) ? "valuechangedup" : "valuechangeddown");
        break;
      case 14:
        what = "crossover";
        // The list of slope items is shared by the high-pass and the low-pass combo, and
        // out-of-range picks fall through `choose` unchanged.
        choose(pick(0, 1) ? "hp_slop" : "lp_slop", pick(0, 8));
        break;
      case 15:
        what = "crossover freq";
        type(pick(0, 1) ? "hp_freq" : "lp_freq", QString::number(pick(20, 20000)), "return");
        break;
      case 16:
        what = "source";
        choose("btn_input_source", pick(0, 6));
        break;
      case 17:
        what = "reset EQ";
        notify("btn_reset_eq", "click");
        break;
      case 18:
        what = "bridge " + QString::number(pick(0, kBridgePairCount - 1));
        // `section(' ', 1)` takes the pair number back out of the text, so "bridge 2" clicks
        // "bridge_checkbox_2".
        toggle("bridge_checkbox_" + what.section(' ', 1), "click");
        break;
      case 19:
        what = "link copy";
        notify("btn_link_output", "click");
        break;
      case 20:
        what = "lock";
        notify("btn_lock_output", "click");
        break;
      case 21:
        what = "reset output";
        notify("btn_reset_output", "click");
        break;
      case 22:
        what = "EQ bypass";
        notify("btn_bypass", "click");
        break;
      case 23:
        what = "band type";
        choose("comb_eq_type", pick(0, 3));
        break;
      case 24:
        what = "crossover type";
        choose(pick(0, 1) ? "hp_type" : "lp_type", pick(0, 2));
        break;
      case 25: {
        static const char* const kRoles[] = {"output_item_empty",
                                             "output_menu_front_left_high_freq",
                                             "output_menu_front_left_mid_freq",
                                             "output_menu_front_right_low_freq",
                                             "output_menu_rear_left_all_freq",
                                             "output_menu_center_high_freq",
                                             "output_menu_subwoof_left"};
        const QString role = QLatin1String(kRoles[pick(0, 6)]);
        what = "role " + output + " " + role;
        // The output's role button is clicked first so that the role menu item that follows
        // applies to that output.
        notify("ch_output_btn_" + output, "click");
        menu_item(role);
        break;
      }
      case 26:
        what = "input " + output;
        // Picks input 1 or 2 of the output, for example "option_ch_in2_3".
        toggle(QStringLiteral("option_ch_in%1_%2").arg(pick(1, 2)).arg(output), "click");
        break;
      case 27:
        what = "main mute";
        toggle("main_mute", "selectchanged");
        break;
      case 28:
        // The report text itself decides which button is clicked, so the record and the action
        // cannot disagree.
        what = pick(0, 1) ? "undo" : "redo";
        notify(what == "undo" ? "btn_undo" : "btn_redo", "click");
        break;
      case 29: {
        static const char* const kAb[] = {"advance_item_store_a", "advance_item_store_b", "advance_item_ab"};
        // The menu item's name doubles as the report text.
        what = QLatin1String(kAb[pick(0, 2)]);
        menu_item(what);
        break;
      }
      case 30:
        what = "REW import";
        rew_import(rng);
        break;
      case 31:
        what = "compressors";
        compressors(rng);
        break;
      case 32:
        what = "mixer";
        mixer(rng);
        break;
      case 33:
        what = "noise threshold";
        noise_threshold(rng);
        break;
      case 34:
        what = "time alignment";
        time_alignment(rng);
        break;
      case 35:
        what = "device scene";
        device_scene(rng);
        break;
    }
    // An edit whose control was missing still reports its text, so the record lists draws, not
    // only edits that took effect.
    return what.toStdString();
  }

  // Opens a feature window from its menu item and works it with `act` (given the window when it is
  // the one expected), then confirms it.
  template <typename Dialog>
  void with_dialog(const char* item, std::function<void(Dialog&)> act) {
    // A modal of another type leaves the action in place for the expected dialog, because only a
    // match returns true and gets it cleared.
    dialog_action_ = [act](ui::Window& w) {
      auto* dialog = dynamic_cast<Dialog*>(&w);
      if (dialog) act(*dialog);
      return dialog != nullptr;
    };
    menu_item(QLatin1String(item));
    // Cleared again after the menu item in case the dialog never opened and the hook never
    // consumed the action.
    dialog_action_ = nullptr;
  }
  void compressors(std::mt19937& rng) {
    with_dialog<dialogs::CompressorsWindow>("advance_item_compressors_on", [&](dialogs::CompressorsWindow& w) {
      // One output is drawn per call, and all three of its compressor values are typed and
      // committed with "return".
      const int o = std::uniform_int_distribution<int>(0, kOutputCount - 1)(rng);
      const struct {
        CompressorParam param;
        double lo, hi;
      } kParams[] = {{CompressorParam::kThreshold, -60, 0},
                     {CompressorParam::kAttack, 0, 500},
                     {CompressorParam::kRelease, 0, 5000}};
      for (const auto& p : kParams) {
        ui::Control edit = w.edit(p.param, o);
        edit.set_text(QString::number(std::uniform_real_distribution<double>(p.lo, p.hi)(rng), 'f', 2));
        w.send_notification(edit.widget(), QLatin1String("return"));
      }
    });
  }
  void mixer(std::mt19937& rng) {
    with_dialog<dialogs::MixerWindow>("advance_item_mixer", [&](dialogs::MixerWindow& w) {
      for (int k = 0; k < 3; ++k) {
        const int o = std::uniform_int_distribution<int>(0, kOutputCount - 1)(rng);
        // `std::max` keeps the range valid when the mixer shows no inputs: the draw is then always
        // 0 rather than from an empty range.
        const int r = std::uniform_int_distribution<int>(0, std::max(0, w.inputs() - 1))(rng);
        type_into(w, QStringLiteral("box_edit_%1_%2").arg(o).arg(r),
                  QString::number(std::uniform_int_distribution<int>(0, 100)(rng)), "return");
      }
    });
  }
  void noise_threshold(std::mt19937& rng) {
    with_dialog<dialogs::NoiseThresholdWindow>("advance_item_noise_threshold", [&](dialogs::NoiseThresholdWindow& w) {
      type_into(w, QStringLiteral("value_edt"), QString::number(std::uniform_int_distribution<int>(-100, 10)(rng)),
                "return");
    });
  }
  void time_alignment(std::mt19937& rng) {
    with_dialog<dialogs::TimeAlignWindow>("advance_item_time_align", [&](dialogs::TimeAlignWindow& w) {
      for (int k = 0; k < 3; ++k) {
        const int o = std::uniform_int_distribution<int>(0, kOutputCount - 1)(rng);
        type_into(w, QStringLiteral("align_dist_%1").arg(o),
                  QString::number(std::uniform_real_distribution<double>(20, 400)(rng), 'f', 1), "killfocus");
      }
    });
  }
  void device_scene(std::mt19937& rng) {
    // Rows 0 to 9 of the scene list; saving or loading is drawn first so that the name entry can
    // be primed before the window opens.
    const int row = std::uniform_int_distribution<int>(0, 9)(rng);
    const bool save = std::uniform_int_distribution<int>(0, 1)(rng) != 0;
    if (save) ui::NameEntry::set_next_text(QStringLiteral("Tune %1").arg(row));
    // Captures `row` and `save` by reference, which holds only because `scene_action_` is cleared
    // before this method returns.
    scene_action_ = [&](dialogs::CSceneWnd& w) {
      if (save) {
        // Saving selects the row and confirms, with the name taken from the primed name entry.
        // Loading activates the row directly.
        w.select_row(row);
        w.send_notification(w.find(QStringLiteral("confirm_btn")), QLatin1String("click"));
      } else {
        w.activate_row(row);
      }
    };
    menu_item(save ? QStringLiteral("scene_item_saveas_scene") : QStringLiteral("scene_item_load_scene"));
    scene_action_ = nullptr;
  }
  // Filters off the amplifier's grid, as a measurement program writes them.
  void rew_import(std::mt19937& rng) {
    // The same file in the work folder is overwritten on each import, and if it cannot be opened
    // the edit does nothing.
    const QString path = work_.filePath(QStringLiteral("rew.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QString text = QStringLiteral("Filter Settings file\n\nEqualiser: Generic\n");
    for (int k = 1; k <= 4; ++k) {
      // Frequencies get one decimal, gains two and Q three, so the imported values rarely sit on
      // the amplifier's grid.
      const double fc = std::uniform_real_distribution<double>(25, 18000)(rng);
      const double gain = std::uniform_real_distribution<double>(-17.96, 11.96)(rng);
      const double q = std::uniform_real_distribution<double>(0.52, 8.96)(rng);
      text += QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain %3 dB Q %4\n")
                  .arg(k)
                  .arg(fc, 0, 'f', 1)
                  .arg(gain, 0, 'f', 2)
                  .arg(q, 0, 'f', 3);
    }
    file.write(text.toUtf8());
    file.close();
    // The file dialog is told its answer in advance, so the import button's dialog returns this
    // path without asking.
    ui::FileDialog::set_next_file(path);
    notify("btn_rew_import", "click");
  }

  // A fresh connection of its own reads what the amplifier holds.
  std::vector<std::string> compare_with_fresh_read() {
    // The amplifier's whole state is written out as text and restored into a second virtual
    // amplifier, which a separate connection then reads from scratch, sharing nothing with the
    // window's link.
    const std::string state = amp_->with_device([](sim::AmpDevice& d) { return sim::AmpStateText(d); });
    sync_test::SyncRig<> fresh;
    const std::string refused =
        fresh.amp.with_device([&](sim::AmpDevice& d) { return sim::RestoreAmpState(state, d); });
    // A non-empty string from `RestoreAmpState` is its refusal, reported as the only difference.
    if (!refused.empty()) return {"state not restored: " + refused};
    if (!fresh.connect()) return {"fresh read failed"};
    // The window's profile is passed as "shown" and the fresh read as "held", which sets the
    // wording of each reported line.
    return Differences(window_->manager().LiveProfile(), fresh.manager.LiveProfile(), window_->manager().Device(),
                       fresh.manager.Device());
  }

  std::function<bool(ui::Window&)> dialog_action_;
  std::function<void(dialogs::CSceneWnd&)> scene_action_;
};

TEST_F(ScreenTruthTest, RandomEditsLeaveTheWindowShowingWhatTheAmplifierHolds) {
  // Each seed gets its own window, which is destroyed at the end of the loop body so that the next
  // seed starts from a new connection.
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    open();
    std::mt19937 rng(seed);
    std::vector<std::string> edits;
    for (int i = 0; i < 250; ++i) {
      edits.push_back(random_edit(rng));
      // A scene file saved and loaded back now and then: the whole profile is pushed.
      if (i % 80 == 79) {
        const QString path = work_.filePath(QStringLiteral("truth_%1_%2.scene").arg(seed).arg(i));
        ui::FileDialog::set_next_file(path);
        menu_item(QStringLiteral("scene_item_save_file"));
        ui::FileDialog::set_next_file(path);
        menu_item(QStringLiteral("scene_item_load_file"));
        edits.push_back("scene file saved and loaded");
      }
      // Waiting for idle after every edit keeps edits from overlapping, and a stall is reported
      // with the last edit's text.
      ASSERT_TRUE(idle()) << edits.back();
    }
    const std::vector<std::string> diffs = compare_with_fresh_read();
    std::string report;
    // The report is capped at 20 lines, while the count printed with it gives the full number of
    // differences.
    for (size_t k = 0; k < diffs.size() && k < 20; ++k) report += diffs[k] + "\n";
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " settings differ:\n" << report;
    window_.reset();
  }
}

}  // namespace
}  // namespace rm::app::test
