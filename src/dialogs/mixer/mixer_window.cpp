/*
 * Shows the input mixer of the live profile's current source and keeps its controls in step with
 * the model. Each change goes through the model's edit calls (SetMixCellLevel, SetMixInputPhase,
 * SetCrossSource, SetCrossGain, ResetMixer), which are given the link, and then only the affected
 * controls are redrawn from the live profile. build() creates every row and cell, then hides the
 * rows the source's input count lacks. Notifications are dispatched through the make_routes table;
 * a grid cell's notification carries the output in index and the row in index2. A one-second timer
 * redraws the clip lamps and asks the device for new readings. It is stopped by close,
 * destruction, or any of the three answer buttons.
 */
#include "dialogs/mixer/mixer_window.h"

#include <QComboBox>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "link/device_link.h"
#include "model/edit/grid_focus.h"
#include "model/edit/input_mixer.h"
#include "model/equalizer_manager.h"
#include "model/units/number_text.h"
#include "model/edit/output_ops.h"
#include "model/profile/source_table.h"
#include "ui/display_scale.h"
#include "ui/notifications.h"
#include "ui/screen_fit.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

// These are unscaled sizes. size_window computes the height as kDesignHeight + kRowHeight ×
// (inputs_ − kMixerRows + kCrossRows), then scales both sides.
constexpr int kDesignWidth = 1140;
constexpr int kDesignHeight = 772;
constexpr int kRowHeight = 56;
constexpr uint8_t kMixScene = 0;

// One level change at a time, process-wide: showing a change must not start a nested one.
bool level_change_running = false;

// Each pattern takes the output first and the row second, the same order cell() builds
// "part_output_row" in.
constexpr char kEnableBoxPattern[] = "box_enable_%d_%d";
constexpr char kLevelSliderPattern[] = "box_volume_%d_%d";
constexpr char kLevelEditPattern[] = "box_edit_%d_%d";

// Wraps the source's item key as "${key}" and looks it up in the text table; a source with no info
// gets empty text.
QString source_text(int source) {
  const auto info = SourceInfoOf(source);
  if (!info) return {};
  return ui::tr_key(
      QStringLiteral("${%1}").arg(QString::fromLatin1(info->item.data(), static_cast<qsizetype>(info->item.size()))));
}

// The row title of input i of a source: "%s L" / "%s R" for two inputs, else "%s%d".
QString input_title(int source, int input) {
  const QString name = source_text(source);
  // For a two-input source named X, input 0 is titled "X L". For a four-input source, input 2 is
  // titled "X3".
  if (MixerInputCount(source) == 2) return QStringLiteral("%1 %2").arg(name, input == 0 ? "L" : "R");
  return QStringLiteral("%1%2").arg(name).arg(input + 1);
}

QString choice_text(CrossChoice c) {
  // Sources at or past kNoViceSource mean no cross source and are shown as "off".
  if (c.source >= kNoViceSource) return ui::tr_key(QStringLiteral("${off}"));
  return input_title(c.source, c.channel);
}

QString channel_strip_of(int source) {
  switch (source) {
    // Sources 5, 4 and 3 each have their own name strip; every other source uses the two-channel
    // strip.
    case 5: return QStringLiteral("xml/channel_name_area_hi_source.ui");
    case 4: return QStringLiteral("xml/channel_name_area_low_source.ui");
    case 3: return QStringLiteral("xml/channel_name_area_aux_source.ui");
    default: return QStringLiteral("xml/channel_name_area_2ch_source.ui");
  }
}

// A nonzero clip reading shows "off.svg"; a zero reading shows "on.svg".
QString lamp(int32_t clip) { return clip != 0 ? QStringLiteral("images/off.svg") : QStringLiteral("images/on.svg"); }

}  // namespace

MixerWindow::MixerWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, BridgeSwitch bridge)
    : ui::Window(owner), manager_(manager), link_(link), bridge_(std::move(bridge)) {
  setObjectName(QStringLiteral("MixerWnd"));
  // Without a switch from the caller, bridge changes go to SetBridgeFlag on this window's own
  // manager and link.
  if (!bridge_) {
    bridge_ = [this](int pair, bool on) { SetBridgeFlag(manager_, link_, pair, on, true); };
  }
  // Clamping keeps a stored source that is out of range from picking a nonexistent input count or
  // name strip.
  source_ = std::clamp(manager_.LiveProfile().currentSource, 0, kSourceCount - 1);
  inputs_ = MixerInputCount(source_);
  rows_ = MixerRows(inputs_);
  load_layout(QStringLiteral("xml/mixer.ui"));
  build();
}

// The timer is also killed here, not only in closeEvent, so no tick reaches a window that is being
// destroyed.
MixerWindow::~MixerWindow() { kill_timer(kClipTimer); }

ui::Control MixerWindow::cell(const char* part, int output, int row) const {
  return control(QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(part)).arg(output).arg(row));
}

void MixerWindow::build() {
  load_into(QStringLiteral("channel_name_area"), channel_strip_of(source_));
  logf("mSource = %d\n", source_);
  logf("mHasMixerSource = %d\n", 1);
  for (int o = 0; o < kOutputCount; ++o) {
    add_row(QStringLiteral("columns"), QStringLiteral("xml/row_mixer_column.ui"), o, Direction::Horizontal);
    control(QStringLiteral("column_title_%d"), o).set_text(QStringLiteral("CH%1").arg(o + 1));
  }
  for (int p = 0; p < kBridgePairCount; ++p) {
    add_row(QStringLiteral("bridges"), QStringLiteral("xml/row_mixer_bridge.ui"), p, Direction::Horizontal);
    ui::Control box = control(QStringLiteral("ch_bridge_%d"), p);
    box.set_text(QStringLiteral("CH%1+CH%2").arg(2 * p + 1).arg(2 * p + 2));
    box.set_selected(manager_.LiveProfile().bridge.value_or(p, 0) != 0);
  }
  // Every kMixerRows row and every one of its cells is created whatever the source; the next loop
  // hides those past the source's inputs.
  for (int r = 0; r < kMixerRows; ++r) {
    add_row(QStringLiteral("rows"), QStringLiteral("xml/row_mixer_input.ui"), r);
    for (int o = 0; o < kOutputCount; ++o) {
      add_cell(QStringLiteral("cells_%1").arg(r), QStringLiteral("xml/cell_mixer.ui"), o, r);
    }
  }
  for (int r = 0; r < kMixerRows; ++r) {
    const bool exists = MixerInputOfRow(r, inputs_).has_value();
    // The gap controls under a row are shown only when another row follows it, so the last visible
    // row has no trailing gap.
    const bool next_exists = r + 1 < kMixerRows && MixerInputOfRow(r + 1, inputs_).has_value();
    control(QStringLiteral("mixer_row_%d"), r).set_visible(exists);
    for (const char* part : {"left_box_%d", "second_%d", "in_phase_box_%d"}) control(part, r).set_visible(exists);
    for (const char* part : {"left_grap_%d", "second_grap_%d", "in_phase_grap_%d"}) {
      control(part, r).set_visible(next_exists);
    }
    for (int o = 0; o < kOutputCount; ++o) {
      control(QStringLiteral("box_%1_%2").arg(o).arg(r)).set_visible(exists);
      control(QStringLiteral("box_grap_%1_%2").arg(o).arg(r)).set_visible(next_exists);
    }
  }
  for (int r : rows_) {
    const bool cross = r >= kCrossRowFirst;
    // Rows from kCrossRowFirst onward are cross rows, numbered r − 7; for example, row 8 is titled
    // as cross source 1.
    control(QStringLiteral("title_label_%d"), r)
        .set_text(cross ? QStringLiteral("%1 %2").arg(ui::tr_key(QStringLiteral("${lbl_cross_source}"))).arg(r - 7)
                        : input_title(source_, r));
    // The device reports clipping of the source's own inputs only.
    control(QStringLiteral("in_distort_%d"), r).set_visible(!cross);
    show_phase(r);
    for (int o = 0; o < kOutputCount; ++o) show_cell(r, o);
  }
  // Cross row k is loaded into the slot named by its window row kCrossRowFirst + k, then filled
  // from the live profile.
  for (int k = 0; k < kCrossRows; ++k) {
    add_row(QStringLiteral("cross_slot_%1").arg(kCrossRowFirst + k), QStringLiteral("xml/row_mixer_cross.ui"), k);
    fill_cross_row(k);
  }
  show_lamps();
  size_window();
  // On a screen too low for every input, the rows scroll and the buttons below stay in view.
  ui::mark_scroll_part(find(QStringLiteral("rows")));
  // Polling starts only when the layout has output lamps, so a layout without them never queries
  // the device.
  if (control(QStringLiteral("out_distort_0")).exists()) start_timer(kClipTimer, kClipPollMs);
}

void MixerWindow::size_window() {
  const int height = kDesignHeight + kRowHeight * inputs_ - kRowHeight * kMixerRows + kRowHeight * kCrossRows;
  setFixedSize(ui::scaled(kDesignWidth), ui::scaled(height));
}

void MixerWindow::fill_cross_row(int k) {
  ui::Control combo = control(QStringLiteral("cmb_csm_vice_source_%d"), k);
  auto* box = combo.as<QComboBox>();
  if (!box) return;
  // Blocking signals keeps the refill and the initial selection from raising an item-select
  // notification, which would call choose_cross_source and send a change.
  const QSignalBlocker block(box);
  box->clear();
  for (const CrossChoice& c : CrossChoices()) {
    // Item data is the source and channel as two 2-digit fields; source 3, channel 1 gives "0301".
    // select_cross_item matches the tag formatted as "%04d", which the log line splits into tag /
    // 100 and tag % 100.
    box->addItem(choice_text(c), QString::asprintf("%02d%02d", c.source, c.channel));
  }
  const CrossChoice now = CrossChoiceOf(manager_.LiveProfile(), source_, k);
  select_cross_item(k, CrossChoiceTag(now));
  control(QStringLiteral("csm_vice_gain_edit_%d"), k)
      .set_text(QStringLiteral("%1dB").arg(CrossGainOf(manager_.LiveProfile(), source_, k)));
}

void MixerWindow::select_cross_item(int k, int tag) {
  auto* box = control(QStringLiteral("cmb_csm_vice_source_%d"), k).as<QComboBox>();
  if (!box || box->count() == 0) return;
  const QString wanted = QString::asprintf("%04d", tag);
  logf("tag %s from %02d %02d\n", qPrintable(wanted), tag / 100, tag % 100);
  for (int i = 0; i < box->count(); ++i) {
    const QString item = box->itemData(i).toString();
    logf("combox item tag[%d] = %s\n", i, qPrintable(item));
    if (item == wanted) {
      const QSignalBlocker block(box);
      box->setCurrentIndex(i);
      return;
    }
  }
  // When no item matches, the last item is selected silently, again with signals blocked.
  logf("WARNING: no combox item found for %s\n", qPrintable(wanted));
  const QSignalBlocker block(box);
  box->setCurrentIndex(box->count() - 1);
}

void MixerWindow::show_cell(int row, int output) {
  const auto input = MixerInputOfRow(row, inputs_);
  if (!input) return;
  const int level = MixCellLevel(manager_.LiveProfile(), source_, *input, output);
  cell("box_volume", output, row).set_value(level);
  cell("box_edit", output, row).set_text(QString::number(level));
  // The on/off box is checked for any level above zero, so it always agrees with the level just
  // shown.
  cell("box_enable", output, row).set_selected(level > 0);
}

void MixerWindow::show_phase(int row) {
  const auto input = MixerInputOfRow(row, inputs_);
  if (!input) return;
  const bool inverted = manager_.LiveProfile().inputMix.inputPhase.value_or(source_, *input, 0) != 0;
  ui::Control phase = control(QStringLiteral("in_phase_%d"), row);
  phase.set_selected(inverted);
  phase.set_text(inverted ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
}

void MixerWindow::show_lamps() {
  const DeviceState& d = manager_.Device();
  for (int r = 0; r < inputs_; ++r)
    control(QStringLiteral("in_distort_%d"), r).set_image(lamp(d.inputClip.value_or(r, 0)));
  for (int o = 0; o < kOutputCount; ++o) {
    control(QStringLiteral("out_distort_%d"), o).set_image(lamp(d.outputClip.value_or(o, 0)));
  }
}

void MixerWindow::on_timer(int id) {
  if (id != kClipTimer) return;
  logf("STATUS_READ_TIMER reaching ...\n");
  show_lamps();
  if (!link_.is_open() || !link_.cmd_enabled()) return;
  // show_lamps runs before these requests, so it shows readings already stored in the device
  // state. Input clips are asked for inputs 0 to inputs_ − 1 only when the source has inputs;
  // output clips are asked for every output.
  if (inputs_ > 0) link_.Get_InDistort(kMixScene, static_cast<uint8_t>(source_), 0, static_cast<uint8_t>(inputs_ - 1));
  link_.Get_OutDistort(kMixScene, static_cast<uint8_t>(source_), 0, kOutputCount - 1);
}

void MixerWindow::closeEvent(QCloseEvent* event) {
  kill_timer(kClipTimer);
  ui::Window::closeEvent(event);
}

std::vector<ui::NotifyRoute> MixerWindow::make_routes() {
  using namespace ui::event;
  // This is passed to the answer routes of "confirm_btn", "cancel_btn" and "closebtn", so each of
  // them stops polling.
  const auto stop_clip_timer = [this] { kill_timer(kClipTimer); };
  // A grid cell's notification names its output (index) and its row (index2).
  const auto typed = [this](int step) {
    return [this, step](const ui::Notification& n) {
      change_level(n.index2, n.index, typed_level(n.index2, n.index, step), false);
    };
  };
  const auto moved = [this](const ui::Notification& n) {
    change_level(n.index2, n.index, cell("box_volume", n.index, n.index2).value(), false);
  };
  const auto focus = [this](bool forward) {
    return [this, forward](const ui::Notification& n) { move_focus(n.index2, n.index, forward); };
  };
  return {
      {"btn_reset_input", kClick, ui::handler_of(this, &MixerWindow::reset_input), "ResetMixer"},
      answer_route(*this, "confirm_btn", stop_clip_timer),
      answer_route(*this, "cancel_btn", stop_clip_timer),
      answer_route(*this, "closebtn", stop_clip_timer),
      {kEnableBoxPattern, kSelectChanged, ui::handler_of(this, &MixerWindow::switch_cell), "EnableBoxLevel"},
      {kLevelSliderPattern, kValueChanged, moved, "level slider"},
      {kLevelSliderPattern, kMoveValueChanged, moved, "level slider"},
      {kLevelEditPattern, kReturn, typed(0), "typed level"},
      {kLevelEditPattern, kKillFocus, ui::handler_of(this, &MixerWindow::leave_level_edit), "typed level"},
      {kLevelEditPattern, kValueChangedUp, typed(1), "level step"},
      {kLevelEditPattern, kValueChangedDown, typed(-1), "level step"},
      {kLevelEditPattern, kValueChangedRight, focus(true), "next cell"},
      {kLevelEditPattern, kValueChangedLeft, focus(false), "previous cell"},
      {"in_phase_%d", kSelectChanged, ui::handler_of(this, &MixerWindow::switch_phase), "SetMixInputPhase"},
      {"ch_bridge_%d", kSelectChanged, ui::handler_of(this, &MixerWindow::switch_bridge), "bridge"},
      {"cmb_csm_vice_source_%d", kItemSelect, [this](const ui::Notification& n) { choose_cross_source(n.index); },
       "cross source"},
      {"csm_vice_gain_edit_%d", kReturn, [this](const ui::Notification& n) { commit_cross_gain(n.index, true); },
       "cross gain"},
      {"csm_vice_gain_edit_%d", kKillFocus, [this](const ui::Notification& n) { commit_cross_gain(n.index, false); },
       "cross gain"},
  };
}

void MixerWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void MixerWindow::reset_input() {
  // ResetMixer returns the cells it changed. Each one is redrawn in every visible row whose input
  // matches the cell's input.
  for (const MixCell& c : ResetMixer(manager_, link_, source_)) {
    for (int r : rows_) {
      if (MixerInputOfRow(r, inputs_) == c.input) show_cell(r, c.output);
    }
  }
}

void MixerWindow::switch_cell(const ui::Notification& n) {
  const int o = n.index;
  const int r = n.index2;
  const auto input = MixerInputOfRow(r, inputs_);
  if (!input) return;
  // The enable box's new state is turned into a level by EnableBoxLevel. from_enable_box is true
  // so the focus stays on the box.
  change_level(r, o, EnableBoxLevel(manager_.LiveProfile(), source_, *input, o, cell("box_enable", o, r).selected()),
               true);
}

void MixerWindow::leave_level_edit(const ui::Notification& n) {
  const int o = n.index;
  const int r = n.index2;
  // A level is committed only when the edit text differs from the slider. With the slider at 40,
  // leaving "40" sends nothing, while leaving "45" changes the cell.
  if (cell("box_edit", o, r).text() != QString::number(cell("box_volume", o, r).value())) {
    change_level(r, o, typed_level(r, o, 0), true);
  }
}

void MixerWindow::switch_phase(const ui::Notification& n) {
  if (const auto input = MixerInputOfRow(n.index, inputs_)) {
    SetMixInputPhase(manager_, link_, source_, *input, control(n.name).selected());
    show_phase(n.index);
  }
}

void MixerWindow::switch_bridge(const ui::Notification& n) {
  // The box is then set from the model's flag, so it shows the bridge as stored even if the switch
  // did not take.
  bridge_(n.index, control(n.name).selected());
  control(n.name).set_selected(manager_.LiveProfile().bridge.value_or(n.index, 0) != 0);
  // Redraws the second output of the pair in every row; for example, pair 1 redraws output 3.
  for (int row : rows_) show_cell(row, 2 * n.index + 1);
}

int MixerWindow::typed_level(int row, int output, int delta) {
  const auto* slider = cell("box_volume", output, row).as<QSlider>();
  const int current = cell("box_volume", output, row).value();
  const auto typed = ParseNumberWithUnit(utf8(cell("box_edit", output, row).text()));
  // Text that is no number keeps the level the cell has.
  const int level = (typed ? static_cast<int>(std::lround(*typed)) : current) + delta;
  return slider ? std::clamp(level, slider->minimum(), slider->maximum()) : level;
}

void MixerWindow::change_level(int row, int output, int level, bool from_enable_box) {
  const char* name = "MixerWnd::OnVolChanged";
  // The guard is a single global flag. A nested call is dropped rather than queued, so its level
  // is not applied. The flag is cleared at the end because no path returns between setting and
  // clearing it.
  if (level_change_running) {
    logf("<------%s %d %d,%d %d quit as re-entry\n", name, row, output, level, from_enable_box ? 1 : 0);
    return;
  }
  level_change_running = true;
  logf(">>>>>>>>>>>>>>>>>%s %d %d,%d %d\n", name, row, output, level, from_enable_box ? 1 : 0);
  if (const auto input = MixerInputOfRow(row, inputs_)) {
    // SetMixCellLevel returns the outputs whose level changed for this input; each is redrawn in
    // this row only.
    for (int changed : SetMixCellLevel(manager_, link_, source_, *input, output, level)) show_cell(row, changed);
    // Only typed or slider changes move the focus to the cell's edit; a click on the enable box
    // keeps its focus.
    if (!from_enable_box) focus_and_select(cell("box_edit", output, row));
  }
  logf("<<<<<<<<<<<<<<<<<<<<< %s %d %d,%d %d\n", name, row, output, level, from_enable_box ? 1 : 0);
  level_change_running = false;
}

void MixerWindow::move_focus(int row, int output, bool forward) {
  // Focus moves over positions in rows_, not row numbers, so hidden rows are skipped;
  // GridFocusStep wraps within kOutputCount columns and rows_.size() rows.
  const auto at = std::find(rows_.begin(), rows_.end(), row);
  if (at == rows_.end()) return;
  const GridCell next = GridFocusStep({output, static_cast<int>(at - rows_.begin())}, kOutputCount,
                                      static_cast<int>(rows_.size()), forward);
  focus_and_select(cell("box_edit", next.column, rows_[static_cast<size_t>(next.row)]));
}

void MixerWindow::choose_cross_source(int k) {
  auto* box = control(QStringLiteral("cmb_csm_vice_source_%d"), k).as<QComboBox>();
  if (!box || box->currentIndex() < 0) return;
  const CrossChoice choice = CrossChoiceOfTag(box->currentData().toString().toInt());
  // When SetCrossSource returns a choice the other cross row must follow, that row's combo is set
  // and handled the same way. This recursion goes on until SetCrossSource returns no follow-up.
  const std::optional<CrossChoice> follow = SetCrossSource(manager_, link_, source_, k, choice);
  if (!follow) return;
  const int other = 1 - k;
  select_cross_item(other, CrossChoiceTag(*follow));
  choose_cross_source(other);
}

void MixerWindow::commit_cross_gain(int k, bool refocus) {
  ui::Control edit = control(QStringLiteral("csm_vice_gain_edit_%d"), k);
  const int stored = CrossGainOf(manager_.LiveProfile(), source_, k);
  const QString shown = QStringLiteral("%1dB").arg(stored);
  // Losing focus with the stored gain still shown sends nothing, while Return always commits.
  if (!refocus && edit.text() == shown) return;
  const auto typed = ParseNumberWithUnit(utf8(edit.text()), "dB");
  if (!typed) {
    // Text that is not a number is replaced by the stored gain, and nothing is sent.
    edit.set_text(shown);
    return;
  }
  // The typed value is clamped, then truncated toward zero; "-3.7dB" becomes −3 when that is in
  // range. The edit then shows the gain SetCrossGain returns.
  const double limited = std::clamp(*typed, static_cast<double>(kCrossGainMin), static_cast<double>(kCrossGainMax));
  const int gain = SetCrossGain(manager_, link_, source_, k, static_cast<int>(std::trunc(limited)));
  edit.set_text(QStringLiteral("%1dB").arg(gain));
  if (refocus) focus_and_select(edit);
}

}  // namespace rm::dialogs
