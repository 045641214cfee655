// Time from Connect to the connected state against the virtual amplifier with its 1 ms per-report
// timing, on the real clock. The connection has one fixed 1000 ms pause; the rest should be the
// round trips of the initial read, each a 1 ms write plus a 1 ms reply.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "link/device_link.h"
#include "link/messages.h"
#include "model/sync/connection_controller.h"
#include "model/sync/null_main_view.h"
#include "sim/virtual_amplifier.h"

namespace {

class QuietView final : public rm::NullMainView {
 public:
  void SetConnectButton(rm::ConnectButton state) override { button = state; }
  rm::ConnectButton button = rm::ConnectButton::Disconnected;
};

void BM_ConnectToConnected(benchmark::State& state) {
  rm::sim::AmpOptions options;  // 1 ms per report in each direction
  double round_trips = 0;
  double total_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    rm::sim::VirtualAmplifier amp(rm::steady_clock(), options);
    rm::CollectingPoster poster;
    rm::DeviceLink link(amp, poster, rm::steady_clock());
    link.configure(rm::LinkConfig{});
    rm::EqualizerManager manager;
    QuietView view;
    rm::ConnectionController controller(manager, link, view, [](const char*) { return false; });

    const auto start = std::chrono::steady_clock::now();
    controller.Connect(false);
    while (view.button != rm::ConnectButton::Connected) {
      for (const rm::PostedMessage& m : poster.take()) controller.HandleMessage(m);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    total_ms += elapsed.count() * 1000.0;
    ++runs;
    // PC_Connect is the one command without a reply.
    round_trips = static_cast<double>(amp.commands_received()) - 1.0;
    controller.Shutdown();
  }
  const double connect_ms = runs > 0 ? total_ms / runs : 0.0;
  const double per_trip_ms = 2.0 * static_cast<double>(options.report_delay_ms);
  const double expected_ms = round_trips * per_trip_ms;
  state.counters["round_trips"] = round_trips;
  state.counters["connect_ms"] = connect_ms;
  state.counters["reads_ms"] = connect_ms - static_cast<double>(rm::kConnectSettleMs);
  state.counters["expected_ms"] = expected_ms;
  state.counters["ratio"] = (connect_ms - static_cast<double>(rm::kConnectSettleMs)) / expected_ms;
}
BENCHMARK(BM_ConnectToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same number of bare requests through the device link alone: what the transport and the
// clock's sleep granularity cost per round trip, apart from the controller.
void BM_BareRoundTrips(benchmark::State& state) {
  rm::sim::AmpOptions options;
  const int trips = static_cast<int>(state.range(0));
  double total_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    rm::sim::VirtualAmplifier amp(rm::steady_clock(), options);
    rm::CollectingPoster poster;
    rm::DeviceLink link(amp, poster, rm::steady_clock());
    link.configure(rm::LinkConfig{});
    if (!link.open().opened) state.SkipWithError("no virtual amplifier");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < trips; ++i) link.Get_Source();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    total_ms += elapsed.count() * 1000.0;
    ++runs;
    poster.take();
  }
  state.counters["ms_per_trip"] = runs > 0 ? total_ms / runs / trips : 0.0;
}
BENCHMARK(BM_BareRoundTrips)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
