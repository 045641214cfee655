#include "app/panels/curve_panel.h"

#include <vector>

#include "app/panels/focused_output_panel.h"
#include "model/edit/eq_ops.h"
#include "model/edit/eq_page.h"
#include "model/equalizer_manager.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::app {
namespace {

using namespace ui::event;

}  // namespace

CurvePanel::CurvePanel(MainScreen& screen, FocusedOutputPanel& focused, const Clock& clock)
    : Panel(screen), focused_(focused), throttle_(std::make_unique<CurveSendThrottle>(clock)) {
  using P = CurvePanel;
  notify_routes_ = {
      {"equalizer", kEqualizerEq, on(&P::on_band_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerEqRelease, on(&P::on_band_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerHp, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerHpRelease, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerLp, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kEqualizerLpRelease, on(&P::on_corner_drag), "EqualizerCallback"},
      {"equalizer", kWindowSize, on(&P::on_curve_resize), "redraw curve"},
  };
}

CurvePanel::~CurvePanel() = default;

void CurvePanel::build() { window().watch_size(QStringLiteral("equalizer")); }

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
    if (const ChannelCurve* data = m.Curve(ch)) {
      curve->setChannelCurve(ch, data->freq, data->magnitude, data->phase);
      curve->setChannelShown(ch, *p.curveShown.at(ch) != 0);
    }
  }
  curve->setCurrentChannel(c);
  // The band type applies to the band selected on the curve.
  ui::Control type = control(QStringLiteral("comb_eq_type"));
  const int current = curve->currentBand();
  type.set_enabled(current >= 0);
  if (const EqBand* band = p.Band(c, current)) type.set_current(band->type);
  curve->update();
}

void CurvePanel::on_curve_resize(const ui::Notification& n) {
  if (n.sender) n.sender->update();
}

void CurvePanel::on_band_drag(const ui::Notification& n) {
  auto* curve = qobject_cast<ui::UIEqualizer*>(n.sender);
  if (!curve || curve->currentBand() < 0) return;
  const int b = curve->currentBand();
  const bool final = n.event == QLatin1String(kEqualizerEqRelease);
  const CurveBandDrag drag{curve->currentBandFreq(), curve->currentBandQ(), curve->currentBandGain(),
                           curve->currentBandType()};
  const BandEdit edit = DragBand(manager(), link(), *throttle_, manager().Device().focusedOutput, b, drag, final);
  // A hover selects the band: the type combo follows it, nothing else changed.
  if (edit.changed.empty()) {
    show(b);
    return;
  }
  if (edit.sent) focused_.refresh();
  update_equalizer(b);
}

void CurvePanel::on_corner_drag(const ui::Notification& n) {
  auto* curve = qobject_cast<ui::UIEqualizer*>(n.sender);
  if (!curve) return;
  const bool hp = n.event == QLatin1String(kEqualizerHp) || n.event == QLatin1String(kEqualizerHpRelease);
  const bool final = n.event == QLatin1String(kEqualizerHpRelease) || n.event == QLatin1String(kEqualizerLpRelease);
  const int hz = hp ? curve->hpFreq() : curve->lpFreq();
  if (hz < 0) return;
  const CornerDrag drag = DragCorner(manager(), link(), *throttle_, manager().Device().focusedOutput,
                                     hp ? CrossoverSide::kHighPass : CrossoverSide::kLowPass, hz, final);
  focused_.after_crossover_edit(drag.changed);
}

}  // namespace rm::app
