/*
 * Edits one output's protection rules in a dialog. The constructor sets the title, fills the slope
 * list and shows the rules that apply to the output and its role. notify() finds the control and
 * event in a static table and calls the matching member through a pointer. Each of the three boxes
 * enables its edits, and switching a box off asks first and re-checks it on refusal. confirm()
 * reads the shown rules: when they equal the role's defaults the output follows its role, and
 * otherwise SetOwnRules stores them. A refusal text from SetOwnRules is shown and keeps the dialog
 * open. Saving and closing happen only after the rules are accepted.
 */
#include "dialogs/protection/protection_rules_window.h"

#include <cmath>
#include <limits>

#include "base/config_store.h"
#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "model/edit/crossover_ops.h"
#include "model/profile/output_topology.h"
#include "model/protection/driver_protection.h"
#include "model/units/number_text.h"
#include "ui/message_box.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

using namespace ui::event;

// A typed value that is no number: outside every range, so the check refuses it with its sentence.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// An unparsable text becomes NaN.
double typed(const ui::Control& edit, const char* unit) {
  return ParseNumberWithUnit(utf8(edit.text()), unit).value_or(kNotANumber);
}

// Whole hertz; what cannot be a floor at all (no number, far outside) becomes one the check refuses.
int typed_hz(double hz) {
  // "abc" gives NaN, and both NaN and 2e7 give -1, while 79.6 rounds to 80.
  if (!std::isfinite(hz) || std::abs(hz) > 1e6) return -1;
  return static_cast<int>(std::lround(hz));
}

// One decimal place, so -3 shows as "-3.0".
QString db_text(float db) { return QString::number(static_cast<double>(db), 'f', 1); }

// The name each rule's box shows, for the question that switches it off.
const char* rule_key(const QString& box) {
  if (box == QLatin1String("ch_rule_hp")) return "${protection_rule_hp_name}";
  if (box == QLatin1String("ch_rule_boost")) return "${protection_rule_boost_name}";
  // Any box other than the first two gets the gain rule's name.
  return "${protection_rule_gain_name}";
}

}  // namespace

const std::vector<ProtectionRulesWindow::Route>& ProtectionRulesWindow::routes() {
  using W = ProtectionRulesWindow;
  // The table is built once and shared by every window; the member pointers are bound to a window
  // only in notify().
  static const std::vector<Route> table = {
      {"ch_rule_hp", kSelectChanged, &W::switch_high_pass},
      {"ch_rule_boost", kSelectChanged, &W::switch_boost},
      {"ch_rule_gain", kSelectChanged, &W::switch_gain},
      {"btn_role_defaults", kClick, &W::role_defaults},
      {"confirm_btn", kClick, &W::confirm},
      {"cancel_btn", kClick, &W::cancel},
      {"closebtn", kClick, &W::cancel},
  };
  return table;
}

ProtectionRulesWindow::ProtectionRulesWindow(QWidget* owner, DriverProtection& protection, ConfigStore& store, int c,
                                             int role)
    : ui::Window(owner), protection_(protection), store_(store), output_(c), role_(role) {
  setObjectName(QStringLiteral("ProtectionRulesWnd"));
  load_layout(QStringLiteral("xml/protection_rules.ui"));
  const QString title =
      ui::tr_filled(QStringLiteral("${title_protection_rules}"), {QString::fromStdString(OutputLabel(c))});
  setWindowTitle(title);
  control(QStringLiteral("title_label")).set_text(title);
  auto slopes = control(QStringLiteral("comb_hp_slope"));
  for (int order = 1; order <= kMaxFilterSlope; ++order) {
    // Item index is order minus 1, so index 1 reads "≥ 12 dB/oct". show_rules subtracts 1 from the
    // slope and shown_rules adds it back.
    slopes.add_item(QStringLiteral("≥ %1 dB/oct").arg(order * 6));
  }
  show_rules(protection_.RulesFor(c, role));
}

void ProtectionRulesWindow::notify(const ui::Notification& n) {
  for (const Route& r : routes()) {
    if (n.name == QLatin1String(r.control) && n.event == QLatin1String(r.event)) {
      (this->*r.handler)();
      return;
    }
  }
}

void ProtectionRulesWindow::show_rules(const OutputRules& rules) {
  // A rule that is off shows the role's value, ready for when it is switched on again.
  // (A role without a high-pass rule offers the tweeter's.)
  const HighPassRule role_hp =
      RoleDefaultRules(role_).highPass.value_or(HighPassRule{kTweeterFloorHz, kDefaultMinSlope});
  const HighPassRule hp = rules.highPass.value_or(role_hp);
  control(QStringLiteral("ch_rule_hp")).set_selected(rules.highPass.has_value());
  control(QStringLiteral("edit_hp_floor")).set_text(QString::number(hp.floorHz));
  // A minimum slope of 2 selects item 1.
  control(QStringLiteral("comb_hp_slope")).set_current(hp.minSlope - 1);
  control(QStringLiteral("ch_rule_boost")).set_selected(rules.maxBoostDb.has_value());
  // A rule that is off shows the default value in its edit.
  control(QStringLiteral("edit_max_boost")).set_text(db_text(rules.maxBoostDb.value_or(kDefaultMaxBoostDb)));
  control(QStringLiteral("ch_rule_gain")).set_selected(rules.gainCapDb.has_value());
  control(QStringLiteral("edit_gain_cap")).set_text(db_text(rules.gainCapDb.value_or(kDefaultGainCapDb)));
  show_enabled();
}

OutputRules ProtectionRulesWindow::shown_rules() const {
  OutputRules rules;
  if (control(QStringLiteral("ch_rule_hp")).selected()) {
    // Reading goes through typed_hz, so any unreadable floor becomes -1.
    rules.highPass = HighPassRule{typed_hz(typed(control(QStringLiteral("edit_hp_floor")), "Hz")),
                                  control(QStringLiteral("comb_hp_slope")).current() + 1};
  }
  if (control(QStringLiteral("ch_rule_boost")).selected()) {
    rules.maxBoostDb = static_cast<float>(typed(control(QStringLiteral("edit_max_boost")), "dB"));
  }
  if (control(QStringLiteral("ch_rule_gain")).selected()) {
    rules.gainCapDb = static_cast<float>(typed(control(QStringLiteral("edit_gain_cap")), "dB"));
  }
  return rules;
}

void ProtectionRulesWindow::show_enabled() {
  const bool hp = control(QStringLiteral("ch_rule_hp")).selected();
  control(QStringLiteral("edit_hp_floor")).set_enabled(hp);
  control(QStringLiteral("comb_hp_slope")).set_enabled(hp);
  control(QStringLiteral("edit_max_boost")).set_enabled(control(QStringLiteral("ch_rule_boost")).selected());
  control(QStringLiteral("edit_gain_cap")).set_enabled(control(QStringLiteral("ch_rule_gain")).selected());
}

void ProtectionRulesWindow::switch_rule(const char* box) {
  // This runs after the box has already changed, so an unselected box means it was just switched
  // off.
  ui::Control rule = control(QLatin1String(box));
  // Off leaves the driver unguarded by that rule on every later edit: asked first.
  if (!rule.selected()) {
    const QString name = ui::tr_key(QLatin1String(rule_key(QLatin1String(box))));
    const QString question = ui::tr_filled(QStringLiteral("${protection_rule_off_question}"),
                                           {name, QString::fromStdString(OutputLabel(output_))});
    // Turning a rule on asks nothing, and any answer other than 1 re-checks the box.
    if (ui::MessageBox::question(this, question) != 1) rule.set_selected(true);
  }
  show_enabled();
}

void ProtectionRulesWindow::switch_high_pass() { switch_rule("ch_rule_hp"); }
void ProtectionRulesWindow::switch_boost() { switch_rule("ch_rule_boost"); }
void ProtectionRulesWindow::switch_gain() { switch_rule("ch_rule_gain"); }

// The defaults are only shown; nothing is stored until confirm.
void ProtectionRulesWindow::role_defaults() { show_rules(RoleDefaultRules(role_)); }

void ProtectionRulesWindow::confirm() {
  const OutputRules rules = shown_rules();
  // Rules equal to the defaults are stored as following the role, not as the output's own copy.
  if (rules == RoleDefaultRules(role_)) {
    protection_.FollowRole(output_);
  } else if (const auto why = protection_.SetOwnRules(output_, rules)) {
    ui::MessageBox::notice(this, ui::tr_filled(QStringLiteral("${protection_rules_refused}"), {from_utf8(*why)}));
    return;
  }
  protection_.Save(store_);
  // The output is logged counting from 1.
  logf("output %d protection rules %s\n", output_ + 1, protection_.HasOwnRules(output_) ? "of its own" : "of its role");
  end_modal(1);
}

// Cancelling stores nothing.
void ProtectionRulesWindow::cancel() { end_modal(0); }

}  // namespace rm::dialogs
