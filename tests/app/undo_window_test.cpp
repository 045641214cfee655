// Undo, redo and A/B in the main window on the virtual amplifier: each step restores what the
// amplifier holds and what the window shows; a slider drag is one step; the swap sends only the
// differing settings; a change the amplifier made meanwhile stops the history; the history kept on
// disk is taken up after a restart only when the amplifier is where it left it.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <sstream>

#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_timers.h"
#include "cli/run_cli.h"
#include "dialogs/history/history_window.h"
#include "app/main_window.h"
#include "app/panels/history_panel.h"
#include "app/panels/scene_panel.h"
#include "dialogs/scenes/scene_window.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"
#include "ui/name_entry.h"
#include "connected_window.h"
#include "link/dsp_subcommands.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/sync/profile_delta.h"
#include "preset/backup.h"
#include "preset/history_file.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"

namespace rm::app::test {
namespace {

using cli::CliEnvironment;
using cli::RunCli;

class UndoWindowTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    // The kept history goes under the test's own home.
    previous_data_home_ = qgetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_HOME");
    ASSERT_NO_FATAL_FAILURE(open_window({}));
  }
  // A window on a fresh virtual amplifier; with a state file, the amplifier's state is kept there.
  void open_window(const std::filesystem::path& state_file) {
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    // Edits are placed in time by a clock of their own: the link's waits move the amplifier's.
    window_options.edit_clock = &edit_clock_;
    window_options.state_file = state_file;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
  }
  void TearDown() override {
    window_.reset();
    ui::FileDialog::reset_hooks();
    if (!previous_data_home_.isEmpty()) qputenv("XDG_DATA_HOME", previous_data_home_);
    ConnectedWindowTest::TearDown();
  }
  // The program ends and starts again on the state file's amplifier, which kept its settings or
  // lost them.
  void restart(bool amplifier_kept_its_settings, const std::function<void()>& while_closed = {}) {
    if (amplifier_kept_its_settings) { ASSERT_TRUE(window_->save_virtual_state()); }
    if (window_->history().unsaved()) ui::MessageBox::set_next_answer(2);  // leave without saving to a scene
    ASSERT_TRUE(window_->close());
    shown_after_close_ = ui::MessageBox::shown_count();
    window_.reset();
    if (!amplifier_kept_its_settings) std::filesystem::remove(state_file());
    if (while_closed) while_closed();
    ASSERT_NO_FATAL_FAILURE(open_window(state_file()));
  }
  std::filesystem::path state_file() const { return std::filesystem::path(work_.path().toStdString()) / "amp.state"; }
  std::filesystem::path history_file() const {
    return HistoryFilePath(*UserDataFolder(), HistoryKeyForStateFile(state_file()));
  }
  void type_into(const QString& name, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(window_->find(name));
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setText(text);
    window_->send_notification(edit, QStringLiteral("killfocus"));
  }
  void click(const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(window_->find(QLatin1String(name)));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The gain the amplifier holds for band b of output c, in dB.
  double amp_band_gain(int c, int b) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().eq_band(c, b);
      return (e[4] & 0x1F) + e[5] / 10.0 - 18.0;
    });
  }
  int amp_mute(int c) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*sim::find_channel_family(DSP_MUTE_CH), 0, c);
      return static_cast<int>(*e);
    });
  }
  bool amp_band_reaches(int c, int b, double want) {
    return pump_until([&] { return std::abs(amp_band_gain(c, b) - want) < 0.05; });
  }
  HistoryPanel& history() { return window_->history(); }
  // Opens the history list from the Advanced menu and chooses the row of `position` there; what
  // the list said of the choice comes back.
  QString go_through_list(size_t position) {
    QString said;
    ui::Window::set_modal_hook([&](ui::Window& w) {
      if (w.objectName() != QLatin1String("HistoryWnd")) return 0;
      auto* list = w.control(QStringLiteral("list_history")).as<QListWidget>();
      if (list == nullptr) return 0;
      list->setCurrentRow(static_cast<int>(position));
      w.send_notification(list, QLatin1String(ui::event::kItemSelect));
      said = w.control(QStringLiteral("label_choice")).text();
      w.send_notification(w.find(QStringLiteral("btn_go")), QLatin1String(ui::event::kClick));
      return w.modal_result();
    });
    ui::Menu menu(window_.get(), QStringLiteral("xml/advance_menu.xml"));
    EXPECT_TRUE(menu.trigger(QStringLiteral("advance_item_history")));
    pump_until([&] { return !said.isEmpty(); });
    ui::Window::set_modal_hook({});
    return said;
  }
  // One run of the command-line client on the state file's amplifier, with the window's data folder.
  std::string client(std::vector<std::string> args) {
    CliEnvironment env(clock_);
    env.virtualOptions.report_delay_ms = 0;
    env.lockFile = std::filesystem::path(work_.path().toStdString()) / "amp.lock";
    env.dataFolder = [] { return UserDataFolder(); };
    args.insert(args.begin(), {"--virtual-amp", "--quiet", "--state", state_file().string()});
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(std::move(args), out, err, env), 0) << err.str();
    return out.str();
  }

  ManualClock edit_clock_;
  QByteArray previous_data_home_;
  int shown_after_close_ = 0;
};

TEST_F(UndoWindowTest, UndoAndRedoRestoreTheAmplifierAndTheWindow) {
  type_into(QStringLiteral("eq_gain_4"), QStringLiteral("-3"));
  ASSERT_TRUE(amp_band_reaches(0, 4, -3.0));
  type_into(QStringLiteral("eq_gain_4"), QStringLiteral("-6"));
  ASSERT_TRUE(amp_band_reaches(0, 4, -6.0));
  click("ch_mute_2");
  ASSERT_TRUE(pump_until([&] { return amp_mute(2) == 1; }));
  EXPECT_EQ(history().history().Steps().size(), 3u);
  EXPECT_FALSE(window_->find(QStringLiteral("btn_redo"))->isEnabled());

  click("btn_undo");
  EXPECT_TRUE(pump_until([&] { return amp_mute(2) == 0; }));
  EXPECT_EQ(window_->find(QStringLiteral("btn_undo"))->toolTip(),
            QStringLiteral("Undo: output 1 band 5 gain -3.0 → -6.0 dB"));
  click("btn_undo");
  EXPECT_TRUE(amp_band_reaches(0, 4, -3.0));
  EXPECT_EQ(window_->control(QStringLiteral("eq_gain_4")).text(), QStringLiteral("-3.0"));
  click("btn_redo");
  EXPECT_TRUE(amp_band_reaches(0, 4, -6.0));
  EXPECT_EQ(window_->control(QStringLiteral("eq_gain_4")).text(), QStringLiteral("-6.0"));
  EXPECT_TRUE(window_->find(QStringLiteral("btn_redo"))->isEnabled());
  // Nothing else moved: the window's profile is what a fresh read of the amplifier gives.
  ASSERT_TRUE(pump_until([&] { return window_->link().idle(); }));
  const SceneProfile shown = window_->manager().LiveProfile();
  window_->controller().Disconnect(true);
  window_->manager().LiveProfile() = SceneProfile();
  window_->controller().Connect(true);
  ASSERT_TRUE(pump_until([&] {
    return window_->connect_button_state() == ConnectButton::Connected && !window_->controller().WorkerRunning();
  }));
  EXPECT_FALSE(AmplifierSettingsDiffer(window_->manager().LiveProfile(), shown));
  // The same amplifier again, where the history left it: its steps go on.
  EXPECT_TRUE(history().history().CanUndo());
  EXPECT_TRUE(history().history().CanRedo());
}

TEST_F(UndoWindowTest, SliderDragOfFiftyMovesIsOneStep) {
  ui::Control slider = window_->control(QStringLiteral("slider_ch_volume"));
  QWidget* w = window_->find(QStringLiteral("slider_ch_volume"));
  const int start = slider.value();
  for (int i = 1; i <= 50; ++i) {
    slider.set_value(start - i);
    edit_clock_.advance(20);
    window_->send_notification(w, QStringLiteral("movevaluechanged"));
  }
  window_->send_notification(w, QStringLiteral("valuechanged"));
  std::string steps;
  for (const HistoryStep& step : history().history().Steps()) steps += step.source + ": " + step.label + "\n";
  EXPECT_EQ(history().history().Steps().size(), 1u) << steps;
  click("btn_undo");
  EXPECT_EQ(window_->control(QStringLiteral("slider_ch_volume")).value(), start);
  EXPECT_FALSE(history().history().CanUndo());
}

TEST_F(UndoWindowTest, AbSwapSendsOnlyTheDifferencesAndIsOneStep) {
  history().store(AbSlot::kA);
  type_into(QStringLiteral("eq_gain_2"), QStringLiteral("-4"));
  ASSERT_TRUE(amp_band_reaches(0, 2, -4.0));
  history().store(AbSlot::kB);
  ASSERT_TRUE(pump_until([&] { return window_->link().idle(); }));
  const size_t before = amp_->commands_received();
  click("btn_ab");
  EXPECT_TRUE(amp_band_reaches(0, 2, 0.0));
  EXPECT_TRUE(pump_until([&] { return window_->link().idle(); }));
  EXPECT_EQ(amp_->commands_received(), before + 1);
  EXPECT_EQ(window_->control(QStringLiteral("btn_ab")).text(), QStringLiteral("A/B: A"));
  EXPECT_EQ(window_->find(QStringLiteral("btn_ab"))->toolTip(), QStringLiteral("A playing, 1 settings differ"));
  click("btn_undo");
  EXPECT_TRUE(amp_band_reaches(0, 2, -4.0));
}

TEST_F(UndoWindowTest, ChangeFromTheAmplifierStopsUndoWithAMessage) {
  type_into(QStringLiteral("eq_gain_1"), QStringLiteral("2"));
  ASSERT_TRUE(amp_band_reaches(0, 1, 2.0));
  // Another program moved output 4's mute: the model learns it from the amplifier's report.
  window_->manager().LiveProfile().outputs.at(3)->mute = 1;
  ui::MessageBox::set_next_answer(1);
  click("btn_undo");
  ASSERT_TRUE(ui::MessageBox::last_shown().has_value());
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QStringLiteral("output 4 mute off → on")))
      << ui::MessageBox::last_shown()->text.toStdString();
  EXPECT_NEAR(amp_band_gain(0, 1), 2.0, 0.05);
  EXPECT_FALSE(history().history().CanUndo());
}

TEST_F(UndoWindowTest, HistoryListGoesBackThreeStepsAndForwardTwo) {
  for (int b = 1; b <= 5; ++b) {
    type_into(QStringLiteral("eq_gain_%1").arg(b), QString::number(-b));
    ASSERT_TRUE(amp_band_reaches(0, b, -b));
  }
  ASSERT_EQ(history().history().Position(), 5u);
  ASSERT_TRUE(settled());

  EXPECT_EQ(go_through_list(2), QStringLiteral("Steps to undo: 3"));
  // Three bands changed: once the link has sent them, they are read back.
  EXPECT_TRUE(window_->timer_running(kQueueWatchTimer));
  ASSERT_TRUE(settled());
  EXPECT_EQ(history().history().Position(), 2u);
  const double back[] = {0.0, -1.0, -2.0, 0.0, 0.0, 0.0};
  for (int b = 1; b <= 5; ++b) {
    EXPECT_NEAR(amp_band_gain(0, b), back[b], 0.05) << b;
    EXPECT_EQ(window_->control(QStringLiteral("eq_gain_%1").arg(b)).text(), QString::number(back[b], 'f', 1)) << b;
  }

  EXPECT_EQ(go_through_list(4), QStringLiteral("Steps to redo: 2"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(history().history().Position(), 4u);
  const double forward[] = {0.0, -1.0, -2.0, -3.0, -4.0, 0.0};
  for (int b = 1; b <= 5; ++b) {
    EXPECT_NEAR(amp_band_gain(0, b), forward[b], 0.05) << b;
    EXPECT_EQ(window_->control(QStringLiteral("eq_gain_%1").arg(b)).text(), QString::number(forward[b], 'f', 1)) << b;
  }
  // The read-backs found the amplifier holding what was sent: no difference was told.
  EXPECT_EQ(ui::MessageBox::shown_count(), 0);
  EXPECT_TRUE(history().history().CanRedo());
  EXPECT_EQ(window_->find(QStringLiteral("btn_redo"))->toolTip(),
            QStringLiteral("Redo: output 1 band 6 gain 0.0 → -5.0 dB"));
}

TEST_F(UndoWindowTest, HistoryListStopsAtAChangeFromTheAmplifierAndSaysSo) {
  for (int b = 1; b <= 2; ++b) {
    type_into(QStringLiteral("eq_gain_%1").arg(b), QString::number(-b));
    ASSERT_TRUE(amp_band_reaches(0, b, -b));
  }
  // Between the steps another program muted output 4: the model learnt it from the amplifier.
  window_->manager().LiveProfile().outputs.at(3)->mute = 1;
  for (int b = 3; b <= 4; ++b) {
    type_into(QStringLiteral("eq_gain_%1").arg(b), QString::number(-b));
    ASSERT_TRUE(amp_band_reaches(0, b, -b));
  }
  ui::MessageBox::set_next_answer(1);
  go_through_list(0);
  ASSERT_TRUE(settled());
  // The two steps after the change were undone; the history stopped at it and said why.
  ASSERT_TRUE(ui::MessageBox::last_shown().has_value());
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QStringLiteral("output 4 mute off → on")))
      << ui::MessageBox::last_shown()->text.toStdString();
  EXPECT_EQ(history().history().Position(), 2u);
  EXPECT_FALSE(history().history().CanUndo());
  const double left[] = {0.0, -1.0, -2.0, 0.0, 0.0};
  for (int b = 1; b <= 4; ++b) {
    EXPECT_NEAR(amp_band_gain(0, b), left[b], 0.05) << b;
    EXPECT_EQ(window_->control(QStringLiteral("eq_gain_%1").arg(b)).text(), QString::number(left[b], 'f', 1)) << b;
  }
}

TEST_F(UndoWindowTest, WindowAndClientAgreeOnUnsavedChanges) {
  window_.reset();
  ASSERT_NO_FATAL_FAILURE(open_window(state_file()));
  const auto marked = [&] { return window_->windowTitle().endsWith(QLatin1String(" *")); };
  const auto client_says = [&] {
    const std::string info = client({"info"});
    const size_t at = info.find("unsaved changes: ");
    return at == std::string::npos ? std::string("?") : info.substr(at + 17, info.find('\n', at) - at - 17);
  };
  // The window closes (its amplifier keeps its state), the client runs, the window opens again.
  const auto between_runs = [&](const std::function<void()>& while_closed) {
    ASSERT_TRUE(window_->save_virtual_state());
    if (marked()) ui::MessageBox::set_next_answer(2);  // leave without saving
    ASSERT_TRUE(window_->close());
    window_.reset();
    while_closed();
    ASSERT_NO_FATAL_FAILURE(open_window(state_file()));
  };
  EXPECT_FALSE(marked());

  // Changed in the window: the client says so too.
  type_into(QStringLiteral("eq_gain_2"), QStringLiteral("-4"));
  ASSERT_TRUE(amp_band_reaches(0, 2, -4.0));
  EXPECT_TRUE(marked());
  between_runs([&] {
    EXPECT_EQ(client_says(), "yes");
    // Saved to a scene by the client: neither marks it.
    client({"scene", "save", "3", "Door"});
    EXPECT_EQ(client_says(), "no");
  });
  EXPECT_FALSE(marked());

  // Changed by the client: the window marks it; saved to a file in the window: the client agrees.
  between_runs([&] { client({"set", "output.2.gain", "-5"}); });
  EXPECT_TRUE(marked());
  ui::FileDialog::set_next_file(work_.filePath(QStringLiteral("door.spf")));
  ui::MessageBox::set_next_answer(1);  // "File saved."
  ui::MenuItemRecord item;
  item.name = QStringLiteral("scene_item_save_file");
  window_->post_to_self(
      PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::make_unique<ui::MenuItemRecord>(item)});
  ASSERT_TRUE(pump_until([&] { return !marked(); }));
  between_runs([&] { EXPECT_EQ(client_says(), "no"); });
  EXPECT_FALSE(marked());
}

TEST_F(UndoWindowTest, TitleMarksUnsavedChanges) {
  EXPECT_FALSE(window_->windowTitle().endsWith(QLatin1String(" *")));
  type_into(QStringLiteral("eq_gain_0"), QStringLiteral("1"));
  EXPECT_TRUE(window_->windowTitle().endsWith(QLatin1String(" *")));
  click("btn_undo");
  EXPECT_FALSE(window_->windowTitle().endsWith(QLatin1String(" *")));
}

TEST_F(UndoWindowTest, KeptHistoryIsTakenUpAfterARestartOnlyWhereTheAmplifierWasLeft) {
  struct Case {
    const char* name;
    bool amplifier_kept_its_settings;
    bool damage_the_file;
    bool taken_up;
    const char* said;  // in the notice, when the history is not taken up
  };
  const Case cases[] = {
      {"amplifier as the history left it", true, false, true, nullptr},
      {"amplifier changed meanwhile", false, false, false, "output 1 band 4 gain -5.0 → 0.0 dB"},
      {"history file damaged", true, true, false, "set aside"},
  };
  // A virtual amplifier without a state file starts from its factory state on every run: no
  // history of it is kept.
  type_into(QStringLiteral("eq_gain_3"), QStringLiteral("-2"));
  EXPECT_FALSE(std::filesystem::exists(history_file().parent_path()));
  window_.reset();
  ASSERT_NO_FATAL_FAILURE(open_window(state_file()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(history_file().parent_path());
    type_into(QStringLiteral("eq_gain_3"), QStringLiteral("-5"));
    ASSERT_TRUE(amp_band_reaches(0, 3, -5.0));
    ASSERT_TRUE(std::filesystem::exists(history_file()));
    ASSERT_NO_FATAL_FAILURE(restart(c.amplifier_kept_its_settings, [&] {
      if (c.damage_the_file) std::filesystem::resize_file(history_file(), 100);
      if (!c.taken_up) ui::MessageBox::set_next_answer(1);
    }));
    const size_t commands = amp_->commands_received();
    settle();
    EXPECT_EQ(window_->find(QStringLiteral("btn_undo"))->isEnabled(), c.taken_up);
    if (c.taken_up) {
      EXPECT_EQ(ui::MessageBox::shown_count(), shown_after_close_);
      EXPECT_EQ(window_->find(QStringLiteral("btn_undo"))->toolTip(),
                QStringLiteral("Undo: output 1 band 4 gain 0.0 → -5.0 dB"));
      click("btn_undo");
      EXPECT_TRUE(amp_band_reaches(0, 3, 0.0));
      EXPECT_EQ(window_->control(QStringLiteral("eq_gain_3")).text(), QStringLiteral("0.0"));
    } else {
      ASSERT_EQ(ui::MessageBox::shown_count(), shown_after_close_ + 1);
      EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QString::fromUtf8(c.said)))
          << ui::MessageBox::last_shown()->text.toStdString();
      // Nothing went to the amplifier because of the history.
      EXPECT_EQ(amp_->commands_received(), commands);
    }
    if (c.damage_the_file) {
      auto aside = history_file();
      aside += ".damaged";
      EXPECT_TRUE(std::filesystem::exists(aside));
    }
  }
}

TEST_F(UndoWindowTest, LeavingWithUnsavedChangesAsksToSaveThemToAScene) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // the leaving question's, then the scene save's notice
    bool save_in_scene_window;
    bool leaves;
  };
  const Case cases[] = {
      {"stay", {0}, false, false},
      {"leave without saving", {2}, false, true},
      {"save to a scene, then leave", {1, 1}, true, true},
      {"scene window left without saving", {1}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(open_window({}));
    // Nothing unsaved: no question.
    const int before = ui::MessageBox::shown_count();
    type_into(QStringLiteral("eq_gain_1"), QStringLiteral("-1"));
    click("btn_undo");
    ASSERT_FALSE(window_->windowTitle().endsWith(QLatin1String(" *")));
    ScenePanel::set_window_hook([&](dialogs::CSceneWnd& w) {
      ASSERT_TRUE(pump_until([&] { return w.current_scene_asked(); }));
      if (c.save_in_scene_window) {
        ui::NameEntry::set_next_text(QStringLiteral("Kept"));
        w.select_row(2);
        w.send_notification(w.find(QStringLiteral("confirm_btn")), QLatin1String(ui::event::kClick));
        ASSERT_TRUE(pump_until([&] { return !w.busy() && !w.loading_shown() && w.saved(); }));
      }
    });
    type_into(QStringLiteral("eq_gain_1"), QStringLiteral("-2"));
    ASSERT_TRUE(amp_band_reaches(0, 1, -2.0));
    for (int answer : c.answers) ui::MessageBox::set_next_answer(answer);
    EXPECT_EQ(window_->close(), c.leaves);
    ASSERT_GE(ui::MessageBox::shown_count(), before + 1);
    EXPECT_EQ(window_->isVisible(), !c.leaves);
    if (c.save_in_scene_window) {
      EXPECT_EQ(window_->manager().SceneName(3).value_or(""), "Kept");
      EXPECT_FALSE(window_->windowTitle().endsWith(QLatin1String(" *")));
    }
    ScenePanel::set_window_hook({});
    window_.reset();
  }
}

}  // namespace
}  // namespace rm::app::test
