// Renders the curve control's three views of a two-way front pair with their sum, in the three
// languages and at display scales 100 and 200, so their look can be checked by eye (not a test):
//   curve_views_snapshot <output directory>
// writes curve_<view>_<language>_<scale>.png for view mag, phase and delay.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <array>
#include <cstdio>

#include "model/equalizer_manager.h"
#include "model/output_sum.h"
#include "ui/app_setup.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/display_scale.h"
#include "ui/text_manager.h"

namespace {

// CH1 a tweeter above 2.5 kHz, CH5 the mid below it, CH9 a subwoofer; the tweeter sits nearer and
// is delayed to meet the mid.
void set_up_pair(rm::EqualizerManager& m) {
  rm::SceneProfile& p = m.LiveProfile();
  p.outputs.at(0)->crossover.hp = {2500, 2, 4, 0};
  p.outputs.at(0)->delay = 0.437f;
  p.outputs.at(0)->gain = -2.0f;
  p.outputs.at(4)->crossover.hp = {80, 1, 2, 0};
  p.outputs.at(4)->crossover.lp = {2500, 2, 4, 0};
  p.outputs.at(8)->crossover.lp = {80, 2, 4, 0};
  p.outputs.at(8)->delay = 2.0f;
  m.UpdateAllChannelCurves();
}

bool save(QWidget& w, const QString& path) {
  QImage img(w.size() * w.devicePixelRatioF(), QImage::Format_ARGB32);
  img.fill(Qt::black);
  w.render(&img);
  const bool ok = img.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  rm::ui::prepare_application();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: curve_views_snapshot <output directory>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  rm::ui::TextManager& texts = rm::ui::TextManager::instance();
  texts.add_language("en", "lan/lan_en.xml");
  texts.add_language("cn_zh", "lan/lan_cn.xml");
  texts.add_language("ru", "lan/lan_ru.xml");
  rm::EqualizerManager m;
  set_up_pair(m);
  const std::array<int, 2> summed = {0, 4};
  rm::ChannelCurve sum;
  rm::SumOutputCurves(m, summed, sum);
  std::array<double, rm::kCurvePointCount> phase{}, delay{}, sum_delay{};
  rm::SumGroupDelay(m, summed, sum, sum_delay);
  const std::array<const char*, 3> views = {"mag", "phase", "delay"};
  bool ok = true;
  for (int percent : {100, 200}) {
    rm::ui::set_dpi(rm::ui::percent_to_dpi(percent));
    for (const char* language : {"en", "cn_zh", "ru"}) {
      texts.select(language);
      for (int mode = 0; mode < 3; ++mode) {
        rm::ui::UIEqualizer eq;
        eq.resize(524 * percent / 100, 208 * percent / 100);
        eq.setCurveColorList(
            "#FF00C000 #FFFF8040 #FF0088FF #FFFFD000 #FFFF4080 #FF00AEAE #FF8600FF #FFB0B0B0 "
            "#FF40FF40 #FFFF0000");
        for (int c : {0, 4, 8}) {
          const rm::ChannelCurve& k = *m.Curve(c);
          eq.setChannelCurve(c, k.freq, k.magnitude, k.phase);
          rm::OutputPhaseWithTrim(m, c, phase);
          rm::OutputGroupDelay(m, c, delay);
          eq.setChannelViews(c, phase, delay);
          eq.setChannelShown(c, true);
        }
        eq.setCurrentChannel(4);
        eq.setViewMode(mode);
        eq.setSumCurve(sum.freq, sum.magnitude, sum.phase, sum_delay, QStringLiteral("\u03A3 CH1+CH5"));
        ok &= save(
            eq, dir.filePath(
                    QStringLiteral("curve_%1_%2_%3.png").arg(views[static_cast<size_t>(mode)], language).arg(percent)));
      }
    }
  }
  rm::ui::set_dpi(96);
  return ok ? 0 : 1;
}
