// The A/B swap against the virtual amplifier with its 1 ms per-report timing, on the real clock:
// from the swap until the amplifier has acknowledged every command it sent. Each differing command
// is one round trip (a 1 ms write and a 1 ms acknowledgement), so the swap should take no longer
// than 1.05 x (commands x round-trip time); "ratio" is the figure against the nominal 2 ms round
// trip, and ms_per_command compares with BM_BareRoundTrips' measured one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

#include "link/device_link.h"
#include "model/history/ab_slots.h"
#include "model/profile/scene_profile.h"
#include "sim/virtual_amplifier.h"

namespace {

// Tune B against a default tune A.
void OneOutputEq(rm::SceneProfile& p) {
  for (int b = 0; b < p.BandCount(2); ++b) p.Band(2, b)->eqGain = -3.0f;
}

void AllOutputsEqAndCrossovers(rm::SceneProfile& p) {
  for (int c = 0; c < rm::kOutputCount; ++c) {
    for (int b = 0; b < p.BandCount(c); ++b) p.Band(c, b)->eqGain = 2.5f;
    p.outputs.at(c)->crossover.hp.fs = 80;
    p.outputs.at(c)->crossover.lp.fs = 12000;
  }
}

void BM_AbSwap(benchmark::State& state, const std::function<void(rm::SceneProfile&)>& tune_b) {
  const rm::sim::AmpOptions options;  // 1 ms per report in each direction
  double commands = 0;
  double total_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    rm::sim::VirtualAmplifier amp(rm::steady_clock(), options);
    rm::CollectingPoster poster;
    rm::DeviceLink link(amp, poster, rm::steady_clock());
    link.configure(rm::LinkConfig{});
    if (!link.open().opened) state.SkipWithError("no virtual amplifier");
    link.EnableCmdCtrl();
    rm::SceneProfile live;
    rm::AbSlots ab;
    ab.Store(rm::AbSlot::kB, [&] {
      rm::SceneProfile b = live;
      tune_b(b);
      return b;
    }());
    ab.Store(rm::AbSlot::kA, live);

    const auto start = std::chrono::steady_clock::now();
    const rm::AbSlots::Swap swap = ab.SwapTo(link, live);
    // The queue takes the commands at once; the swap is over when the last one is acknowledged.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    while (!link.idle()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    total_ms += elapsed.count() * 1000.0;
    ++runs;
    commands = swap.commands;
    if (amp.commands_received() != static_cast<size_t>(swap.commands)) state.SkipWithError("not every command arrived");
    poster.take();
  }
  const double swap_ms = runs > 0 ? total_ms / runs : 0.0;
  const double expected_ms = commands * 2.0 * static_cast<double>(options.report_delay_ms);
  state.counters["commands"] = commands;
  // Comparable with BM_BareRoundTrips' ms_per_trip: the transport's own cost per round trip.
  state.counters["ms_per_command"] = commands > 0 ? swap_ms / commands : 0.0;
  state.counters["swap_ms"] = swap_ms;
  state.counters["expected_ms"] = expected_ms;
  state.counters["ratio"] = expected_ms > 0 ? swap_ms / expected_ms : 0.0;
}
BENCHMARK_CAPTURE(BM_AbSwap, one_output_eq, OneOutputEq)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_AbSwap, ten_outputs_eq_and_crossovers, AllOutputsEqAndCrossovers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
