/*
 * Shows and edits the focused output's page: its name, gain, mute, phase, crossover, EQ band rows
 * and protection-rule tooltips, plus REW import and export, resets, lock, link and bypass. Each
 * handler reads the control's text or selection and passes it, with the focused output, to a model
 * edit operation that changes the live profile and sends through the link. Band edits then redraw
 * through after_band_edit, which refreshes the page and asks the screen to update the curve.
 * Crossover edits first recompute the curve of every output they changed. Resets, copies and
 * imports that queue many sends then call the screen's queue wait. Each screen callback is checked
 * before it is called.
 */
#include "app/panels/focused_output_panel.h"

#include <QComboBox>
#include <QFile>
#include <filesystem>
#include <QStandardItemModel>

#include "link/device_link.h"
#include "model/edit/crossover_ops.h"
#include "model/edit/eq_ops.h"
#include "model/edit/eq_page.h"
#include "base/clock.h"
#include "base/log.h"
#include "model/edit/delay_ops.h"
#include "model/edit/output_reset.h"
#include "model/edit/queue_wait.h"
#include "model/equalizer_manager.h"
#include "model/protection/protection_check.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"
#include "model/profile/output_topology.h"
#include "model/units/output_gain.h"
#include "base/safe_write.h"
#include "rew/rew_filters.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

using namespace ui::event;

// A REW file is a few kilobytes; anything far larger is not one and is not read whole.
constexpr qint64 kMaxRewFileBytes = 1 << 20;

QString text_of(const std::string& s) { return QString::fromStdString(s); }

// Only names starting with "hp" are high pass; every other name, such as "lp_freq" or "lp_slop",
// counts as low pass.
CrossoverSide side_of(const QString& name) {
  return name.startsWith(QLatin1String("hp")) ? CrossoverSide::kHighPass : CrossoverSide::kLowPass;
}

void show_crossover(ui::Window& w, const CrossoverPageState& x) {
  w.control(QStringLiteral("hp_type")).set_current(x.hpType);
  w.control(QStringLiteral("hp_slop")).set_current(x.hpSlope);
  w.control(QStringLiteral("hp_freq")).set_text(text_of(x.hpText));
  w.control(QStringLiteral("lp_type")).set_current(x.lpType);
  w.control(QStringLiteral("lp_slop")).set_current(x.lpSlope);
  w.control(QStringLiteral("lp_freq")).set_text(text_of(x.lpText));
}

// Every one of the kMaxBandCount rows is written, so EqPageRows must return at least that many
// rows. The frequency and Q edits open only when the row is enabled and its frequency is editable.
// Gain, slider and enable box need the row enabled and its gain editable.
void show_bands(ui::Window& w, const SceneProfile& p, int c, bool peq_mode) {
  const auto rows = EqPageRows(p, c, peq_mode);
  for (int i = 0; i < kMaxBandCount; ++i) {
    const EqRowState& row = rows[static_cast<size_t>(i)];
    w.control(QStringLiteral("eq_container_%d"), i).set_enabled(row.enabled);
    w.control(QStringLiteral("eq_freq_%d"), i).set_enabled(row.freqEditable && row.enabled);
    w.control(QStringLiteral("eq_q_%d"), i).set_enabled(row.freqEditable && row.enabled);
    for (const char* pattern : {"eq_gain_%d", "eq_slider_%d", "pt_enable_%d"}) {
      w.control(QLatin1String(pattern), i).set_enabled(row.enabled && row.gainEditable);
    }
    w.control(QStringLiteral("eq_freq_%d"), i).set_text(text_of(row.freqText));
    w.control(QStringLiteral("eq_q_%d"), i).set_text(text_of(row.qText));
    w.control(QStringLiteral("eq_gain_%d"), i).set_text(text_of(row.gainText));
    w.control(QStringLiteral("eq_slider_%d"), i).set_value(row.slider);
    w.control(QStringLiteral("pt_enable_%d"), i).set_selected(row.checked);
    w.control(QStringLiteral("eq_type_%d"), i).set_text_color(row.typeColour);
  }
}

}  // namespace

// Return on a band edit is left to the focus panel. Only leaving a band edit commits its text
// here, while the crossover edits commit on both Return and leaving.
FocusedOutputPanel::FocusedOutputPanel(MainScreen& screen) : Panel(screen) {
  using P = FocusedOutputPanel;
  notify_routes_ = {
      {"btn_reset_eq", kClick, on(&P::on_reset_eq), "SetOutputEqReset"},
      {"btn_bypass", kClick, on(&P::on_bypass), "SetOutputBypass"},
      {"btn_reset_output", kClick, on(&P::on_reset_output), "SetOutputReset"},
      {"btn_lock_output", kClick, on(&P::on_lock), "SetOutpuLock"},
      {"btn_link_output", kClick, on(&P::on_link), "SetOutputLink"},
      {"btn_reset_link", kClick, on(&P::on_reset_groups), "link reset"},
      {"btn_arg_eq", kClick, on(&P::on_eq_mode), "GEQ/PEQ mode"},
      {"btn_rew_import", kClick, on(&P::on_rew_import), "REW import"},
      {"btn_rew_export", kClick, on(&P::on_rew_export), "REW export"},
      {"pt_enable_*", kClick, on(&P::on_band_enable), "OnEqEnable"},
      {"eq_slider_%d", kValueChanged, on(&P::on_band_slider), "band slider"},
      {"eq_slider_%d", kMoveValueChanged, on(&P::on_band_slider), "band slider"},
      // One step up or down of an edit's value.
      {"eq_freq_%d", kValueChangedUp, on(&P::on_band_step), "SetEqFreqUp"},
      {"eq_freq_%d", kValueChangedDown, on(&P::on_band_step), "SetEqFreqUp"},
      {"eq_q_%d", kValueChangedUp, on(&P::on_band_step), "SetEqQUp"},
      {"eq_q_%d", kValueChangedDown, on(&P::on_band_step), "SetEqQUp"},
      {"eq_gain_%d", kValueChangedUp, on(&P::on_band_step), "SetEqGainUp"},
      {"eq_gain_%d", kValueChangedDown, on(&P::on_band_step), "SetEqGainUp"},
      {"hp_freq", kValueChangedUp, on(&P::on_crossover_step), "SetHpFreqUp"},
      {"hp_freq", kValueChangedDown, on(&P::on_crossover_step), "SetHpFreqUp"},
      {"lp_freq", kValueChangedUp, on(&P::on_crossover_step), "SetLpFreqUp"},
      {"lp_freq", kValueChangedDown, on(&P::on_crossover_step), "SetLpFreqUp"},
      // Return and leaving an edit commit its text (Return on a band edit moves the focus instead).
      {"hp_freq", kReturn, on(&P::on_crossover_freq), "set HP freq"},
      {"lp_freq", kReturn, on(&P::on_crossover_freq), "set LP freq"},
      {"eq_freq_%d", kKillFocus, on(&P::on_band_edit), "SetChEqEdit"},
      {"eq_q_%d", kKillFocus, on(&P::on_band_edit), "SetChEqEdit"},
      {"eq_gain_%d", kKillFocus, on(&P::on_band_edit), "SetChEqEdit"},
      {"hp_freq", kKillFocus, on(&P::on_crossover_freq), "set HP freq"},
      {"lp_freq", kKillFocus, on(&P::on_crossover_freq), "set LP freq"},
      {"comb_eq_type", kItemSelect, on(&P::on_band_type), "band type"},
      {"hp_type", kItemSelect, on(&P::on_crossover_type), "set HP type"},
      {"lp_type", kItemSelect, on(&P::on_crossover_type), "set LP type"},
      {"hp_slop", kItemSelect, on(&P::on_crossover_slope), "set HP slope"},
      {"lp_slop", kItemSelect, on(&P::on_crossover_slope), "set LP slope"},
  };
}

// Creates kMaxBandCount band rows from one template laid out side by side, then numbers them from
// 1. Band 0 therefore shows "1".
void FocusedOutputPanel::build() {
  window().load_rows(QStringLiteral("eq_bands"), QStringLiteral("xml/row_eq_band.ui"), kMaxBandCount,
                     ui::Window::Direction::Horizontal);
  for (int band = 0; band < kMaxBandCount; ++band) {
    control(QStringLiteral("eq_no_%d"), band).set_text(QString::number(band + 1));
  }
}

int FocusedOutputPanel::focused() const { return manager().Device().focusedOutput; }

// PEQ or GEQ mode is kept only in the button's checked state. refresh and on_eq_mode read it back
// from there.
bool FocusedOutputPanel::peq_mode() const { return control(QStringLiteral("btn_arg_eq")).selected(); }

void FocusedOutputPanel::refresh() {
  const SceneProfile& p = manager().LiveProfile();
  const int c = focused();
  const ChannelSettings& ch = *p.outputs.at(c);
  control(QStringLiteral("label_channel_name")).set_text(QString::fromStdString(OutputLabel(c)));
  // The gain edit's text is made from the slider position, not from the raw gain. The edit
  // therefore shows the same rounding as the slider.
  const int gain_slider = OutputGainToSlider(ch.gain);
  control(QStringLiteral("slider_ch_volume")).set_value(gain_slider);
  control(QStringLiteral("edit_ch_volume")).set_text(QString::fromStdString(FormatOutputGain(gain_slider)));
  control(QStringLiteral("ch_mute")).set_selected(ch.mute != 0);
  // The focused output's phase button follows the output like its mute.
  ui::Control phase = control(QStringLiteral("ch_phase"));
  phase.set_selected(ch.phase != 0);
  phase.set_text(ch.phase ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
  const CrossoverPageState x = CrossoverPage(p, c);
  show_crossover(window(), x);
  // The crossover state says, for each side, whether the odd slope items may be chosen. The
  // combo's items are then enabled or disabled to match.
  show_odd_slopes(QStringLiteral("hp_slop"), x.hpOddSlopes);
  show_odd_slopes(QStringLiteral("lp_slop"), x.lpOddSlopes);
  const bool peq = peq_mode();
  control(QStringLiteral("btn_arg_eq")).set_text(peq ? QStringLiteral("${peq_mode}") : QStringLiteral("${geq_mode}"));
  show_bands(window(), p, c, peq);
  control(QStringLiteral("btn_bypass")).set_text(QLatin1String(BypassButtonKey(p, c)));
  show_rules(c);
}

// Builds one tooltip text for the focused output's protection rules. Each rule present adds a
// part; the high-pass part shows minSlope times 6, so a minSlope of 2 appears as 12. Disabled
// protection gives the "off" text, while enabled protection with no rules gives the "none" text.
void FocusedOutputPanel::show_rules(int c) {
  const DriverProtection& protection = manager().Protection();
  QString text;
  if (!protection.enabled()) {
    text = ui::tr_key(QStringLiteral("${protection_rules_off}"));
  } else {
    const OutputRules r = protection.RulesFor(c, ProtectedRole(manager().LiveProfile(), c));
    QStringList parts;
    if (r.highPass) {
      parts << ui::tr_filled(QStringLiteral("${protection_rule_hp}"),
                             {QString::number(r.highPass->floorHz), QString::number(r.highPass->minSlope * 6)});
    }
    if (r.maxBoostDb) {
      parts << ui::tr_filled(QStringLiteral("${protection_rule_boost}"), {QString::number(*r.maxBoostDb, 'f', 1)});
    }
    if (r.gainCapDb) {
      parts << ui::tr_filled(QStringLiteral("${protection_rule_gain}"), {QString::number(*r.gainCapDb, 'f', 1)});
    }
    text = parts.isEmpty() ? ui::tr_key(QStringLiteral("${protection_rules_none}"))
                           : ui::tr_filled(QStringLiteral("${protection_rules}"), {parts.join(QStringLiteral("; "))});
  }
  // The same text goes on the channel name and the HP frequency. A widget that find does not
  // return is skipped.
  for (const char* name : {"label_channel_name", "hp_freq"}) {
    if (QWidget* w = window().find(QLatin1String(name))) w->setToolTip(text);
  }
  // The button that changes them says what they are now, then what it does.
  if (QWidget* w = window().find(QStringLiteral("btn_protection_rules"))) {
    w->setToolTip(text + QLatin1Char('\n') + ui::tr_key(QStringLiteral("${protection_rules_edit}")));
  }
}

// Slope items 1, 3, 5 and 7 (the odd orders) are not offered for a type-2 filter.
void FocusedOutputPanel::show_odd_slopes(const QString& combo, bool enabled) {
  // Nothing changes when the control is not a combo box or its model is not a QStandardItemModel.
  // A missing item index is skipped.
  auto* box = control(combo).as<QComboBox>();
  auto* model = box ? qobject_cast<QStandardItemModel*>(box->model()) : nullptr;
  if (!model) return;
  for (int item : {1, 3, 5, 7}) {
    if (QStandardItem* it = model->item(item)) it->setEnabled(enabled);
  }
}

// A band of -1 asks the curve to show no band as current. The screen's curve update is optional
// and skipped when unset.
void FocusedOutputPanel::after_band_edit(int band) {
  refresh();
  if (screen_.update_equalizer) screen_.update_equalizer(band);
}

// The edit result may name several outputs. Each valid one has its curve recomputed with its own
// bypass flag, and invalid indices are ignored. Then the page refreshes with no band selected.
void FocusedOutputPanel::after_crossover_edit(const ChangedOutputs& changed) {
  const SceneProfile& p = manager().LiveProfile();
  for (int j : changed) {
    if (IsValidOutput(j)) manager().UpdateChannelCurve(j, p.outputs.at(j)->bypass != 0);
  }
  after_band_edit(-1);
}

void FocusedOutputPanel::on_band_edit(const ui::Notification& n) {
  const int b = n.index;
  const int c = focused();
  // A band index at or beyond the output's band count is ignored, even though more rows exist on
  // the page.
  if (b < 0 || b >= manager().LiveProfile().BandCount(c)) return;
  // All three texts of the row are parsed together, with the band as currently shown, so leaving
  // any one edit commits the whole row.
  const BandRowEntry e = ParseBandRow(ShownBand(manager().LiveProfile(), c, b),
                                      control(QStringLiteral("eq_freq_%d"), b).text().toStdString(),
                                      control(QStringLiteral("eq_q_%d"), b).text().toStdString(),
                                      control(QStringLiteral("eq_gain_%d"), b).text().toStdString());
  SetBand(manager(), link(), c, b, e.values);
  after_band_edit(b);
}

void FocusedOutputPanel::on_band_slider(const ui::Notification& n) {
  const int b = n.index;
  const int c = focused();
  if (b < 0 || b >= manager().LiveProfile().BandCount(c)) return;
  const int slider = control(QStringLiteral("eq_slider_%d"), b).value();
  const BandRowEntry e = ParseBandRow(
      ShownBand(manager().LiveProfile(), c, b), control(QStringLiteral("eq_freq_%d"), b).text().toStdString(),
      control(QStringLiteral("eq_q_%d"), b).text().toStdString(), QString::number(slider / 10.0, 'f', 1).toStdString());
  SetBand(manager(), link(), c, b, e.values);
  after_band_edit(b);
}

void FocusedOutputPanel::on_band_step(const ui::Notification& n) {
  // Any event other than Up steps down. A pattern other than the frequency or Q edit counts as the
  // gain.
  const bool up = n.event == QLatin1String(kValueChangedUp);
  const BandStep step = n.pattern == QLatin1String("eq_freq_%d") ? BandStep::kFreq
                        : n.pattern == QLatin1String("eq_q_%d")  ? BandStep::kQ
                                                                 : BandStep::kGain;
  StepBand(manager(), link(), focused(), n.index, step, up);
  after_band_edit(n.index);
}

void FocusedOutputPanel::on_band_enable(const ui::Notification& n) {
  ToggleBandEnable(manager(), link(), focused(), n.index);
  after_band_edit(-1);
}

void FocusedOutputPanel::on_band_type(const ui::Notification& n) {
  // The band type combo applies to the curve's current band, not to a row index. Without the
  // curve, or with no current band, nothing is changed.
  auto* curve = control(QStringLiteral("equalizer")).as<ui::UIEqualizer>();
  const int b = curve ? curve->currentBand() : -1;
  if (b < 0) return;
  SetBandType(manager(), link(), focused(), b, control(n.name).current());
  after_band_edit(b);
}

void FocusedOutputPanel::on_crossover_freq(const ui::Notification& n) {
  // Each crossover handler passes the set of outputs its operation reports changed on to
  // after_crossover_edit.
  after_crossover_edit(
      SetCrossoverFrequencyText(manager(), link(), focused(), side_of(n.name), control(n.name).text().toStdString())
          .changed);
}

void FocusedOutputPanel::on_crossover_step(const ui::Notification& n) {
  after_crossover_edit(
      StepCrossoverFrequency(manager(), link(), focused(), side_of(n.name), n.event == QLatin1String(kValueChangedUp))
          .changed);
}

void FocusedOutputPanel::on_crossover_type(const ui::Notification& n) {
  after_crossover_edit(
      SetCrossoverType(manager(), link(), focused(), side_of(n.name), control(n.name).current()).changed);
}

void FocusedOutputPanel::on_crossover_slope(const ui::Notification& n) {
  after_crossover_edit(
      SetCrossoverSlope(manager(), link(), focused(), side_of(n.name), control(n.name).current()).changed);
}

void FocusedOutputPanel::on_reset_eq(const ui::Notification&) {
  // Only answer 1 goes ahead; any other answer leaves the EQ untouched.
  if (ui::MessageBox::question(&window(), QStringLiteral("${reset_all_eq_tips}")) != 1) return;
  ResetOutputEq(manager(), link(), focused());
  after_band_edit(-1);
  // The reset bands go out together; once sent they are read back.
  if (screen_.wait_for_queue) screen_.wait_for_queue(kBridgeQueueWaitSteps);
}

void FocusedOutputPanel::on_bypass(const ui::Notification&) {
  const int c = focused();
  bool bypass = false;
  // kBypassAll asks and sets bypass to true. kRestoreAll asks and keeps bypass false. kNone sets
  // bypass false without asking. A declined question returns before anything is sent.
  switch (BypassButtonQuestion(manager().LiveProfile(), c)) {
    case BypassQuestion::kBypassAll:
      bypass = ui::MessageBox::question(&window(), QStringLiteral("${bypass_all_eq_tips}")) == 1;
      if (!bypass) return;
      break;
    case BypassQuestion::kRestoreAll:
      if (ui::MessageBox::question(&window(), QStringLiteral("${restore_all_eq_tips}")) != 1) return;
      break;
    case BypassQuestion::kNone: break;
  }
  SetOutputEqBypass(manager(), link(), c, bypass);
  after_band_edit(-1);
}

void FocusedOutputPanel::on_eq_mode(const ui::Notification& n) {
  // The click has already toggled the button: checked asks for PEQ, unchecked for GEQ.
  ui::Control button = control(n.name);
  const bool want_peq = button.selected();
  const QString tips = want_peq ? QStringLiteral("${peq_mode_tips}") : QStringLiteral("${geq_mode_tips}");
  // Declining undoes the click's toggle. The curve then allows dragging in every direction only if
  // the button, after that, still reads PEQ.
  if (ui::MessageBox::question(&window(), tips) != 1) button.set_selected(!want_peq);
  if (auto* curve = control(QStringLiteral("equalizer")).as<ui::UIEqualizer>()) curve->setDragAllDirection(peq_mode());
  after_band_edit(-1);
}

void FocusedOutputPanel::on_rew_export(const ui::Notification&) {
  const int c = focused();
  const QString name = QString::fromStdString(OutputLabel(c));
  const QString path =
      ui::FileDialog::save_file(&window(), QStringLiteral("${rew_export}"), QStringLiteral("REW filter text (*.txt)"),
                                name + QStringLiteral(".txt"));
  if (path.isEmpty()) return;
  // The whole band row is written. Bands the REW text cannot hold come back in skipped and are
  // listed only after the file is written.
  const auto row = manager().LiveProfile().BandRow(c);
  const rew::RewExport out = rew::WriteRewFilters(row, name.toStdString());
  // A failed write leaves a file the user chose to replace as it was.
  const WriteResult written = WriteFileSafely(std::filesystem::path(path.toStdU16String()), out.text);
  if (!written.ok) {
    // The log keeps the detailed reason, while the user gets a fixed notice and the skipped list
    // is not shown.
    logf("REW export failed: %s\n", written.detail.c_str());
    ui::MessageBox::notice(&window(), QStringLiteral("${rew_write_failed}"));
    return;
  }
  if (!out.skipped.empty()) {
    QString text = QStringLiteral("${rew_export_skipped}");
    for (const std::string& s : out.skipped) text += QLatin1Char('\n') + QString::fromStdString(s);
    ui::MessageBox::notice(&window(), text);
  }
}

void FocusedOutputPanel::on_rew_import(const ui::Notification&) {
  const int c = focused();
  const QString path =
      ui::FileDialog::open_file(&window(), QStringLiteral("${rew_import}"), QStringLiteral("REW filter text (*.txt)"));
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ui::MessageBox::notice(&window(), QStringLiteral("${rew_read_failed}"));
    return;
  }
  // Only the first kMaxRewFileBytes (1048576 bytes) are read; anything beyond that is not passed
  // on to the parser.
  const QByteArray bytes = file.read(kMaxRewFileBytes);
  // The output's band count limits how many filters the parser takes.
  const rew::RewImport in = rew::ReadRewFilters(bytes.toStdString(), manager().LiveProfile().BandCount(c));
  if (in.error) {
    ui::MessageBox::notice(&window(), QString::fromStdString(*in.error));
    return;
  }
  // The user sees what will be rounded, limited and skipped before anything is sent.
  const QString asked = QStringLiteral("${rew_import_tips}\n\n") + QString::fromStdString(rew::ImportQuestion(in));
  if (ui::MessageBox::question(&window(), asked) != 1) return;
  // The imported bands replace the output's bands. The summary notice comes after the page is
  // redrawn, and the queue wait follows the notice.
  ReplaceBands(manager(), link(), c, in.bands);
  after_band_edit(-1);
  ui::MessageBox::notice(&window(), QString::fromStdString(rew::DescribeImport(in)));
  if (screen_.wait_for_queue) screen_.wait_for_queue(kBridgeQueueWaitSteps);
}

// Wraps a bare key as a text key, so "abc" is asked as "${abc}". Only answer 1 counts as yes.
bool FocusedOutputPanel::ask(std::string_view key) {
  const QString text =
      QLatin1String("${") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('}');
  return ui::MessageBox::question(&window(), text) == 1;
}

void FocusedOutputPanel::on_reset_output(const ui::Notification&) {
  // "${default}" (1), "${cancel}" (0 or closed), "${emptied}" (2).
  const int answer =
      ui::MessageBox::show(&window(), QStringLiteral("${tips}"), QStringLiteral("${empty_output_tips}"),
                           {QStringLiteral("${default}"), QStringLiteral("${cancel}"), QStringLiteral("${emptied}")});
  // The reset takes no output index. Answer 1 picks the default settings and 2 the emptied ones;
  // anything else leaves everything as it was.
  if (answer != 1 && answer != 2) return;
  SetOutputReset(manager(), link(), answer == 1 ? ResetChoice::kDefault : ResetChoice::kEmptied);
  // The whole screen is redrawn, and the wait uses the reset's own step count rather than the
  // bridge one.
  if (screen_.redraw) screen_.redraw();
  if (screen_.wait_for_queue) screen_.wait_for_queue(kResetQueueWaitSteps);
}

void FocusedOutputPanel::on_lock(const ui::Notification&) {
  // Every question the lock operation needs is asked through ask, which uses the key it is given.
  SetOutpuLock(manager(), link(), [this](std::string_view key) { return ask(key); });
  if (screen_.redraw) screen_.redraw();
}

void FocusedOutputPanel::on_link(const ui::Notification&) {
  // Every volume sent by the link is immediate, so the limiter's clock is never consulted for a delay.
  VolumeLimiter limiter(steady_clock());
  const LinkResult r = SetOutputLink(manager(), link(), limiter, [this]() -> std::optional<LinkCopy> {
    // "${copy_left_to_right}" (1), "${cancel}" (0 or closed), "${copy_right_to_left}" (2).
    const int answer = ui::MessageBox::show(&window(), QStringLiteral("${tips}"), QStringLiteral("${link_tips}"),
                                            {QStringLiteral("${copy_left_to_right}"), QStringLiteral("${cancel}"),
                                             QStringLiteral("${copy_right_to_left}")});
    // Answer 1 copies left to right and 2 right to left; cancelling or closing returns no copy.
    if (answer == 1) return LinkCopy::kLeftToRight;
    if (answer == 2) return LinkCopy::kRightToLeft;
    return std::nullopt;
  });
  // The screen is redrawn whatever the outcome, including after the "not linkable" notice.
  if (r.outcome == LinkOutcome::kNotLinkable) ui::MessageBox::notice(&window(), QStringLiteral("${not_linkable_tips}"));
  if (screen_.redraw) screen_.redraw();
  // A copy sends each copied output whole; once sent it is read back.
  if (!r.pairs.empty() && screen_.wait_for_queue) screen_.wait_for_queue(kBridgeQueueWaitSteps);
}

void FocusedOutputPanel::on_reset_groups(const ui::Notification&) {
  // Only the model's groups are reset here; no link is passed, and the screen is redrawn from the
  // model.
  ResetOutputGroups(manager());
  if (screen_.redraw) screen_.redraw();
}

}  // namespace rm::app
