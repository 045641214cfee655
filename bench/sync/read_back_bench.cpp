// What the read-back after a bulk change costs against the virtual amplifier with its 1 ms
// per-report timing, on the real clock: the requests that read back what a scene push (the live
// profile) and a whole push (ten slots and the live profile) sent, their count and their time. The
// commands are recorded from a real push, so the plan is the one the program runs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "link/device_link.h"
#include "model/profile/scene_profile.h"
#include "model/sync/profile_push.h"
#include "model/sync/read_back.h"
#include "sim/virtual_amplifier.h"

namespace {

enum class Push { Scene, Whole };

void BM_ReadBack(benchmark::State& state, Push push) {
  const rm::sim::AmpOptions options;  // 1 ms per report in each direction
  const std::atomic<bool> stop{false};
  double round_trips = 0;
  double total_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    rm::sim::VirtualAmplifier amp(rm::steady_clock(), options);
    rm::SentCommandRecorder recorder(amp);
    rm::CollectingPoster poster;
    rm::DeviceLink link(recorder, poster, rm::steady_clock());
    link.configure(rm::LinkConfig{});
    if (!link.open().opened) state.SkipWithError("no virtual amplifier");
    const rm::PushResult pushed = push == Push::Scene ? rm::SetReadCurProfileToMCU(link, rm::SceneProfile{}, stop)
                                                      : rm::SetReadWholeProfileToMCU(link, rm::WholeProfile{}, stop);
    if (pushed != rm::PushResult::Done) state.SkipWithError("the push was not taken");
    const std::vector<rm::ReadStep> plan = rm::ReadBackPlan(recorder.Take());
    poster.take();

    const auto start = std::chrono::steady_clock::now();
    if (rm::RunReadPlan(link, plan, stop) != rm::RunResult::Done) state.SkipWithError("the read-back was not answered");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    total_ms += elapsed.count() * 1000.0;
    ++runs;
    round_trips = static_cast<double>(plan.size());
    poster.take();
  }
  state.counters["round_trips"] = round_trips;
  state.counters["read_back_ms"] = runs > 0 ? total_ms / runs : 0.0;
}
BENCHMARK_CAPTURE(BM_ReadBack, scene_push, Push::Scene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadBack, whole_push, Push::Whole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
