// Renders the custom controls with sample data into PNG files so their look can be checked by eye:
//   ui_controls_snapshot <output directory>
// writes curve.png (EQ curve control, PEQ mode, phase shown), curve_geq.png (GEQ mode, all-bypass
// state), curve_ac.png, circle_progress.png and sbutton.png.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/frequency_grid.h"
#include "ui/controls/circle_progress.h"
#include "ui/controls/s_button.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/controls/ui_equalizer_ac.h"

namespace {

// Grid frequencies with the level in dB and the phase at each one, sized to the shared point
// count.
struct Response {
  std::vector<double> freq = std::vector<double>(rm::kCurvePointCount);
  std::vector<double> db = std::vector<double>(rm::kCurvePointCount);
  std::vector<double> phase = std::vector<double>(rm::kCurvePointCount);
};

Response response_of(const rm::ChannelCurveParams& params) {
  Response r;
  // The grid is filled first because the reference computation evaluates the curve at the
  // frequencies in r.freq.
  rm::ComputeFrequencyGrid(rm::kCurveSampleRate, r.freq);
  rm::ComputeChannelCurveReference(params, rm::kCurveSampleRate, r.freq, r.db, r.phase);
  return r;
}

// Builds count bands at 0 dB and Q 2.5, spread logarithmically from 25 Hz to 16 kHz, then sets the
// listed gains by band index; for 21 bands, band 10 lands at about 25*sqrt(640) ≈ 632 Hz.
std::vector<rm::ui::EqualizerBand> sample_bands(int count, const std::vector<std::pair<int, float>>& gains) {
  std::vector<rm::ui::EqualizerBand> bands;
  for (int i = 0; i < count; ++i) {
    const int f = static_cast<int>(std::lround(25.0 * std::pow(16000.0 / 25.0, i / double(count - 1))));
    bands.push_back({f, 0.0f, 2.5f, 1, 0});
  }
  for (const auto& [index, gain] : gains) bands[static_cast<std::size_t>(index)].gain = gain;
  return bands;
}

rm::ChannelCurveParams params_of(const std::vector<rm::ui::EqualizerBand>& bands, rm::CrossoverFilterParams hp,
                                 rm::CrossoverFilterParams lp) {
  rm::ChannelCurveParams p;
  p.hp = hp;
  p.lp = lp;
  // Widens the integer frequency and the float gain and Q to double for the curve library and
  // keeps the band type.
  for (const auto& b : bands) p.bands.push_back({double(b.freq), double(b.gain), double(b.q), b.type});
  return p;
}

// The image is filled black first, so areas the widget leaves transparent come out black; the
// printed line reports whether the PNG was written.
bool save(QWidget& w, const QString& path) {
  QImage img(w.size(), QImage::Format_ARGB32);
  img.fill(Qt::black);
  w.render(&img);
  const bool ok = img.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is used by default so the program runs without a display; a value
  // already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_controls_snapshot <output directory>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  // ok collects every save result, and main returns 1 if any file failed.
  bool ok = true;

  const auto bands = sample_bands(21, {{2, 4.5f}, {6, -3.0f}, {10, 2.0f}, {14, -5.5f}, {18, 3.5f}});
  // The current channel has 21 bands with boosts and cuts, a high-pass at 80 Hz and a low-pass at
  // 12 kHz.
  const Response current = response_of(params_of(bands, {80, 4, 2, false}, {12000, 2, 1, false}));
  const auto other_bands = sample_bands(11, {{3, -6.0f}, {7, 3.0f}});
  const Response other = response_of(params_of(other_bands, {200, 2, 1, false}, {5000, 4, 2, false}));
  // The third channel has flat bands with a low-pass at 90 Hz, giving a subwoofer-like curve.
  const Response sub = response_of(params_of(sample_bands(11, {}), {20, 0, 3, true}, {90, 4, 2, false}));

  rm::ui::UIEqualizer eq;
  eq.resize(840, 260);
  eq.setCurveColorList("#FF00C000 #FFE0A030 #FF3CA0F0");
  eq.setChannelCurve(0, current.freq, current.db, current.phase);
  eq.setChannelCurve(1, other.freq, other.db, other.phase);
  eq.setChannelCurve(2, sub.freq, sub.db, sub.phase);
  eq.setChannelShown(1, true);
  eq.setChannelShown(2, true);
  eq.setCurrentChannel(0);
  eq.setBands(bands, static_cast<int>(bands.size()), 14);
  eq.setCurEqHpLp(80, 12000);
  eq.setDragAllDirection(true);
  eq.setPhaseShown(true);
  // First snapshot: three channels overlaid, channel 0 current, drag in all directions and phase
  // drawn.
  ok &= save(eq, dir.filePath("curve.png"));

  // The same widget is reused: channel 0's curve and bands are replaced by a flat 21-band set,
  // while channels 1 and 2 stay shown.
  const auto flat = sample_bands(21, {});
  const Response flat_response = response_of(params_of(flat, {20, 0, 3, true}, {20000, 0, 3, true}));
  eq.setChannelCurve(0, flat_response.freq, flat_response.db, flat_response.phase);
  eq.setBands(flat, 21, 3);
  eq.setDragAllDirection(false);
  eq.setPhaseShown(false);
  eq.setCurEqHpLp(20, 20000);
  ok &= save(eq, dir.filePath("curve_geq.png"));

  rm::ui::UIEqualizerAc ac;
  ac.resize(700, 240);
  ac.setCurveColorList("#FF00C000 #FFE0A030 #FF3CA0F0");
  for (int ch = 0; ch < 3; ++ch) {
    // Each of the three channels gets its own correction curve, since the cut band and the gains
    // shift with the channel index.
    const auto corr = sample_bands(11, {{2 + ch, -4.0f + ch}, {6, 2.5f - ch}, {9, -2.0f}});
    const Response r = response_of(params_of(corr, {20, 0, 3, true}, {20000, 0, 3, true}));
    ac.setEqCurve(ch, r.freq, r.db);
    std::vector<rm::ui::SpectrumPoint> spectrum;
    for (int i = 0; i <= 120; ++i) {
      const double f = 20.0 * std::pow(1000.0, i / 120.0);
      // A sine ripple around -2 dB, offset for each channel, with 6 dB less below 60 Hz and 8 dB
      // less above 12 kHz; the bool comparisons count as 0 or 1.
      spectrum.push_back({f, 3.0 * std::sin(i / 9.0 + ch) - 2.0 - 6.0 * (f < 60) - 8.0 * (f > 12000)});
    }
    ac.setSpectrum(ch, spectrum);
    ac.setEqVisible(ch, true);
    ac.setSpectrumVisible(ch, true);
  }
  ok &= save(ac, dir.filePath("curve_ac.png"));

  rm::ui::CircleProgress progress;
  progress.resize(120, 120);
  progress.setValue(68);
  ok &= save(progress, dir.filePath("circle_progress.png"));

  rm::ui::CSButtonUI button;
  button.setText("Start");
  button.resize(120, 32);
  // State 1 draws the button in its checked look, since checked means a state other than 0.
  button.setState(1);
  ok &= save(button, dir.filePath("sbutton.png"));
  return ok ? 0 : 1;
}
