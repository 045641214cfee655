#include "app/panels/output_strips_panel.h"

#include "app/panels/focused_output_panel.h"
#include "app/main_timers.h"
#include "model/edit/output_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"
#include "model/profile/output_topology.h"
#include "model/profile/source_table.h"
#include "model/units/delay_units.h"
#include "model/units/output_gain.h"

namespace rm::app {
namespace {

using namespace ui::event;

QString key_text(std::string_view key) {
  return QLatin1String("${") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('}');
}

}  // namespace

OutputStripsPanel::OutputStripsPanel(MainScreen& screen, FocusedOutputPanel& focused, const Clock& clock)
    : Panel(screen), focused_(focused), volume_limiter_(std::make_unique<VolumeLimiter>(clock)) {
  using P = OutputStripsPanel;
  notify_routes_ = {
      {"ch_output_btn*", kClick, on(&P::on_output_role_button), "output role menu"},
      {"ch_enable_*", kClick, on(&P::on_channel_select), "SetCurChannelChange"},
      {"btn_delay_down", kClick, nullptr, "SetChDelayUp"},
      {"btn_delay_up", kClick, nullptr, "SetChDelayUp"},
      {"ch_show_%d", kSelectChanged, nullptr, "show curve"},
      {"ch_mute", kSelectChanged, on(&P::on_output_mute), "Mute"},
      {"ch_mute_%d", kSelectChanged, on(&P::on_output_mute), "Mute"},
      {"ch_phase", kSelectChanged, on(&P::on_output_phase), "Phase"},
      {"ch_phase_%d", kSelectChanged, on(&P::on_output_phase), "Phase"},
      {"ch_solo_%d", kSelectChanged, on(&P::on_output_solo), "Solo"},
      {"ch_synchronize_%d", kSelectChanged, on(&P::on_synchronize_menu), "link group menu"},
      {"delay_link_%d", kSelectChanged, on(&P::on_delay_link_menu), "delay link group menu"},
      {"option_ch_in*", kSelectChanged, nullptr, "SetInputIn"},
      {"slider_ch_volume", kValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_volume", kMoveValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_volume_%d", kValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_volume_%d", kMoveValueChanged, on(&P::on_output_volume), "output volume"},
      {"slider_ch_delay_%d", kValueChanged, nullptr, "delay slider"},
      {"slider_ch_delay_%d", kMoveValueChanged, nullptr, "delay slider"},
      // One step up or down of an edit's value.
      {"edit_ch_volume", kValueChangedUp, nullptr, "SetChVolumeUp"},
      {"edit_ch_volume", kValueChangedDown, nullptr, "SetChVolumeUp"},
      {"edit_ch_volume_%d", kValueChangedUp, nullptr, "SetChVolumeUp"},
      {"edit_ch_volume_%d", kValueChangedDown, nullptr, "SetChVolumeUp"},
      {"edit_ch_delay_%d", kValueChangedUp, nullptr, "SetChDelayUp"},
      {"edit_ch_delay_%d", kValueChangedDown, nullptr, "SetChDelayUp"},
      // Return and leaving an edit commit its text.
      {"edit_ch_volume", kReturn, nullptr, "output volume edit"},
      {"edit_ch_volume_%d", kReturn, nullptr, "output volume edit"},
      {"edit_ch_delay_%d", kReturn, nullptr, "SetChDelayEdit"},
      {"edit_ch_volume", kKillFocus, nullptr, "output volume edit"},
      {"edit_ch_volume_%d", kKillFocus, nullptr, "output volume edit"},
      {"edit_ch_delay_%d", kKillFocus, nullptr, "SetChDelayEdit"},
      {"comb_ch_unit", kItemSelect, nullptr, "delay unit change"},
  };
  menu_routes_ = {
      {"output_menu*", nullptr, "SetOutputValue"},
      {"output_item*", nullptr, "SetOutputValue"},
      {"link_group_*", on(&P::on_synchronize_pick), "synchronize group"},
      {"delay_link_group_*", nullptr, "delay link group"},
  };
}

OutputStripsPanel::~OutputStripsPanel() = default;

void OutputStripsPanel::build() {
  window().load_rows(QStringLiteral("output_strips"), QStringLiteral("xml/row_output_strip.ui"), kOutputCount);
  for (int c = 0; c < kOutputCount; ++c) {
    control(QStringLiteral("ch_enable_%d"), c).set_text(QString::fromStdString(OutputLabel(c)));
  }
  control(QStringLiteral("ch_enable_%d"), screen_.current_channel).set_selected(true);
}

void OutputStripsPanel::refresh() {
  for (int c = 0; c < kOutputCount; ++c) show_output(c);
}

void OutputStripsPanel::show_output(int c) {
  if (c < 0 || c >= kOutputCount) return;
  const SceneProfile& p = manager().LiveProfile();
  const int source = p.currentSource;
  const ChannelSettings& ch = *p.outputs.at(c);
  const int role = *p.outputRole.at(c);
  control(QStringLiteral("ch_output_btn_%d"), c).set_text(key_text(RoleName(role).value_or(kRoleEmptyKey)));
  const int gain_slider = OutputGainToSlider(ch.gain);
  control(QStringLiteral("slider_ch_volume_%d"), c).set_value(gain_slider);
  control(QStringLiteral("edit_ch_volume_%d"), c).set_text(QString::fromStdString(FormatOutputGain(gain_slider)));
  control(QStringLiteral("edit_ch_delay_%d"), c)
      .set_text(QString::fromStdString(FormatDelay(ch.delay, DelayUnit::kMilliseconds)));
  control(QStringLiteral("slider_ch_delay_%d"), c).set_value(DelayToSliderMicroseconds(ch.delay));
  control(QStringLiteral("ch_mute_%d"), c).set_selected(ch.mute != 0);
  control(QStringLiteral("ch_solo_%d"), c).set_selected(ch.solo != 0);
  control(QStringLiteral("ch_phase_%d"), c).set_selected(ch.phase != 0);
  control(QStringLiteral("ch_phase_%d"), c)
      .set_text(ch.phase ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
  control(QStringLiteral("ch_show_%d"), c).set_selected(*p.curveShown.at(c) != 0);
  // The input buttons follow the current source's mix masks.
  const uint32_t* mask = p.mixMask.at(source, c);
  for (int k = 1; k <= kMaxInputsPerSource; ++k) {
    ui::Control input = control(QStringLiteral("option_ch_in%1_%d").arg(k), c);
    const bool enabled = IsInputButtonEnabled(source, k);
    input.set_visible(enabled);
    input.set_enabled(enabled);
    input.set_selected(enabled && mask && (*mask >> (k - 1)) & 1u);
  }
}

void OutputStripsPanel::show_link_and_lock() {
  const SceneProfile& p = manager().LiveProfile();
  const bool link = p.linkOn != 0;
  const bool lock = link || p.lockOn != 0;
  control(QStringLiteral("btn_link_output")).set_selected(link);
  control(QStringLiteral("btn_lock_output")).set_selected(lock);
  for (int c = 0; c < kOutputCount; ++c) {
    control(QStringLiteral("ch_synchronize_%d"), c).set_enabled(!link);
    control(QStringLiteral("delay_link_%d"), c).set_enabled(!link);
    control(QStringLiteral("ch_output_btn_%d"), c).set_enabled(!lock);
  }
}

void OutputStripsPanel::show_synchronize_group(int c) {
  const int g = *manager().LiveProfile().synchronizeGroup.at(c);
  ui::Control button = control(QStringLiteral("ch_synchronize_%d"), c);
  button.set_text_color(GroupColour(g));
  button.set_selected(g >= 1);
}

int OutputStripsPanel::output_of(const ui::Notification& n) const {
  if (n.index >= 0 && n.index < kOutputCount) return n.index;
  return manager().Device().focusedOutput;
}

void OutputStripsPanel::redraw_outputs(const std::vector<int>& outputs) {
  bool focused = false;
  for (int c : outputs) {
    show_output(c);
    focused = focused || c == manager().Device().focusedOutput;
  }
  if (focused) focused_.refresh();
}

void OutputStripsPanel::on_output_role_button(const ui::Notification& n) {
  output_menu_channel_ = n.index;
  ui::popup_menu(&window(), QStringLiteral("xml/output_menu.xml"), window().find(n.name), QString::number(n.index));
}

void OutputStripsPanel::on_channel_select(const ui::Notification& n) { screen_.focus_output(n.index); }

void OutputStripsPanel::on_output_mute(const ui::Notification& n) {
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
  screen_.focus_output(c);
}

void OutputStripsPanel::on_output_volume(const ui::Notification& n) {
  const int c = output_of(n);
  const VolumeResult r = SetOutputVolume(manager(), link(), *volume_limiter_, c, control(n.name).value(),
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
  synchronize_menu_channel_ = n.index;
  ui::popup_menu(&window(), QStringLiteral("xml/link_group_menu.xml"), window().find(n.name), QString::number(n.index));
}

void OutputStripsPanel::on_delay_link_menu(const ui::Notification& n) {
  ui::popup_menu(&window(), QStringLiteral("xml/delay_link_group_menu.xml"), window().find(n.name),
                 QString::number(n.index));
}

void OutputStripsPanel::on_synchronize_pick(const ui::MenuItemRecord& item) {
  const int c = synchronize_menu_channel_;
  bool ok = false;
  const int g = item.name.section(QLatin1Char('_'), -1).toInt(&ok);
  if (!ok || c < 0 || c >= kOutputCount) return;
  for (int changed : SetSynchronizeGroup(manager(), link(), c, g)) show_synchronize_group(changed);
  control(QStringLiteral("btn_link_output")).set_enabled(LinkButtonEnabled(manager()));
  screen_.focus_output(c);
}

}  // namespace rm::app
