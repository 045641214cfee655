// Run: curve_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/curve_cases.h"
#include "curve/group_delay.h"
#include "curve/response.h"
#include "curve/summed_response.h"
#include "model/equalizer_manager.h"

namespace rm {
namespace {

// Ten heavy channels that differ a little from each other.
std::vector<ChannelCurveParams> TenHeavyChannels() {
  // Channel c is the heavy channel with hp.fc raised by 5 * c, lp.fc lowered by 100 * c and every
  // band gain raised by 0.1 * c; channel 3, for example, gets +15, -300 and +0.3.
  std::vector<ChannelCurveParams> v;
  for (int c = 0; c < 10; ++c) {
    ChannelCurveParams p = test::HeavyChannel();
    p.hp.fc += 5.0 * c;
    p.lp.fc -= 100.0 * c;
    for (CurveBandParams& b : p.bands) b.gainDb += 0.1 * c;
    v.push_back(p);
  }
  return v;
}

// The plain way: per point and section a std::polar rotation, a complex quotient, a log10 and an arg.
void PlainComplexCurve(const ChannelCurveParams& p, const CurveGrid& grid, std::vector<double>& db,
                       std::vector<double>& phase) {
  const std::vector<Biquad> sections = ChannelSections(p);
  // The grid frequency at index size-2 serves as half the rate, so below w = pi * f / halfRate and
  // that grid point lands exactly on w = pi.
  const double halfRate = grid.Frequencies()[grid.size() - 2];
  for (size_t k = 0; k < grid.size(); ++k) {
    const double w = 2.0 * std::numbers::pi * grid.Frequencies()[k] / (2.0 * halfRate);
    // z is e^(-jw), so it stands for z^-1, and the quotient below evaluates (b0 + b1 z + b2 z^2) /
    // (1 + a1 z + a2 z^2) in nested form.
    const std::complex<double> z = std::polar(1.0, -w);
    double sumDb = 0.0, sumPhase = 0.0;
    for (const Biquad& f : sections) {
      const std::complex<double> h = (f.b[0] + z * (f.b[1] + z * f.b[2])) / (1.0 + z * (f.a[1] + z * f.a[2]));
      const double pw = std::norm(h);
      // Below kFloorPower the log10 and arg are skipped; the section then adds kFloorDb to the
      // magnitude and nothing to the phase.
      if (pw > kFloorPower) {
        sumDb += 10.0 * std::log10(pw);
        sumPhase += std::arg(h);
      } else {
        sumDb += kFloorDb;
      }
    }
    // Adding the sections' dB and phases gives the cascade's product response; only the summed
    // phase is mapped through PhaseToDisplay, once per point.
    db[k] = sumDb;
    phase[k] = PhaseToDisplay(sumPhase);
  }
}

void BM_OneChannel_Engine(benchmark::State& state) {
  const CurveGrid grid;
  ChannelCurveEngine engine(grid);
  const ChannelCurveParams p = test::HeavyChannel();
  std::vector<double> db(grid.size()), phase(grid.size());
  for (auto _ : state) {
    engine.Invalidate();  // every section evaluated again
    engine.Compute(p, db, phase);
    // DoNotOptimize on the output keeps the compiler from dropping the computation as unused.
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_OneChannel_Engine)->Unit(benchmark::kMicrosecond);

void BM_OneChannel_PerCallRoutines(benchmark::State& state) {
  const CurveGrid grid;
  const ChannelCurveParams p = test::HeavyChannel();
  std::vector<double> db(grid.size()), phase(grid.size());
  for (auto _ : state) {
    // This routine takes the sample rate and frequency list directly and keeps no state between
    // calls, so each iteration does the whole evaluation.
    ComputeChannelCurveReference(p, kCurveSampleRate, grid.Frequencies(), db, phase);
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_OneChannel_PerCallRoutines)->Unit(benchmark::kMicrosecond);

void BM_OneChannel_PlainComplex(benchmark::State& state) {
  const CurveGrid grid;
  const ChannelCurveParams p = test::HeavyChannel();
  std::vector<double> db(grid.size()), phase(grid.size());
  for (auto _ : state) {
    PlainComplexCurve(p, grid, db, phase);
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_OneChannel_PlainComplex)->Unit(benchmark::kMicrosecond);

void BM_TenChannels_Engine(benchmark::State& state) {
  const CurveGrid grid;
  // The ten engines are copies of one engine built on the grid, one per channel, so each can hold
  // its own channel's state.
  std::vector<ChannelCurveEngine> engines(10, ChannelCurveEngine(grid));
  const std::vector<ChannelCurveParams> channels = TenHeavyChannels();
  // All ten channels write into the same db and phase vectors; after an iteration only the last
  // channel's curve remains.
  std::vector<double> db(grid.size()), phase(grid.size());
  for (auto _ : state) {
    for (size_t c = 0; c < channels.size(); ++c) {
      engines[c].Invalidate();
      engines[c].Compute(channels[c], db, phase);
    }
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_TenChannels_Engine)->Unit(benchmark::kMicrosecond);

void BM_TenChannels_PlainComplex(benchmark::State& state) {
  const CurveGrid grid;
  const std::vector<ChannelCurveParams> channels = TenHeavyChannels();
  std::vector<double> db(grid.size()), phase(grid.size());
  for (auto _ : state) {
    for (const ChannelCurveParams& p : channels) PlainComplexCurve(p, grid, db, phase);
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_TenChannels_PlainComplex)->Unit(benchmark::kMicrosecond);

// A drag: the same band changes on every update, everything else comes from the cache.
void BM_DragOneBand_Engine(benchmark::State& state) {
  const CurveGrid grid;
  ChannelCurveEngine engine(grid);
  ChannelCurveParams p = test::HeavyChannel();
  std::vector<double> db(grid.size()), phase(grid.size());
  // The first Compute runs before timing, so the timed loop starts from an engine that already
  // holds this channel.
  engine.Compute(p, db, phase);
  int step = 0;
  for (auto _ : state) {
    // The gain steps by 0.01 from -6.0 to 3.99 and wraps back to -6.0, so it differs from the
    // previous value on every iteration.
    p.bands[9].gainDb = -6.0 + 0.01 * (step++ % 1000);
    engine.Compute(p, db, phase);
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_DragOneBand_Engine)->Unit(benchmark::kMicrosecond);

void BM_DragHighPass_Engine(benchmark::State& state) {
  const CurveGrid grid;
  ChannelCurveEngine engine(grid);
  ChannelCurveParams p = test::HeavyChannel();
  std::vector<double> db(grid.size()), phase(grid.size());
  engine.Compute(p, db, phase);
  int step = 0;
  for (auto _ : state) {
    // hp.fc cycles through 60 to 159 and changes on every iteration, wrap included.
    p.hp.fc = 60.0 + (step++ % 100);
    engine.Compute(p, db, phase);
    benchmark::DoNotOptimize(db.data());
  }
}
BENCHMARK(BM_DragHighPass_Engine)->Unit(benchmark::kMicrosecond);

// The same drag through the manager, as the window calls it (model -> curve input -> engine).
void BM_DragOneBand_Manager(benchmark::State& state) {
  EqualizerManager manager;
  SceneProfile& live = manager.LiveProfile();
  live.outputs.at(0)->crossover.hp = FilterConfig{80, 1, 8, 0};
  live.outputs.at(0)->crossover.lp = FilterConfig{12000, 2, 8, 0};
  // Band j gets magnitude 1.5 + 0.5 j with alternating sign: j = 0 gives +1.5, j = 1 gives -2.0, j
  // = 2 gives +2.5.
  for (int j = 0; j < live.BandCount(0); ++j) live.Band(0, j)->eqGain = (j % 2 ? -1.0f : 1.0f) * (1.5f + 0.5f * j);
  // The initial update happens before timing, so only the per-drag updates are measured.
  manager.UpdateChannelCurve(0, false);
  int step = 0;
  for (auto _ : state) {
    live.Band(0, 9)->eqGain = -6.0f + 0.01f * static_cast<float>(step++ % 1000);
    manager.UpdateChannelCurve(0, false);
    benchmark::DoNotOptimize(manager.Curve(0));
  }
}
BENCHMARK(BM_DragOneBand_Manager)->Unit(benchmark::kMicrosecond);

// The summed response of four outputs (a two-way front pair) with their gains, polarities and
// delays over the 512-point grid, from the curves the manager already holds. Target: 0.2 ms.
void BM_SumOfFourOutputs(benchmark::State& state) {
  const CurveGrid grid;
  const std::vector<ChannelCurveParams> channels = TenHeavyChannels();
  // phase is copied from db, which gives it the same four grid-sized vectors.
  std::vector<std::vector<double>> db(4, std::vector<double>(grid.size())), phase = db;
  for (size_t c = 0; c < 4; ++c) {
    // Only the first four of the ten channels are used, each computed once with its own fresh
    // engine before timing.
    ChannelCurveEngine engine(grid);
    engine.Compute(channels[c], db[c], phase[c]);
  }
  const OutputTrim trims[] = {{0.0, false, 0.437}, {-3.0, true, 0.0}, {-1.0, false, 1.165}, {-6.0, true, 2.5}};
  std::vector<SumInput> inputs;
  // The inputs are assembled once outside the loop, so the timed part is the summation alone.
  for (size_t c = 0; c < 4; ++c) inputs.push_back({db[c], phase[c], trims[c]});
  std::vector<double> sumDb(grid.size()), sumPhase(grid.size());
  for (auto _ : state) {
    SumResponses(grid.Frequencies(), inputs, sumDb, sumPhase);
    benchmark::DoNotOptimize(sumDb.data());
  }
}
BENCHMARK(BM_SumOfFourOutputs)->Unit(benchmark::kMicrosecond);

// The group-delay view of one heavy output, exact from its sections.
void BM_OneChannel_GroupDelay(benchmark::State& state) {
  const CurveGrid grid;
  const ChannelCurveParams p = test::HeavyChannel();
  std::vector<double> delay(grid.size());
  for (auto _ : state) {
    // Each call computes the delay at every grid point from the channel parameters and grid alone,
    // with no engine or cache in between.
    ChannelGroupDelayMs(p, grid, 1.0, delay);
    benchmark::DoNotOptimize(delay.data());
  }
}
BENCHMARK(BM_OneChannel_GroupDelay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rm

// BENCHMARK_MAIN supplies main, which parses the benchmark flags such as --benchmark_repetitions
// and runs every registered benchmark.
BENCHMARK_MAIN();
