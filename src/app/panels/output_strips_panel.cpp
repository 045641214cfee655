/*
 * Draws and edits one row of controls per output: role button, gain slider and edit, delay slider
 * and edit, mute, solo, phase, curve-shown box, input buttons and the two group buttons. Each
 * handler finds its output from the notification index, calls a model edit that returns the
 * outputs it changed, and redraws only those through redraw_outputs, which also refreshes the
 * focused output's panel when that output is among them. Pop-up menus store the output they were
 * opened for in a member that the pick handler reads back. Volume edits go through the owned
 * VolumeLimiter; a deferred volume is sent later by on_cache_timer.
 */
#include "app/panels/output_strips_panel.h"

#include "app/panels/focused_output_panel.h"
#include "app/main_timers.h"
#include "dialogs/common/protection_notice.h"
#include "model/edit/protection_ops.h"
#include "model/edit/eq_page.h"
#include "model/edit/delay_ops.h"
#include "model/edit/output_ops.h"
#include "model/edit/role_ops.h"
#include "model/edit/source_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"
#include "model/units/delay_units.h"
#include "model/units/output_gain.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

using namespace ui::event;

// Wraps a key in the "${...}" form the other texts here use, e.g. "abc" becomes "${abc}"; the
// view's size is passed because a string_view need not end in a null.
QString key_text(std::string_view key) {
  return QLatin1String("${") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('}');
}

}  // namespace

// The limiter is owned here and built from the clock, so it lives exactly as long as the panel.
OutputStripsPanel::OutputStripsPanel(MainScreen& screen, FocusedOutputPanel& focused, const Clock& clock)
    : Panel(screen), focused_(focused), volume_limiter_(std::make_unique<VolumeLimiter>(clock)) {
  using P = OutputStripsPanel;
  // Patterns with "%d" match the per-row controls and carry the row in n.index; bare names such as
  // "ch_mute" carry no valid index, and output_of then falls back to the focused output. Sliders
  // route both the moving and the final value change, so a drag edits continuously.
  notify_routes_ = {
      {"ch_output_btn*", kClick, on(&P::on_output_role_button), "output role menu"},
      {"ch_enable_*", kClick, on(&P::on_channel_select), "SetCurChannelChange"},
      {"btn_delay_down", kClick, on(&P::on_speaker_delay_step), "SetChDelayUp"},
      {"btn_delay_up", kClick, on(&P::on_speaker_delay_step), "SetChDelayUp"},
      {"ch_show_%d", kSelectChanged, on(&P::on_show_curve), "show curve"},
      {"ch_mute", kSelectChanged, on(&P::on_output_mute), "Mute"},
      {"ch_mute_%d", kSelectChanged, on(&P::on_output_mute), "Mute"},
      {"ch_phase", kSelectChanged, on(&P::on_output_phase), "Phase"},
      {"ch_phase_%d", kSelectChanged, on(&P::on_output_phase), "Phase"},
      {"ch_solo_%d", kSelectChanged, on(&P::on_output_solo), "Solo"},
      {"ch_synchronize_%d", kSelectChanged, on(&P::on_synchronize_menu), "link group menu"},
      {"delay_link_%d", kSelectChanged, on(&P::on_delay_link_menu), "delay link group menu"},
      {"option_ch_in*", kSelectChanged, on(&P::on_input_button), "SetInputIn"},
      {"slider_ch_volume", kValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_volume", kMoveValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_volume_%d", kValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_volume_%d", kMoveValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_delay_%d", kValueChanged, on(&P::on_delay), "delay slider"},
      {"slider_ch_delay_%d", kMoveValueChanged, on(&P::on_delay), "delay slider"},
      // One step up or down of an edit's value.
      {"edit_ch_volume", kValueChangedUp, on(&P::on_volume_edit), "SetChVolumeUp"},
      {"edit_ch_volume", kValueChangedDown, on(&P::on_volume_edit), "SetChVolumeUp"},
      {"edit_ch_volume_%d", kValueChangedUp, on(&P::on_volume_edit), "SetChVolumeUp"},
      {"edit_ch_volume_%d", kValueChangedDown, on(&P::on_volume_edit), "SetChVolumeUp"},
      {"edit_ch_delay_%d", kValueChangedUp, on(&P::on_delay), "SetChDelayUp"},
      {"edit_ch_delay_%d", kValueChangedDown, on(&P::on_delay), "SetChDelayUp"},
      // Return and leaving an edit commit its text.
      {"edit_ch_volume", kReturn, on(&P::on_volume_edit), "output volume edit"},
      {"edit_ch_volume_%d", kReturn, on(&P::on_volume_edit), "output volume edit"},
      {"edit_ch_delay_%d", kReturn, on(&P::on_delay), "SetChDelayEdit"},
      {"edit_ch_volume", kKillFocus, on(&P::on_volume_edit), "output volume edit"},
      {"edit_ch_volume_%d", kKillFocus, on(&P::on_volume_edit), "output volume edit"},
      {"edit_ch_delay_%d", kKillFocus, on(&P::on_delay), "SetChDelayEdit"},
      {"comb_ch_unit", kItemSelect, on(&P::on_delay_unit), "delay unit change"},
  };
  // The trailing "*" matches every item of a menu; the pick handlers take the output from the
  // member saved when the menu was opened, not from the item.
  menu_routes_ = {
      {"output_menu*", on(&P::on_role_pick), "SetOutputValue"},
      {"output_item*", on(&P::on_role_pick), "SetOutputValue"},
      {"link_group_*", on(&P::on_synchronize_pick), "synchronize group"},
      {"delay_link_group_*", on(&P::on_delay_link_pick), "delay link group"},
  };
}

OutputStripsPanel::~OutputStripsPanel() = default;

void OutputStripsPanel::build() {
  // Creates kOutputCount rows from the template; this has to run before any control(..., c) lookup
  // below can find a row.
  window().load_rows(QStringLiteral("output_strips"), QStringLiteral("xml/row_output_strip.ui"), kOutputCount);
  for (int c = 0; c < kOutputCount; ++c) {
    control(QStringLiteral("ch_enable_%d"), c).set_text(QString::fromStdString(OutputLabel(c)));
  }
  // The screen's current channel starts selected.
  control(QStringLiteral("ch_enable_%d"), screen_.current_channel).set_selected(true);
}

void OutputStripsPanel::refresh() {
  for (int c = 0; c < kOutputCount; ++c) show_output(c);
}

// Callers pass indices from model results and menu callbacks, so out-of-range values are dropped
// here.
void OutputStripsPanel::show_output(int c) {
  if (c < 0 || c >= kOutputCount) return;
  const SceneProfile& p = manager().LiveProfile();
  const ChannelSettings& ch = *p.outputs.at(c);
  const int role = *p.outputRole.at(c);
  // An output without a named role shows the empty-role key.
  control(QStringLiteral("ch_output_btn_%d"), c).set_text(key_text(RoleName(role).value_or(kRoleEmptyKey)));
  // Both the slider and the edit text come from the same slider position, so the two always agree,
  // whatever rounding OutputGainToSlider does.
  const int gain_slider = OutputGainToSlider(ch.gain);
  control(QStringLiteral("slider_ch_volume_%d"), c).set_value(gain_slider);
  control(QStringLiteral("edit_ch_volume_%d"), c).set_text(QString::fromStdString(FormatOutputGain(gain_slider)));
  control(QStringLiteral("edit_ch_delay_%d"), c)
      .set_text(QString::fromStdString(FormatDelay(ch.delay, manager().Device().delayUnit)));
  // The edit shows the delay in the device's chosen unit; the slider always works in microseconds.
  control(QStringLiteral("slider_ch_delay_%d"), c).set_value(DelayToSliderMicroseconds(ch.delay));
  control(QStringLiteral("ch_mute_%d"), c).set_selected(ch.mute != 0);
  control(QStringLiteral("ch_solo_%d"), c).set_selected(ch.solo != 0);
  control(QStringLiteral("ch_phase_%d"), c).set_selected(ch.phase != 0);
  control(QStringLiteral("ch_phase_%d"), c)
      .set_text(ch.phase ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
  control(QStringLiteral("ch_show_%d"), c).set_selected(*p.curveShown.at(c) != 0);
  // The input buttons follow the current source's input count and mix masks.
  const auto buttons = InputButtons(p, c);
  // Buttons are numbered from 1 and the array from 0: input k uses buttons[k - 1]. The "%1" is
  // filled with k here, leaving "%d" for control() to fill with the output.
  for (int k = 1; k <= kMaxInputsPerSource; ++k) {
    ui::Control input = control(QStringLiteral("option_ch_in%1_%d").arg(k), c);
    const InputButton& b = buttons[static_cast<size_t>(k - 1)];
    input.set_visible(b.visible);
    input.set_enabled(b.enabled);
    input.set_selected(b.checked);
  }
  show_synchronize_group(c);
  show_delay_link_group(c);
}

void OutputStripsPanel::show_delay_link_group(int c) {
  // An output in no delay group reads as 0: empty text, unselected button.
  const int g = manager().LiveProfile().delayLinkGroup.value_or(c, 0);
  ui::Control button = control(QStringLiteral("delay_link_%d"), c);
  button.set_text(g >= 1 ? QString::number(g) : QString());
  button.set_text_color(GroupColour(g));
  button.set_selected(g >= 1);
}

void OutputStripsPanel::show_link_and_lock() {
  const SceneProfile& p = manager().LiveProfile();
  const bool link = p.linkOn != 0;
  // Link on also shows lock on, whatever the stored lock flag says.
  const bool lock = link || p.lockOn != 0;
  control(QStringLiteral("btn_link_output")).set_selected(link);
  // Groups and link exclude each other: the link button waits until every group is left.
  control(QStringLiteral("btn_link_output")).set_enabled(link || LinkButtonEnabled(manager()));
  control(QStringLiteral("btn_lock_output")).set_selected(lock);
  for (int c = 0; c < kOutputCount; ++c) {
    // While linked the group buttons are disabled; the role buttons are disabled under lock or
    // link.
    control(QStringLiteral("ch_synchronize_%d"), c).set_enabled(!link);
    control(QStringLiteral("delay_link_%d"), c).set_enabled(!link);
    control(QStringLiteral("ch_output_btn_%d"), c).set_enabled(!lock);
  }
}

void OutputStripsPanel::show_synchronize_group(int c) {
  const int g = *manager().LiveProfile().synchronizeGroup.at(c);
  ui::Control button = control(QStringLiteral("ch_synchronize_%d"), c);
  // The group number in the group's colour, so members of one group are seen together.
  button.set_text(g >= 1 ? QString::number(g) : QString());
  button.set_text_color(GroupColour(g));
  button.set_selected(g >= 1);
}

// Out-of-range index (controls without a row number) means the focused output.
int OutputStripsPanel::output_of(const ui::Notification& n) const {
  if (n.index >= 0 && n.index < kOutputCount) return n.index;
  return manager().Device().focusedOutput;
}

void OutputStripsPanel::redraw_outputs(const std::vector<int>& outputs) {
  // Tracks whether the focused output was among those changed, so its panel is refreshed once at
  // most, after all rows are redrawn.
  bool focused = false;
  for (int c : outputs) {
    show_output(c);
    focused = focused || c == manager().Device().focusedOutput;
  }
  if (focused) focused_.refresh();
}

void OutputStripsPanel::on_output_role_button(const ui::Notification& n) {
  // With role buttons disabled no menu opens, and output_menu_channel_ keeps its previous value.
  if (!RoleButtonsEnabled(manager().LiveProfile())) return;
  // Kept for on_role_pick, which receives only the menu item.
  output_menu_channel_ = n.index;
  ui::Menu menu(&window(), QStringLiteral("xml/output_menu.xml"));
  menu.set_user_data(QString::number(n.index));
  for (const QString& item : menu.item_names()) {
    const std::string key = item.toStdString();
    const int role = RoleCode(key);
    if (role < 0) continue;  // a sub-menu
    menu.set_visible(item, RoleMenuOffers(key));
    // A role another output already drives is marked; choosing it again is allowed.
    menu.set_icon(item, RoleHeld(manager().LiveProfile(), role) ? QStringLiteral("images/right.svg") : QString());
  }
  menu.popup_below(window().find(n.name));
}

void OutputStripsPanel::on_role_pick(const ui::MenuItemRecord& item) {
  const int c = output_menu_channel_;
  if (c < 0 || c >= kOutputCount) return;
  const std::string name = item.name.toStdString();
  const int role = RoleCode(name);
  if (role < 0) return;
  // A bridged mate plays the same speaker: it takes the role as a bridge copy, with its crossover.
  const int mate = manager().LiveProfile().IsBridged(c) ? BridgePartner(c) : -1;
  // The last argument matches the from_bridge flag that take passes for the same output below.
  const std::vector<Violation> own = RoleHighPassViolations(manager(), c, role, false);
  const std::vector<Violation> mates =
      mate < 0 ? std::vector<Violation>{} : RoleHighPassViolations(manager(), mate, role, true);
  std::vector<Violation> broken = own;
  broken.insert(broken.end(), mates.begin(), mates.end());
  // A crossover that breaks the new role's high-pass rule is the user's to settle: raised to the
  // floor, or kept as it is with the output silent.
  const bool keep_muted =
      !broken.empty() && dialogs::AskRoleHighPass(&window(), broken) == dialogs::RoleAnswer::kKeepMuted;
  // Each output is judged by its own violations: with own empty and mates non-empty, keeping muted
  // gives c a plain role change and only the mate the muted one.
  const auto take = [&](int o, bool from_bridge, bool breaks) {
    if (keep_muted && breaks) SetOutputRoleMuted(manager(), link(), o, role, from_bridge);
    else SetOutputValue(manager(), link(), o, name, from_bridge);
  };
  take(c, false, !own.empty());
  if (mate >= 0) take(mate, true, !mates.empty());
  // The answer was the user's: the floors it set are not told again.
  if (!broken.empty()) manager().TakeHeld();
  // A role change can reach other outputs, so the whole screen is redrawn instead of the changed
  // rows.
  if (screen_.redraw) screen_.redraw();
}

void OutputStripsPanel::on_input_button(const ui::Notification& n) {
  // "option_ch_in<k>_<o>": input k (1-8) of output o.
  const QStringList parts = n.name.mid(QStringLiteral("option_ch_in").size()).split(QLatin1Char('_'));
  if (parts.size() != 2) return;
  const int k = parts[0].toInt();
  const int o = parts[1].toInt();
  // The button's selected state after the click is the new setting.
  SetInputIn(manager(), link(), k, o, control(n.name).selected());
  show_output(o);
}

void OutputStripsPanel::on_volume_edit(const ui::Notification& n) {
  const int c = output_of(n);
  // Step events move the gain one step up or down; Return and focus loss commit the typed text
  // instead.
  if (n.event == QLatin1String(kValueChangedUp) || n.event == QLatin1String(kValueChangedDown)) {
    redraw_outputs(
        SetChVolumeUp(manager(), link(), *volume_limiter_, c, n.event == QLatin1String(kValueChangedUp)).changed);
  } else if (const auto r =
                 SetChVolumeEdit(manager(), link(), *volume_limiter_, c, control(n.name).text().toStdString(),
                                 MainScreen::shown_off().toStdString())) {
    redraw_outputs(r->changed);
    // A deferred volume is sent later by on_cache_timer.
    if (r->deferred) window().start_timer(kCacheTimer, VolumeLimiter::kCacheTimerMs);
  } else {
    redraw_outputs({c});  // refused: the stored gain comes back
  }
}

void OutputStripsPanel::on_delay(const ui::Notification& n) {
  const int c = output_of(n);
  // Starts as {c} so that a refused typed delay still redraws c with the stored value.
  std::vector<int> changed{c};
  if (n.event == QLatin1String(kValueChangedUp) || n.event == QLatin1String(kValueChangedDown)) {
    changed = SetChDelayUp(manager(), link(), c, n.event == QLatin1String(kValueChangedUp));
  } else if (n.pattern == QLatin1String("slider_ch_delay_%d")) {
    const int us = control(n.name).value();
    // A slider notification at the stored position changes nothing and returns before any edit or
    // redraw.
    if (us == DelayToSliderMicroseconds(manager().LiveProfile().outputs.at(c)->delay)) return;
    changed = SetChDelaySlider(manager(), link(), c, us);
  } else if (const auto r = SetChDelayEdit(manager(), link(), c, control(n.name).text().toStdString())) {
    changed = *r;
  }
  redraw_outputs(changed);
  // Besides the changed rows, the whole screen is redrawn.
  if (screen_.redraw) screen_.redraw();
}

void OutputStripsPanel::on_speaker_delay_step(const ui::Notification& n) {
  // Only while a speaker position is current.
  if (screen_.current_speaker <= 0) return;
  const int c = OutputOfSpeaker(manager().LiveProfile(), screen_.current_speaker);
  if (c < 0) return;
  // The direction comes from the button's name; the edited outputs are not collected, as the whole
  // screen is redrawn next.
  SetChDelayUp(manager(), link(), c, n.name == QLatin1String("btn_delay_up"));
  if (screen_.redraw) screen_.redraw();
}

void OutputStripsPanel::on_delay_unit(const ui::Notification& n) {
  // The screen is redrawn only when SetDelayUnit reports a change.
  if (SetDelayUnit(manager(), control(n.name).current()) && screen_.redraw) screen_.redraw();
}

void OutputStripsPanel::on_delay_link_pick(const ui::MenuItemRecord& item) {
  const int c = delay_link_menu_channel_;
  bool ok = false;
  // The group number is the item name's last "_" section, e.g. "delay_link_group_3" gives 3; a
  // name that does not end in a number is ignored.
  const int g = item.name.section(QLatin1Char('_'), -1).toInt(&ok);
  if (!ok || c < 0 || c >= kOutputCount) return;
  // Each output whose delay group changed gets its button redrawn.
  for (int changed : SetDelayLinkGroup(manager(), c, g)) show_delay_link_group(changed);
  // Whether link may be turned on depends on the groups just changed.
  control(QStringLiteral("btn_link_output")).set_enabled(LinkButtonEnabled(manager()));
  screen_.focus_output(c);
}

void OutputStripsPanel::on_channel_select(const ui::Notification& n) { screen_.focus_output(n.index); }

void OutputStripsPanel::on_output_mute(const ui::Notification& n) {
  // The box's new state is the setting; Spread::kLinked is passed to the edit along with the
  // output.
  const bool on = control(n.name).selected();
  redraw_outputs(SetOutputMute(manager(), link(), output_of(n), on, Spread::kLinked));
}

void OutputStripsPanel::on_output_phase(const ui::Notification& n) {
  const bool on = control(n.name).selected();
  redraw_outputs(SetOutputPhase(manager(), link(), output_of(n), on, Spread::kLinked));
}

void OutputStripsPanel::on_output_solo(const ui::Notification& n) {
  const int c = output_of(n);
  redraw_outputs(SetOutputSolo(manager(), link(), c, control(n.name).selected(), Spread::kLinked));
  // Soloing an output also makes it the focused one.
  screen_.focus_output(c);
}

void OutputStripsPanel::on_output_volume(const ui::Notification& n) {
  const int c = output_of(n);
  const VolumeResult r =
      SetOutputVolume(manager(), link(), *volume_limiter_, c, OutputGainFromSlider(control(n.name).value()),
                      VolumeFlags{true, false, false});
  redraw_outputs(r.changed);
  if (r.deferred) window().start_timer(kCacheTimer, VolumeLimiter::kCacheTimerMs);
}

void OutputStripsPanel::on_cache_timer() {
  // One shot: the timer only carries the last deferred volume.
  window().kill_timer(kCacheTimer);
  redraw_outputs(SendPendingVolume(manager(), link(), *volume_limiter_).changed);
}

void OutputStripsPanel::on_synchronize_menu(const ui::Notification& n) {
  // Kept for on_synchronize_pick, which receives only the menu item.
  synchronize_menu_channel_ = n.index;
  // Closed without a pick, the button shows the group the output still has (none: unchecked).
  const int c = n.index;
  ui::popup_menu(&window(), QStringLiteral("xml/link_group_menu.xml"), window().find(n.name), QString::number(c),
                 [this, c] {
                   if (c >= 0 && c < kOutputCount) show_synchronize_group(c);
                 });
}

void OutputStripsPanel::on_delay_link_menu(const ui::Notification& n) {
  // Kept for on_delay_link_pick; the close callback restores the button when nothing is picked.
  delay_link_menu_channel_ = n.index;
  const int c = n.index;
  ui::popup_menu(&window(), QStringLiteral("xml/delay_link_group_menu.xml"), window().find(n.name), QString::number(c),
                 [this, c] {
                   if (c >= 0 && c < kOutputCount) show_delay_link_group(c);
                 });
}

void OutputStripsPanel::on_synchronize_pick(const ui::MenuItemRecord& item) {
  const int c = synchronize_menu_channel_;
  bool ok = false;
  // Same parsing as the delay groups: the number after the last "_".
  const int g = item.name.section(QLatin1Char('_'), -1).toInt(&ok);
  if (!ok || c < 0 || c >= kOutputCount) return;
  // SetSynchronizeGroup returns the outputs whose group changed; each button is redrawn.
  for (int changed : SetSynchronizeGroup(manager(), link(), c, g)) show_synchronize_group(changed);
  control(QStringLiteral("btn_link_output")).set_enabled(LinkButtonEnabled(manager()));
  screen_.focus_output(c);
}

// Show curve: the box is the output's curve-shown flag; nothing goes to the amplifier.
void OutputStripsPanel::on_show_curve(const ui::Notification& n) {
  const int c = n.index;
  if (c < 0 || c >= kOutputCount) return;
  *manager().LiveProfile().curveShown.at(c) = control(n.name).selected() ? 1 : 0;
  RecomputeCurves(manager(), c);
  if (screen_.update_equalizer) screen_.update_equalizer(-1);
}

}  // namespace rm::app
