/*
 * Draws the focused output's equalizer curve and turns drags on it into edits. show copies the
 * focused output's bands, its crossover corners and each output's stored curve into the control,
 * then fills the phase or group-delay views and, for two or more summed outputs, a sum curve.
 * refresh asks the manager to update all channel curves first; update_equalizer calls
 * RecomputeCurves for the focused output. Band and corner drags go through DragBand and
 * DragCorner, which share one CurveSendThrottle and are told whether the event is the release. The
 * view buttons set the control's view mode, and the time-alignment dialog can change which outputs
 * are summed.
 */
#include "app/panels/curve_panel.h"

#include <array>
#include <vector>

#include "app/panels/focused_output_panel.h"
#include "dialogs/alignment/time_align_window.h"
#include "model/output_sum.h"
#include "preset/backup.h"
#include "model/profile/output_topology.h"
#include "model/edit/eq_ops.h"
#include "model/edit/eq_page.h"
#include "model/equalizer_manager.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::app {
namespace {

using namespace ui::event;

// The view switch, in the order of the control's view modes.
const std::array<const char*, 3> kViewButtons = {"btn_view_mag", "btn_view_phase", "btn_view_delay"};

// "Σ CH1+CH5".
QString sum_label(const std::vector<int>& outputs) {
  QStringList names;
  for (int c : outputs) names << QString::fromStdString(OutputLabel(c));
  // Labels keep the order given; show_views calls this only with at least two outputs.
  return QStringLiteral("\u03A3 ") + names.join(QLatin1Char('+'));
}

}  // namespace

CurvePanel::CurvePanel(MainScreen& screen, FocusedOutputPanel& focused, const Clock& clock)
    : Panel(screen), focused_(focused), throttle_(std::make_unique<CurveSendThrottle>(clock)) {
  using P = CurvePanel;
  // Press and release events of each kind share one handler, which tells them apart by event name.
  notify_routes_ = {
      {"equalizer", kEqualizerEq, on(&P::on_band_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerEqRelease, on(&P::on_band_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerHp, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerHpRelease, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerLp, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerLpRelease, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kWindowSize, on(&P::on_curve_resize), "redraw curve"},
      {"btn_view_mag", kSelectChanged, on(&P::on_view), "curve view"},
      {"btn_view_phase", kSelectChanged, on(&P::on_view), "curve view"},
      {"btn_view_delay", kSelectChanged, on(&P::on_view), "curve view"},
  };
  menu_routes_ = {
      {"advance_item_time_align", on(&P::on_time_align), "time alignment dialog"},
  };
}

CurvePanel::~CurvePanel() = default;

void CurvePanel::build() {
  window().watch_size(QStringLiteral("equalizer"));
  // Only the first button, the magnitude view, starts selected.
  control(QLatin1String(kViewButtons[0])).set_selected(true);
}

void CurvePanel::refresh() {
  manager().UpdateAllChannelCurves();
  show();
}

void CurvePanel::update_equalizer(int selected) {
  RecomputeCurves(manager(), manager().Device().focusedOutput);
  show(selected);
}

void CurvePanel::show(int selected) {
  auto* curve = control(QStringLiteral("equalizer")).as<ui::UIEqualizer>();
  // Without the equalizer control, nothing is drawn.
  if (!curve) return;
  const EqualizerManager& m = manager();
  const SceneProfile& p = m.LiveProfile();
  const int c = m.Device().focusedOutput;
  std::vector<ui::EqualizerBand> bands;
  for (const CurveBand& b : CurveBands(p, c)) bands.push_back({b.freq, b.gain, b.q, b.enable, b.type});
  curve->setDragAllDirection(focused_.peq_mode());
  curve->setBands(bands, static_cast<int>(bands.size()), selected);
  curve->setCurEqHpLp(p.outputs.at(c)->crossover.hp.fs, p.outputs.at(c)->crossover.lp.fs);
  for (int ch = 0; ch < kOutputCount; ++ch) {
    // An output the manager has no curve for is left as the control last showed it.
    if (const ChannelCurve* data = m.Curve(ch)) {
      curve->setChannelCurve(ch, data->freq, data->magnitude, data->phase);
      curve->setChannelShown(ch, *p.curveShown.at(ch) != 0);
    }
  }
  curve->setCurrentChannel(c);
  // Without the overlays hook, the control's overlays are cleared.
  curve->setOverlays(overlays ? overlays(c) : std::vector<ui::UIEqualizer::Overlay>{});
  show_views(*curve);
  // The band type applies to the band selected on the curve.
  ui::Control type = control(QStringLiteral("comb_eq_type"));
  const int current = curve->currentBand();
  // With no band selected (-1), the type combo is disabled; when p.Band gives null, the combo's
  // value stays unchanged.
  type.set_enabled(current >= 0);
  if (const EqBand* band = p.Band(c, current)) type.set_current(band->type);
  curve->update();
}

void CurvePanel::show_views(ui::UIEqualizer& curve) {
  const EqualizerManager& m = manager();
  const int mode = curve.viewMode();
  // Both arrays start zeroed, and delay is filled only in the group-delay view, so the phase view
  // passes zeros for delay.
  std::array<double, kCurvePointCount> phase{}, delay{};
  // The magnitude view skips the per-output phase and delay work.
  if (mode != ui::UIEqualizer::kMagnitudeView) {
    for (int ch = 0; ch < kOutputCount; ++ch) {
      // Only what is drawn is computed: the shown outputs and the focused one.
      if (!curve.channelShown(ch) && ch != curve.currentChannel()) continue;
      OutputPhaseWithTrim(m, ch, phase);
      if (mode == ui::UIEqualizer::kGroupDelayView) OutputGroupDelay(m, ch, delay);
      curve.setChannelViews(ch, phase, delay);
    }
  }
  ChannelCurve sum;
  // With fewer than two outputs, or if SumOutputCurves fails, the sum curve is cleared with empty
  // data and no label.
  if (summed_.size() < 2 || !SumOutputCurves(m, summed_, sum)) {
    curve.setSumCurve({}, {}, {}, {}, {});
    return;
  }
  // In the other two views, delay is still all zero here.
  if (mode == ui::UIEqualizer::kGroupDelayView) SumGroupDelay(m, summed_, sum, delay);
  curve.setSumCurve(sum.freq, sum.magnitude, sum.phase, delay, sum_label(summed_));
}

void CurvePanel::set_summed_outputs(std::vector<int> outputs) {
  summed_ = std::move(outputs);
  // The new sum shows at once.
  show();
}

void CurvePanel::on_view(const ui::Notification& n) {
  auto* curve = control(QStringLiteral("equalizer")).as<ui::UIEqualizer>();
  if (!curve) return;
  for (size_t mode = 0; mode < kViewButtons.size(); ++mode) {
    // A button's index in kViewButtons is its view mode; btn_view_phase sets mode 1.
    if (n.name == QLatin1String(kViewButtons[mode])) curve->setViewMode(static_cast<int>(mode));
  }
  // The switch always shows the view in use, also after a click on the view already shown.
  for (size_t mode = 0; mode < kViewButtons.size(); ++mode) {
    control(QLatin1String(kViewButtons[mode])).set_selected(curve->viewMode() == static_cast<int>(mode));
  }
  show();
}

void CurvePanel::on_time_align(const ui::MenuItemRecord&) {
  // The dialog starts from the current summed outputs and can change them while open through
  // on_sum_changed.
  dialogs::TimeAlignWindow align(&window(), manager(), link(), summed_, UserDataFolder());
  align.on_sum_changed = [this](std::vector<int> outputs) { set_summed_outputs(std::move(outputs)); };
  align.run_modal();
  // Applied delays show on the strips, the speaker map and in the sum.
  if (screen_.redraw) screen_.redraw();
}

void CurvePanel::on_curve_resize(const ui::Notification& n) {
  // A resize only repaints the control that sent it.
  if (n.sender) n.sender->update();
}

void CurvePanel::on_band_drag(const ui::Notification& n) {
  auto* curve = qobject_cast<ui::UIEqualizer*>(n.sender);
  // Events while no band is selected are ignored.
  if (!curve || curve->currentBand() < 0) return;
  const int b = curve->currentBand();
  // Only the release counts as final; move events are not.
  const bool final = n.event == QLatin1String(kEqualizerEqRelease);
  const CurveBandDrag drag{curve->currentBandFreq(), curve->currentBandQ(), curve->currentBandGain(),
                           curve->currentBandType()};
  const BandEdit edit = DragBand(manager(), link(), *throttle_, manager().Device().focusedOutput, b, drag, final);
  // A hover selects the band: the type combo follows it, nothing else changed.
  if (edit.changed.empty()) {
    show(b);
    return;
  }
  // The focused panel refreshes only when the edit was sent, while any change recomputes and
  // redraws the curve.
  if (edit.sent) focused_.refresh();
  update_equalizer(b);
}

void CurvePanel::on_corner_drag(const ui::Notification& n) {
  auto* curve = qobject_cast<ui::UIEqualizer*>(n.sender);
  if (!curve) return;
  // Both high-pass events pick the high-pass side; the two low-pass events pick the low-pass side.
  const bool hp = n.event == QLatin1String(kEqualizerHp) || n.event == QLatin1String(kEqualizerHpRelease);
  const bool final = n.event == QLatin1String(kEqualizerHpRelease) || n.event == QLatin1String(kEqualizerLpRelease);
  const int hz = hp ? curve->hpFreq() : curve->lpFreq();
  // A negative frequency from the control is ignored.
  if (hz < 0) return;
  const CornerDrag drag = DragCorner(manager(), link(), *throttle_, manager().Device().focusedOutput,
                                     hp ? CrossoverSide::kHighPass : CrossoverSide::kLowPass, hz, final);
  // The changed set goes to the focused panel; this handler draws nothing itself.
  focused_.after_crossover_edit(drag.changed);
}

}  // namespace rm::app
