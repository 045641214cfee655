// Run: QT_QPA_PLATFORM=offscreen curve_paint_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The EQ curve control painted into an image at its real size (580 x 208 at scale 100, twice that
// at 200) with all ten outputs' curves shown, as the main screen has it:
// - DragFrame: one band of the focused output moves; its curve is recomputed by the model (the
//   engine's cached path) and handed over with the band list, and the control is painted;
// - DragFrameWithSum: the same drag with the summed response of outputs 1-4 (the focused one among
//   them) recomputed from the model's curves and drawn over the others;
// - AllOutputsChanged: a band of every output changes (a synchronize group, a load); all ten curves
//   are recomputed and handed over and the control is painted.
// Each frame is timed on its own, by the thread's CPU clock (the machine may be shared, and painting
// runs on this thread alone) and by the wall clock; the counters give the median and the 90th
// percentile of each in ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "model/edit/eq_page.h"
#include "model/equalizer_manager.h"
#include "model/output_sum.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/display_scale.h"

namespace rm {
namespace {

struct Scene {
  explicit Scene(int percent) {
    ui::set_dpi(ui::percent_to_dpi(percent));
    eq.resize(580 * percent / 100, 208 * percent / 100);
    eq.setCurveColorList(
        "#FF00C000 #FFFF8040 #FF0088FF #FFFFD000 #FFFF4080 #FF00AEAE #FF8600FF #FFB0B0B0 #FF40FF40 #FFFF0000");
    SceneProfile& p = manager.LiveProfile();
    for (int c = 0; c < kOutputCount; ++c) {
      // Bands spread over the range with some gain each, and both crossover filters on.
      for (int b = 0; b < p.BandCount(c); ++b) p.Band(c, b)->eqGain = static_cast<float>(((b + c) % 7) - 3) * 1.5f;
      ChannelSettings& ch = *p.outputs.at(c);
      ch.crossover.hp = {40 + 10 * c, 1, 4, 0};
      ch.crossover.lp = {12000 - 500 * c, 1, 4, 0};
      eq.setChannelShown(c, true);
    }
    manager.UpdateAllChannelCurves();
    for (int c = 0; c < kOutputCount; ++c) Hand(c);
    eq.setCurrentChannel(kFocused);
    HandBands();
    image = QImage(eq.size(), QImage::Format_ARGB32_Premultiplied);
    Paint();
  }
  ~Scene() { ui::set_dpi(96); }

  void Hand(int c) {
    const ChannelCurve& k = *manager.Curve(c);
    eq.setChannelCurve(c, k.freq, k.magnitude, k.phase);
  }
  void HandBands() {
    std::vector<ui::EqualizerBand> bands;
    for (const CurveBand& b : CurveBands(manager.LiveProfile(), kFocused)) {
      bands.push_back({b.freq, b.gain, b.q, b.enable, b.type});
    }
    eq.setBands(bands, static_cast<int>(bands.size()), 5);
  }
  void Paint() { eq.render(&image); }

  static constexpr int kFocused = 2;
  EqualizerManager manager;
  ui::UIEqualizer eq;
  QImage image;
};

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times of single frames.
struct FrameTimes {
  std::vector<double> cpu, wall;
  double cpu0 = 0, wall0 = 0;
  void Start() {
    cpu0 = ThreadCpuMs();
    wall0 = WallMs();
  }
  void Stop() {
    cpu.push_back(ThreadCpuMs() - cpu0);
    wall.push_back(WallMs() - wall0);
  }
};

void Percentiles(benchmark::State& state, std::vector<double>& ms, const char* median, const char* p90) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters[median] = ms[ms.size() / 2];
  state.counters[p90] = ms[ms.size() * 9 / 10];
}

void Report(benchmark::State& state, FrameTimes& t) {
  Percentiles(state, t.cpu, "cpu_median_ms", "cpu_p90_ms");
  Percentiles(state, t.wall, "wall_median_ms", "wall_p90_ms");
}

void BM_DragFrame(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  FrameTimes t;
  int step = 0;
  for (auto _ : state) {
    t.Start();
    EqBand& band = *s.manager.LiveProfile().Band(Scene::kFocused, 5);
    band.eqGain = static_cast<float>(step++ % 40 - 20) * 0.5f;
    s.manager.UpdateChannelCurve(Scene::kFocused, false);
    s.Hand(Scene::kFocused);
    s.HandBands();
    s.Paint();
    t.Stop();
  }
  Report(state, t);
}

void BM_DragFrameWithSum(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  const int summed[] = {0, 1, 2, 3};
  for (int c : summed) s.manager.LiveProfile().outputs.at(c)->delay = 0.3f * static_cast<float>(c);
  ChannelCurve sum;
  const auto handSum = [&] {
    SumOutputCurves(s.manager, summed, sum);
    s.eq.setSumCurve(sum.freq, sum.magnitude, sum.phase, {}, QStringLiteral("\u03A3 CH1+CH2+CH3+CH4"));
  };
  handSum();
  s.Paint();
  FrameTimes t;
  int step = 0;
  for (auto _ : state) {
    t.Start();
    EqBand& band = *s.manager.LiveProfile().Band(Scene::kFocused, 5);
    band.eqGain = static_cast<float>(step++ % 40 - 20) * 0.5f;
    s.manager.UpdateChannelCurve(Scene::kFocused, false);
    s.Hand(Scene::kFocused);
    s.HandBands();
    handSum();
    s.Paint();
    t.Stop();
  }
  Report(state, t);
}

void BM_AllOutputsChanged(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  FrameTimes t;
  int step = 0;
  for (auto _ : state) {
    t.Start();
    const float gain = static_cast<float>(step++ % 40 - 20) * 0.5f;
    for (int c = 0; c < kOutputCount; ++c) s.manager.LiveProfile().Band(c, 3)->eqGain = gain;
    s.manager.UpdateAllChannelCurves();
    for (int c = 0; c < kOutputCount; ++c) s.Hand(c);
    s.HandBands();
    s.Paint();
    t.Stop();
  }
  Report(state, t);
}

BENCHMARK(BM_DragFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DragFrameWithSum)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AllOutputsChanged)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace rm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
