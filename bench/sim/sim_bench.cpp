// What one command costs the simulator, and how long a connection read and an MCU upgrade take
// against it with the default 1 ms per report in each direction (the pace of a full-speed HID
// interrupt endpoint), measured on the real clock.
#include <benchmark/benchmark.h>

#include "link/device_link.h"
#include "link/frame.h"
#include "sim/virtual_amplifier.h"

namespace {

using rm::sim::AmpOptions;
using rm::sim::VirtualAmplifier;

void BM_RequestRoundTrip(benchmark::State& state) {
  rm::ManualClock clock;
  AmpOptions options;
  options.report_delay_ms = 0;
  VirtualAmplifier amp(clock, options);
  amp.open(rm::sim::VIRTUAL_VENDOR_ID, rm::sim::VIRTUAL_PRODUCT_ID);
  const uint8_t request[] = {0, 0, 0, 9};
  const rm::OutReport report = rm::build_report(rm::CMD_DSP, 7, rm::OP_GET, request, sizeof request);
  uint8_t reply[64];
  for (auto _ : state) {
    amp.write(report.data(), report.size());
    benchmark::DoNotOptimize(amp.read_timeout(reply, sizeof reply, 100));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RequestRoundTrip);

// The start of a connection: handshake and the per-channel reads of the initial synchronisation.
void BM_ConnectRead(benchmark::State& state) {
  rm::Clock& clock = rm::steady_clock();
  VirtualAmplifier amp(clock, AmpOptions{});
  rm::CollectingPoster poster;
  rm::DeviceLink link(amp, poster, clock);
  link.open();
  for (auto _ : state) {
    link.PC_Connect(1);
    link.Hand_Connect();
    for (uint8_t first = 0; first < 10; first += 4) link.Get_Filter(0, 0, first, static_cast<uint8_t>(first + 3));
    for (uint8_t ch = 0; ch < 10; ++ch)
      for (uint8_t band = 0; band < 21; band += 7) link.Get_EQ(0, 0, ch, band, static_cast<uint8_t>(band + 6));
    link.Get_Delay(0, 0, 0, 9);
    link.Get_Trim(0, 0, 0, 9);
    poster.take();
  }
}
BENCHMARK(BM_ConnectRead)->Unit(benchmark::kMillisecond);

// A 16 387-byte MCU image in 32-byte blocks, each followed by its acknowledgement (upgrade mode is
// entered before the timing starts; the re-enumeration gap is not measured).
void BM_McuTransfer(benchmark::State& state) {
  constexpr size_t kImage = 16387;
  rm::Clock& clock = rm::steady_clock();
  AmpOptions options;
  options.reenumeration_gap_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VirtualAmplifier amp(clock, options);
    rm::CollectingPoster poster;
    rm::DeviceLink link(amp, poster, clock);
    link.open();
    link.MCU_Enter_Upg_Mode();
    link.close(false);
    clock.sleep_ms(options.departure_delay_ms + 5);
    link.open();
    const uint8_t head[] = {1, 28, 0, 0};
    state.ResumeTiming();
    link.SendCtrlCommand(rm::CMD_MCU, 0x02, rm::OP_SET, head, sizeof head);
    link.ReadReply(rm::READ_TIMEOUT_DEFAULT);
    size_t remaining = kImage;
    uint8_t block[36] = {};
    while (remaining > 0) {
      const size_t n = (remaining == kImage && kImage % 32) ? kImage % 32 : 32;
      remaining -= n;
      block[0] = static_cast<uint8_t>(remaining >> 24);
      block[1] = static_cast<uint8_t>(remaining >> 16);
      block[2] = static_cast<uint8_t>(remaining >> 8);
      block[3] = static_cast<uint8_t>(remaining);
      for (size_t i = 0; i < 32; ++i) block[4 + i] = static_cast<uint8_t>(i < n ? remaining + i : 0);
      link.SendCtrlCommand(rm::CMD_MCU, 0x03, rm::OP_SET, block, sizeof block);
      link.ReadReply(rm::READ_TIMEOUT_DEFAULT);
    }
    link.SendCtrlCommand(rm::CMD_MCU, 0x04, rm::OP_SET, nullptr, 0);
    state.PauseTiming();
    if (!amp.with_device([](rm::sim::AmpDevice& d) { return d.last_transfer().complete; }))
      state.SkipWithError("transfer incomplete");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImage));
}
BENCHMARK(BM_McuTransfer)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
