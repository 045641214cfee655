#pragma once
// One output's driver protection rules (layout "xml/protection_rules.ui"): the high-pass floor
// "edit_hp_floor" (Hz) with its least steepness "comb_hp_slope", the largest EQ boost
// "edit_max_boost" (dB) and the output gain cap "edit_gain_cap" (dB), each rule with its on/off box
// ("ch_rule_hp", "ch_rule_boost", "ch_rule_gain"). Switching a rule off is asked about first.
// "btn_role_defaults" shows the rules the output's role gives. "confirm_btn" keeps the rules
// shown, when the amplifier can do them (else the reason is said and the dialog stays), saves them
// to the per-user configuration and ends with 1; rules equal to the role's defaults are not kept as
// the output's own, so the output follows its role again. "cancel_btn" and "closebtn" end with 0
// and change nothing. The rules only decide later edits: nothing is sent to the amplifier here.
#include <vector>

#include "model/protection/protection_rules.h"
#include "ui/window.h"

namespace rm {
class ConfigStore;
class DriverProtection;
}  // namespace rm

namespace rm::dialogs {

class ProtectionRulesWindow final : public ui::Window {
  Q_OBJECT

 public:
  // `role` is the role output c's rules follow.
  ProtectionRulesWindow(QWidget* owner, DriverProtection& protection, ConfigStore& store, int c, int role);

  // A notification the window takes: the control, the event and what it does.
  struct Route {
    const char* control;
    const char* event;
    void (ProtectionRulesWindow::*handler)();
  };
  static const std::vector<Route>& routes();

 protected:
  void notify(const ui::Notification& n) override;

 private:
  void show_rules(const OutputRules& rules);
  // The rules as the controls show them; a text that is no number gives a value the check refuses.
  OutputRules shown_rules() const;
  void show_enabled();
  // A rule's box switched: on at once, off only when the user confirms.
  void switch_rule(const char* box);
  void switch_high_pass();
  void switch_boost();
  void switch_gain();
  void role_defaults();
  void confirm();
  void cancel();

  DriverProtection& protection_;
  ConfigStore& store_;
  int output_;
  int role_;
};

}  // namespace rm::dialogs
