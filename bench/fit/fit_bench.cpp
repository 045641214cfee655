// Time of one equaliser fit with 11 and 21 bands, default options, on measurements with 8
// deviations and 0.5 dB noise; a different seed each iteration so no lucky case dominates.
// Targets: 21 bands within 200 ms, 11 within 100 ms on one core. Run with repetitions to get the
// median and the 90th percentile:
//   build/bench/fit/fit_bench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fit/eq_fit.h"
#include "support/synthetic_measurement.h"

namespace {

void BM_FitBands(benchmark::State& state) {
  std::vector<rm::rew::Measurement> inputs;
  for (unsigned seed = 1; seed <= 16; ++seed) inputs.push_back(rm::test::MakeSyntheticMeasurement(seed, 8).measurement);
  size_t i = 0;
  for (auto _ : state) {
    rm::fit::FitProblem p;
    p.measurement = inputs[i++ % inputs.size()];
    p.freeBands = static_cast<int>(state.range(0));
    rm::fit::FitResult r = rm::fit::FitBands(p);
    benchmark::DoNotOptimize(r);
  }
}

double Percentile90(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[std::min(s.size() - 1, static_cast<size_t>(std::ceil(0.9 * static_cast<double>(s.size()))) - 1)];
}

}  // namespace

BENCHMARK(BM_FitBands)
    ->Arg(11)
    ->Arg(21)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p90", Percentile90)
    ->Iterations(16);

BENCHMARK_MAIN();
