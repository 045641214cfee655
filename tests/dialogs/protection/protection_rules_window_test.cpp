// One output's protection rules: the route table names controls of the layout and events the
// toolkit sends; OK keeps the rules shown in the model and the per-user configuration (rules equal
// to the role's defaults make the output follow its role again); switching a rule off is asked
// about and undone on "no"; values the amplifier cannot do are refused with the check's reason and
// the dialog stays open; Cancel changes nothing; every text is in each language.
#include "dialogs/protection/protection_rules_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <set>
#include <string>
#include <utility>

#include "base/config_store.h"
#include "dialogs/languages.h"
#include "model/protection/driver_protection.h"
#include "ui/message_box.h"
#include "ui/notifications.h"

namespace rm::dialogs::test {
namespace {

// Output 5 (index 4) with a tweeter role.
constexpr int kTweeter = 4;
constexpr int kTweeterRole = 19;

// Each test starts in English with no message box hooks, and clears them again at the end.
// protection_ and store_ live for the whole test, so a reopened window sees what an earlier one
// kept.
class ProtectionRulesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_language("en");
    ui::MessageBox::reset_hooks();
  }
  void TearDown() override { ui::MessageBox::reset_hooks(); }

  // Replaces any earlier window, so a reference from an earlier open() must not be used
  // afterwards. This is why the second part of the test below goes through window_.
  ProtectionRulesWindow& open() {
    window_ = std::make_unique<ProtectionRulesWindow>(nullptr, protection_, store_, kTweeter, kTweeterRole);
    return *window_;
  }
  // Sets the text only; no event is sent, so values are read when confirm is clicked.
  void type(const char* edit, const char* text) {
    window_->control(QLatin1String(edit)).set_text(QString::fromUtf8(text));
  }
  void click(const char* button) {
    window_->send_notification(window_->find(QLatin1String(button)), QLatin1String(ui::event::kClick));
  }
  // A user's toggle of a rule's box, answered `answer` when it asks.
  void toggle(const char* box, bool on, int answer) {
    // An answer is queued only when switching off, since only that asks.
    if (!on) ui::MessageBox::set_next_answer(answer);
    ui::Control c = window_->control(QLatin1String(box));
    c.set_selected(on);
    window_->send_notification(c.widget(), QLatin1String(ui::event::kSelectChanged));
  }
  OutputRules rules() const { return protection_.RulesFor(kTweeter, kTweeterRole); }
  // What the next run reads from the configuration.
  OutputRules stored_rules() const {
    DriverProtection next;
    EXPECT_TRUE(next.Load(store_).empty());
    return next.RulesFor(kTweeter, kTweeterRole);
  }

  DriverProtection protection_;
  MemoryConfigStore store_;
  std::unique_ptr<ProtectionRulesWindow> window_;
};

TEST_F(ProtectionRulesWindowTest, RoutesNameControlsOfTheLayoutAndEventsTheToolkitSends) {
  ProtectionRulesWindow& w = open();
  std::set<std::pair<std::string, std::string>> seen;
  for (const ProtectionRulesWindow::Route& r : ProtectionRulesWindow::routes()) {
    EXPECT_NE(w.find(QLatin1String(r.control)), nullptr) << r.control;
    EXPECT_TRUE(ui::is_notification_name(r.event)) << r.control << " " << r.event;
    EXPECT_NE(r.handler, nullptr) << r.control;
    // insert returns false as .second for a control and event pair already seen, so no route may
    // appear twice.
    EXPECT_TRUE(seen.insert({r.control, r.event}).second) << r.control << " " << r.event;
  }
}

TEST_F(ProtectionRulesWindowTest, ShowsTheRulesAndKeepsTheChangedOnesForThisAndTheNextRun) {
  ProtectionRulesWindow& w = open();
  // Index 4 is titled CH5. The values that follow are the tweeter role's defaults, with all three
  // rules on.
  EXPECT_EQ(w.control(QStringLiteral("title_label")).text(), QStringLiteral("Protection rules of CH5"));
  EXPECT_EQ(w.control(QStringLiteral("edit_hp_floor")).text(), QStringLiteral("1500"));
  EXPECT_EQ(w.control(QStringLiteral("comb_hp_slope")).text(), QStringLiteral("≥ 12 dB/oct"));
  EXPECT_EQ(w.control(QStringLiteral("edit_max_boost")).text(), QStringLiteral("6.0"));
  EXPECT_EQ(w.control(QStringLiteral("edit_gain_cap")).text(), QStringLiteral("0.0"));
  for (const char* box : {"ch_rule_hp", "ch_rule_boost", "ch_rule_gain"}) {
    EXPECT_TRUE(w.control(QLatin1String(box)).selected()) << box;
  }

  // A unit after the number is accepted. Slope index 3 comes out as 4 in the kept rule, as `want`
  // shows.
  type("edit_hp_floor", "4000 Hz");
  w.control(QStringLiteral("comb_hp_slope")).set_current(3);
  type("edit_max_boost", "3");
  type("edit_gain_cap", "-2.5");
  click("confirm_btn");
  EXPECT_EQ(w.modal_result(), 1);
  OutputRules want;
  want.highPass = HighPassRule{4000, 4};
  want.maxBoostDb = 3.0f;
  want.gainCapDb = -2.5f;
  EXPECT_EQ(rules(), want);
  EXPECT_EQ(stored_rules(), want);

  // The role's defaults again: the output follows its role, not a copy of today's defaults.
  open();
  click("btn_role_defaults");
  EXPECT_EQ(window_->control(QStringLiteral("edit_hp_floor")).text(), QStringLiteral("1500"));
  click("confirm_btn");
  EXPECT_EQ(window_->modal_result(), 1);
  // Confirming values equal to the role's defaults drops the output's own rules, so it follows its
  // role again.
  EXPECT_FALSE(protection_.HasOwnRules(kTweeter));
  EXPECT_EQ(stored_rules(), RoleDefaultRules(kTweeterRole));
}

TEST_F(ProtectionRulesWindowTest, SwitchingARuleOffIsAskedFirst) {
  struct Case {
    const char* box;
    const char* edit;
    // Exactly one of the two member pointers is set per case; it names the rule that is switched
    // off.
    std::optional<HighPassRule> OutputRules::*hp;  // the rule switched, one of the three
    std::optional<float> OutputRules::*db;
  };
  const Case cases[] = {
      {"ch_rule_hp", "edit_hp_floor", &OutputRules::highPass, nullptr},
      {"ch_rule_boost", "edit_max_boost", nullptr, &OutputRules::maxBoostDb},
      {"ch_rule_gain", "edit_gain_cap", nullptr, &OutputRules::gainCapDb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // Resets the output to its role, since the previous case confirmed its own rules.
    protection_.FollowRole(kTweeter);
    ProtectionRulesWindow& w = open();
    const int before = ui::MessageBox::shown_count();
    toggle(c.box, false, 0);  // "no": the rule stays on
    EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);
    EXPECT_TRUE(ui::MessageBox::last_shown()->text.startsWith(QStringLiteral("Switch the rule \"")))
        << ui::MessageBox::last_shown()->text.toStdString();
    EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QStringLiteral("CH5")));
    // Declined: the box stays on and its edit stays enabled.
    EXPECT_TRUE(w.control(QLatin1String(c.box)).selected());
    EXPECT_TRUE(w.control(QLatin1String(c.edit)).enabled());
    toggle(c.box, false, 1);
    EXPECT_FALSE(w.control(QLatin1String(c.box)).selected());
    EXPECT_FALSE(w.control(QLatin1String(c.edit)).enabled());
    // Switching on again asks nothing.
    toggle(c.box, true, 0);
    // Only the declined and the accepted switch-off asked.
    EXPECT_EQ(ui::MessageBox::shown_count(), before + 2);
    toggle(c.box, false, 1);
    click("confirm_btn");
    EXPECT_EQ(w.modal_result(), 1);
    // Expected: the role's defaults with just the switched rule removed.
    OutputRules want = RoleDefaultRules(kTweeterRole);
    if (c.hp) (want.*c.hp).reset();
    if (c.db) (want.*c.db).reset();
    EXPECT_EQ(rules(), want);
    EXPECT_EQ(stored_rules(), want);
  }
}

TEST_F(ProtectionRulesWindowTest, ValuesTheAmplifierCannotDoAreRefusedWithTheReason) {
  struct Case {
    const char* edit;
    const char* text;
    const char* reason;
  };
  // The floor must lie within 20 ... 20000 Hz and be a number. A boost of -1 or 30 is refused, as
  // are a cap of 40 and an empty cap.
  const Case cases[] = {
      {"edit_hp_floor", "50000", "a high-pass floor lies within 20 ... 20000 Hz"},
      {"edit_hp_floor", "10", "a high-pass floor lies within 20 ... 20000 Hz"},
      {"edit_hp_floor", "loud", "a high-pass floor lies within 20 ... 20000 Hz"},
      {"edit_max_boost", "30", "a largest boost lies within 0 ... +"},
      {"edit_max_boost", "-1", "a largest boost lies within 0 ... +"},
      {"edit_gain_cap", "40", "a gain cap lies within"},
      {"edit_gain_cap", "", "a gain cap lies within"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.text);
    ProtectionRulesWindow& w = open();
    type(c.edit, c.text);
    // Answers 1, but the window must still stay open; the message only reports the reason.
    ui::MessageBox::set_next_answer(1);
    const int before = ui::MessageBox::shown_count();
    click("confirm_btn");
    EXPECT_EQ(ui::MessageBox::shown_count(), before + 1);
    const QString said = ui::MessageBox::last_shown()->text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("These rules cannot be kept: ") + QString::fromUtf8(c.reason)))
        << said.toStdString();
    // The dialog stays, nothing is kept.
    EXPECT_EQ(w.modal_result(), 0);
    EXPECT_EQ(w.control(QLatin1String(c.edit)).text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(protection_.HasOwnRules(kTweeter));
    // The key carries the index (ch4), not the shown channel number; it must not have been
    // written.
    EXPECT_EQ(store_.ReadNumber("protect_ch4_own"), std::nullopt);
  }
}

TEST_F(ProtectionRulesWindowTest, CancelChangesNothing) {
  for (const char* button : {"cancel_btn", "closebtn"}) {
    SCOPED_TRACE(button);
    ProtectionRulesWindow& w = open();
    // Even a typed floor and an accepted switch-off are dropped when the window is cancelled or
    // closed.
    type("edit_hp_floor", "5000");
    toggle("ch_rule_gain", false, 1);
    click(button);
    EXPECT_EQ(w.modal_result(), 0);
    EXPECT_FALSE(protection_.HasOwnRules(kTweeter));
    EXPECT_EQ(rules(), RoleDefaultRules(kTweeterRole));
    EXPECT_EQ(store_.ReadNumber("protect_ch4_own"), std::nullopt);
  }
}

// Every text of the window is in each language.
TEST_F(ProtectionRulesWindowTest, TextsInEveryLanguage) {
  for (const char* language : {"en", "cn_zh", "ru"}) {
    SCOPED_TRACE(language);
    use_language(language);
    ProtectionRulesWindow& w = open();
    for (const char* name : {"title_label", "ch_rule_hp", "ch_rule_boost", "ch_rule_gain", "label_rules_note",
                             "btn_role_defaults", "confirm_btn", "cancel_btn", "comb_hp_slope"}) {
      const QString text = w.control(QLatin1String(name)).text();
      EXPECT_FALSE(text.isEmpty()) << name;
      // A "${" or "%s" left in the text would mean a key or placeholder was not resolved in that
      // language.
      EXPECT_FALSE(text.contains(QLatin1String("${"))) << name << " " << text.toStdString();
      EXPECT_FALSE(text.contains(QLatin1String("%s"))) << name << " " << text.toStdString();
    }
    // Declining, so the question is shown but the box stays on. The question must quote the box's
    // own label.
    toggle("ch_rule_boost", false, 0);
    const QString question = ui::MessageBox::last_shown()->text;
    EXPECT_FALSE(question.contains(QLatin1String("${")) || question.contains(QLatin1String("%s")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(w.control(QStringLiteral("ch_rule_boost")).text())) << question.toStdString();
  }
}

}  // namespace
}  // namespace rm::dialogs::test
