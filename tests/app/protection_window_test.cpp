// The driver protection in the main window on the virtual amplifier: a value held at its limit is
// shown as the amplifier holds it and the notice names the rule; undo and the A/B swap to a tune
// kept from earlier are held the same way; a device scene that breaks the rules is warned about with
// the floors offered; a role pick whose crossover breaks the new rule asks to raise the high-pass or
// keep the output muted; the output's page names its rules and changes them, and later edits are
// held to the changed rules.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "app/panels/scene_panel.h"
#include "connected_window.h"
#include "dialogs/protection/protection_rules_window.h"
#include "dialogs/scenes/scene_window.h"
#include "link/dsp_subcommands.h"
#include "model/edit/output_sends.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/menu.h"
#include "ui/notifications.h"

namespace rm::app::test {
namespace {

// Output 5 (index 4) is a centre tweeter by default: its high-pass stays at or above 1500 Hz.
constexpr int kTweeter = 4;
constexpr const char* kTweeterRole = "output_menu_center_high_freq";

QString tr(const char* key) {
  return ui::TextManager::instance().translate(QStringLiteral("${%1}").arg(QLatin1String(key)));
}

class ProtectionWindowTest : public ConnectedWindowTest {
 protected:
  void TearDown() override {
    ui::Window::set_modal_hook({});
    ScenePanel::set_window_hook({});
    ConnectedWindowTest::TearDown();
  }

  // A connected window; `seed` prepares the amplifier on a link of its own first.
  void open_window(const std::function<void(DeviceLink&)>& seed = nullptr) {
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.dpi = 96;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options, prompt_amplifier(), seed));
    ASSERT_TRUE(window_->manager().Protection().enabled());
  }
  void drain() {
    ASSERT_TRUE(pump_until([&] { return window_->link().idle(); }));
  }
  void notify(const QString& name, const char* event) {
    QWidget* w = window_->find(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    window_->send_notification(w, QLatin1String(event));
  }
  void type_into(const char* name, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(window_->find(QLatin1String(name)));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
    window_->send_notification(edit, QStringLiteral("killfocus"));
  }
  void menu_item(const char* name) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(name);
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void focus_tweeter() { notify(QStringLiteral("ch_enable_%1").arg(kTweeter), "click"); }
  // The tweeter's high-pass at `hz` with the protection off, as a tune made before it was on.
  void tweeter_unprotected(const char* hz) {
    window_->manager().Protection().SetEnabled(false);
    type_into("hp_freq", QLatin1String(hz));
    window_->manager().Protection().SetEnabled(true);
  }

  // Opens the focused output's rules from its page and runs `script` on the dialog.
  int edit_rules(const std::function<void(dialogs::ProtectionRulesWindow&)>& script) {
    int opened = 0;
    ui::Window::set_modal_hook([&](ui::Window& w) {
      auto* rules = qobject_cast<dialogs::ProtectionRulesWindow*>(&w);
      if (rules == nullptr) return 0;
      ++opened;
      script(*rules);
      return rules->modal_result();
    });
    notify(QStringLiteral("btn_protection_rules"), "click");
    ui::Window::set_modal_hook({});
    return opened;
  }
  static void click(ui::Window& w, const char* name) {
    w.send_notification(w.find(QLatin1String(name)), QLatin1String(ui::event::kClick));
  }

  int amp_high_pass(int c) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*sim::find_channel_family(DSP_FILTER_SET), 0, c);
      return e[1] << 8 | e[2];
    });
  }
  int amp_mute(int c) {
    return amp_->with_device(
        [&](sim::AmpDevice& d) { return int(*d.live().entry(*sim::find_channel_family(DSP_MUTE_CH), 0, c)); });
  }
  int shown_high_pass() const { return window_->manager().LiveProfile().outputs.at(kTweeter)->crossover.hp.fs; }
  QString hp_text() const { return window_->control(QStringLiteral("hp_freq")).text(); }
  QString last_text() const { return ui::MessageBox::last_shown() ? ui::MessageBox::last_shown()->text : QString(); }
};

TEST_F(ProtectionWindowTest, AHeldValueIsShownAsTheAmplifierHoldsItAndTheNoticeNamesTheRule) {
  ASSERT_NO_FATAL_FAILURE(open_window());
  focus_tweeter();
  const int before = ui::MessageBox::shown_count();
  ui::MessageBox::set_next_answer(1);
  type_into("hp_freq", QStringLiteral("50"));
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);
  EXPECT_TRUE(last_text().startsWith(tr("protection_held"))) << last_text().toStdString();
  EXPECT_TRUE(last_text().contains(QStringLiteral("output 5 is a tweeter: its high-pass stays at or above 1500 Hz")))
      << last_text().toStdString();
  EXPECT_EQ(amp_high_pass(kTweeter), 1500);
  EXPECT_EQ(shown_high_pass(), 1500);
  EXPECT_TRUE(hp_text().startsWith(QStringLiteral("1500"))) << hp_text().toStdString();

  // A value within the rules passes without a word.
  type_into("hp_freq", QStringLiteral("2000"));
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);
  EXPECT_EQ(amp_high_pass(kTweeter), 2000);
}

TEST_F(ProtectionWindowTest, UndoAndTheAbSwapToATuneBelowTheFloorAreHeld) {
  ASSERT_NO_FATAL_FAILURE(open_window());
  focus_tweeter();
  ui::MessageBox::set_next_answer(1);  // the factory tweeter's 6 dB/oct is raised with the first edit
  type_into("hp_freq", QStringLiteral("3400"));
  tweeter_unprotected("50");
  ASSERT_NO_FATAL_FAILURE(drain());
  ASSERT_EQ(amp_high_pass(kTweeter), 50);
  menu_item("advance_item_store_b");
  type_into("hp_freq", QStringLiteral("3000"));
  menu_item("advance_item_store_a");
  ASSERT_NO_FATAL_FAILURE(drain());
  ASSERT_EQ(amp_high_pass(kTweeter), 3000);

  struct Step {
    const char* control;
    int held;  // what the amplifier and the window then hold
    bool said;
  };
  const Step steps[] = {
      {"btn_ab", 1500, true},                               // to B, stored at 50 Hz
      {"btn_ab", 3000, false},                              // back to A
      {"btn_undo", 1500, false},                            // the swap to B is undone: B as it was played
      {"btn_undo", 3000, false}, {"btn_undo", 1500, true},  // the edit before A was stored: from 50 Hz
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.control);
    const int before = ui::MessageBox::shown_count();
    if (s.said) ui::MessageBox::set_next_answer(1);
    notify(QLatin1String(s.control), "click");
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_EQ(amp_high_pass(kTweeter), s.held);
    EXPECT_EQ(shown_high_pass(), s.held);
    EXPECT_TRUE(hp_text().startsWith(QString::number(s.held))) << hp_text().toStdString();
    EXPECT_EQ(ui::MessageBox::shown_count(), before + (s.said ? 1 : 0));
    if (s.said) {
      EXPECT_TRUE(
          last_text().contains(QStringLiteral("output 5 is a tweeter: its high-pass stays at or above 1500 Hz")))
          << last_text().toStdString();
    }
  }
}

TEST_F(ProtectionWindowTest, ADeviceSceneBreakingTheRulesIsWarnedAboutWithTheFloorsOffered) {
  for (const int answer : {0, 1}) {
    SCOPED_TRACE(answer ? "limits applied" : "scene kept");
    // Scene 3 holds the tweeter at 60 Hz.
    ASSERT_NO_FATAL_FAILURE(open_window([](DeviceLink& link) {
      ASSERT_TRUE(link.Filter_Ctrl(0, 0, kTweeter, kHighPassFilter, 60, 2, 0, true));
      ASSERT_TRUE(link.SaveScene(3, 0));
      ASSERT_TRUE(link.Filter_Ctrl(0, 0, kTweeter, kHighPassFilter, 3400, 2, 0, true));
    }));
    focus_tweeter();
    ScenePanel::set_window_hook([&](dialogs::CSceneWnd& w) {
      EXPECT_TRUE(pump_until([&] { return w.current_scene_asked(); }));
      ui::MessageBox::set_next_answer(1);  // load scene 3
      ui::MessageBox::set_next_answer(answer);
      w.activate_row(2);
      EXPECT_TRUE(pump_until([&] { return !w.busy() && !w.loading_shown(); }));
    });
    menu_item("scene_item_load_scene");
    ASSERT_NO_FATAL_FAILURE(drain());
    const ui::MessageBox::Shown warning = *ui::MessageBox::last_shown();
    EXPECT_TRUE(warning.text.startsWith(tr("protection_scene_warning"))) << warning.text.toStdString();
    EXPECT_TRUE(warning.text.contains(QStringLiteral("output 5 is a tweeter: its high-pass stays at or above 1500 Hz")))
        << warning.text.toStdString();
    EXPECT_EQ(warning.buttons, QStringList({tr("protection_apply_floors"), tr("protection_keep_scene")}));
    // The window shows what the amplifier plays either way.
    const int held = answer == 1 ? 1500 : 60;
    EXPECT_EQ(amp_high_pass(kTweeter), held);
    EXPECT_EQ(shown_high_pass(), held);
    EXPECT_TRUE(hp_text().startsWith(QString::number(held))) << hp_text().toStdString();
    ScenePanel::set_window_hook({});
    window_.reset();
  }
}

TEST_F(ProtectionWindowTest, ARolePickBelowItsFloorAsksToRaiseTheHighPassOrKeepTheOutputMuted) {
  ASSERT_NO_FATAL_FAILURE(open_window());
  focus_tweeter();
  ui::MessageBox::set_next_answer(1);  // the factory tweeter's 6 dB/oct is raised with the first edit
  type_into("hp_freq", QStringLiteral("3400"));
  ASSERT_NO_FATAL_FAILURE(drain());
  // The tweeter's own floor lies above its role's crossover (3400 Hz).
  const auto floor_at = [&](int hz) {
    OutputRules rules = RoleDefaultRules(19);
    rules.highPass = HighPassRule{hz, 2};
    ASSERT_EQ(window_->manager().Protection().SetOwnRules(kTweeter, rules), std::nullopt);
  };
  const auto pick_role = [&](int answer) {
    notify(QStringLiteral("ch_output_btn_%1").arg(kTweeter), "click");
    ui::MessageBox::set_next_answer(answer);
    menu_item(kTweeterRole);
  };

  ASSERT_NO_FATAL_FAILURE(floor_at(4000));
  int before = ui::MessageBox::shown_count();
  pick_role(1);
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);  // the question, and no notice after it
  EXPECT_TRUE(last_text().startsWith(tr("protection_role_question"))) << last_text().toStdString();
  EXPECT_TRUE(last_text().contains(QStringLiteral("output 5 is a tweeter: its high-pass stays at or above 4000 Hz")))
      << last_text().toStdString();
  EXPECT_EQ(ui::MessageBox::last_shown()->buttons,
            QStringList({tr("protection_set_floor"), tr("protection_keep_muted")}));
  EXPECT_EQ(amp_high_pass(kTweeter), 4000);
  EXPECT_EQ(amp_mute(kTweeter), 0);

  // Kept muted: the crossover stays as the amplifier has it, silent.
  ASSERT_NO_FATAL_FAILURE(floor_at(5000));
  pick_role(0);
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(amp_high_pass(kTweeter), 4000);
  EXPECT_EQ(shown_high_pass(), 4000);
  EXPECT_EQ(amp_mute(kTweeter), 1);
  EXPECT_TRUE(window_->control(QStringLiteral("ch_mute")).selected());

  // Unmuted, it plays within its rules: the high-pass goes to the floor first, and that is said.
  before = ui::MessageBox::shown_count();
  ui::MessageBox::set_next_answer(1);
  auto* mute = qobject_cast<QAbstractButton*>(window_->find(QStringLiteral("ch_mute")));
  ASSERT_NE(mute, nullptr);
  mute->setChecked(false);
  notify(QStringLiteral("ch_mute"), "selectchanged");
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(amp_mute(kTweeter), 0);
  EXPECT_EQ(amp_high_pass(kTweeter), 5000);
  EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);
  EXPECT_TRUE(last_text().contains(QStringLiteral("at or above 5000 Hz"))) << last_text().toStdString();
}

TEST_F(ProtectionWindowTest, TheOutputsPageNamesItsRules) {
  ASSERT_NO_FATAL_FAILURE(open_window());
  focus_tweeter();
  const auto tip = [&] { return window_->find(QStringLiteral("label_channel_name"))->toolTip(); };
  EXPECT_EQ(tip(), QStringLiteral("Protection: high-pass at or above 1500 Hz, 12 dB/oct or steeper; EQ boosts up to "
                                  "+6.0 dB; gain up to 0.0 dB"));
  EXPECT_EQ(window_->find(QStringLiteral("hp_freq"))->toolTip(), tip());
  // A subwoofer has no high-pass rule.
  notify(QStringLiteral("ch_enable_%1").arg(8), "click");
  EXPECT_EQ(tip(), QStringLiteral("Protection: EQ boosts up to +6.0 dB; gain up to 0.0 dB"));
  window_->manager().Protection().SetEnabled(false);
  notify(QStringLiteral("ch_enable_%1").arg(kTweeter), "click");
  EXPECT_EQ(tip(), tr("protection_rules_off"));
}

TEST_F(ProtectionWindowTest, TheOutputsPageChangesItsRulesAndLaterEditsFollowThem) {
  ASSERT_NO_FATAL_FAILURE(open_window());
  focus_tweeter();
  ui::MessageBox::set_next_answer(1);  // the factory tweeter's 6 dB/oct is raised with the first edit
  type_into("hp_freq", QStringLiteral("3400"));
  ASSERT_NO_FATAL_FAILURE(drain());
  const auto tip = [&] { return window_->find(QStringLiteral("label_channel_name"))->toolTip(); };

  // A higher floor: what the amplifier plays stays, the page names the new rule.
  EXPECT_EQ(edit_rules([](dialogs::ProtectionRulesWindow& w) {
              w.control(QStringLiteral("edit_hp_floor")).set_text(QStringLiteral("4000"));
              click(w, "confirm_btn");
            }),
            1);
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(amp_high_pass(kTweeter), 3400);
  EXPECT_TRUE(tip().contains(QStringLiteral("at or above 4000 Hz"))) << tip().toStdString();
  EXPECT_TRUE(window_->find(QStringLiteral("btn_protection_rules"))->toolTip().startsWith(tip()));

  // A typed high-pass below it is held at the new floor with the new sentence.
  int before = ui::MessageBox::shown_count();
  ui::MessageBox::set_next_answer(1);
  type_into("hp_freq", QStringLiteral("3000"));
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);
  EXPECT_TRUE(last_text().contains(QStringLiteral("output 5 is a tweeter: its high-pass stays at or above 4000 Hz")))
      << last_text().toStdString();
  EXPECT_EQ(amp_high_pass(kTweeter), 4000);
  EXPECT_EQ(shown_high_pass(), 4000);

  // Cancel keeps the rules as they were.
  edit_rules([](dialogs::ProtectionRulesWindow& w) {
    w.control(QStringLiteral("edit_hp_floor")).set_text(QStringLiteral("8000"));
    click(w, "cancel_btn");
  });
  EXPECT_TRUE(tip().contains(QStringLiteral("at or above 4000 Hz"))) << tip().toStdString();

  // The high-pass rule switched off, once confirmed: a tweeter at 50 Hz reaches the amplifier.
  edit_rules([](dialogs::ProtectionRulesWindow& w) {
    ui::MessageBox::set_next_answer(1);
    ui::Control box = w.control(QStringLiteral("ch_rule_hp"));
    box.set_selected(false);
    w.send_notification(box.widget(), QLatin1String(ui::event::kSelectChanged));
    click(w, "confirm_btn");
  });
  EXPECT_FALSE(tip().contains(QStringLiteral("high-pass"))) << tip().toStdString();
  before = ui::MessageBox::shown_count();
  type_into("hp_freq", QStringLiteral("50"));
  ASSERT_NO_FATAL_FAILURE(drain());
  EXPECT_EQ(ui::MessageBox::shown_count(), before);
  EXPECT_EQ(amp_high_pass(kTweeter), 50);
  EXPECT_EQ(shown_high_pass(), 50);
}

}  // namespace
}  // namespace rm::app::test
