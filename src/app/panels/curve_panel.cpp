#include "app/panels/curve_panel.h"

#include <vector>

#include "model/equalizer_manager.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::app {
namespace {

using namespace ui::event;

}  // namespace

CurvePanel::CurvePanel(MainScreen& screen) : Panel(screen) {
  notify_routes_ = {
      {"equalizer", kEqualizerEq, nullptr, "EqualizerCallback"},
      {"equalizer", kEqualizerEqRelease, nullptr, "EqualizerCallback"},
      {"equalizer", kEqualizerHp, nullptr, "EqualizerCallback"},
      {"equalizer", kEqualizerHpRelease, nullptr, "EqualizerCallback"},
      {"equalizer", kEqualizerLp, nullptr, "EqualizerCallback"},
      {"equalizer", kEqualizerLpRelease, nullptr, "EqualizerCallback"},
      {"equalizer", kWindowSize, on(&CurvePanel::on_curve_resize), "redraw curve"},
  };
}

void CurvePanel::build() { window().watch_size(QStringLiteral("equalizer")); }

void CurvePanel::refresh() {
  manager().UpdateAllChannelCurves();
  show();
}

void CurvePanel::show() {
  auto* curve = control(QStringLiteral("equalizer")).as<ui::UIEqualizer>();
  if (!curve) return;
  const EqualizerManager& m = manager();
  const SceneProfile& p = m.LiveProfile();
  const int c = m.Device().focusedOutput;
  std::vector<ui::EqualizerBand> bands;
  const int count = p.BandCount(c);
  const bool bypass = p.outputs.at(c)->bypass != 0;
  for (int i = 0; i < count; ++i) {
    const EqBand* band = p.Band(c, i);
    bands.push_back({band->freq, bypass || !band->enable ? 0.0f : band->eqGain, band->eqFactor, band->enable, band->type});
  }
  curve->setBands(bands, count, -1);
  curve->setCurEqHpLp(p.outputs.at(c)->crossover.hp.fs, p.outputs.at(c)->crossover.lp.fs);
  for (int ch = 0; ch < kOutputCount; ++ch) {
    if (const ChannelCurve* data = m.Curve(ch)) {
      curve->setChannelCurve(ch, data->freq, data->magnitude, data->phase);
      curve->setChannelShown(ch, *p.curveShown.at(ch) != 0);
    }
  }
  curve->setCurrentChannel(c);
  curve->update();
}

void CurvePanel::on_curve_resize(const ui::Notification& n) {
  if (n.sender) n.sender->update();
}

}  // namespace rm::app
