// The lock-step firmware transfer on the virtual amplifier with 1 ms per report in each direction,
// timed on the real clock from the first data block to the result 101. Every block is one report
// out and one in, so the floor is round trips x 2 ms; the counters give the floor and the ratio.
// The program's fixed pauses (the 8 s wait for the re-enumeration and the reopen pauses) are
// jumped over by the clock: they are not part of what is measured.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "link/device_link.h"
#include "sim/virtual_amplifier.h"
#include "upgrade/firmware_image.h"
#include "upgrade/firmware_upgrade.h"
#include "upgrade/private_temp_dir.h"
#include "upgrade/upgrade_packets.h"

namespace {

using namespace rm::upgrade;

// Real time, except that a sleep of a fixed pause's length moves the clock on at once.
class PauseSkippingClock final : public rm::Clock {
 public:
  int64_t now_ms() const override { return rm::steady_clock().now_ms() + skipped_.load(); }
  void sleep_ms(int64_t ms) override {
    if (ms >= kSkippedPauseMs) skipped_ += ms;
    else rm::steady_clock().sleep_ms(ms);
  }

 private:
  static constexpr int64_t kSkippedPauseMs = 400;
  std::atomic<int64_t> skipped_{0};
};

std::vector<uint8_t> payload(size_t size) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 31 + 7);
  return out;
}

// Acknowledged round trips: one per block or chunk, plus the reboot after a flash transfer.
double round_trips(bool flash, size_t size) {
  if (flash) return static_cast<double>((size + FLASH_CHUNK_BYTES - 1) / FLASH_CHUNK_BYTES + 1);
  return static_cast<double>((size + MCU_BLOCK_BYTES - 1) / MCU_BLOCK_BYTES);
}

void run_transfer(benchmark::State& state, bool flash, size_t size) {
  auto dir = PrivateTempDir::create();
  if (!dir) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto image = build_single_image(flash ? FW_ID_DSP : FW_ID_MCU, PC_MODEL_ID, {1, 29, 0, 0}, payload(size));
  std::filesystem::path path;
  dir->write_file(flash ? "FLASH_UPG.bin" : "MCU_UPG.bin", image, path);
  double measured_ms = 0;
  for (auto _ : state) {
    PauseSkippingClock clock;
    rm::sim::VirtualAmplifier amp(clock, rm::sim::AmpOptions{});
    rm::CollectingPoster poster;
    rm::DeviceLink link(amp, poster, clock);
    FirmwareUpgrade upgrade(link);
    link.open();
    link.Hand_Connect();
    link.DisableCmdCtrl();
    if (upgrade.UpgradeStart(path, false) != UPG_FILE_VALID) {
      state.SkipWithError("start failed");
      break;
    }
    const auto begin = std::chrono::steady_clock::now();
    uint8_t result = 0;
    while ((result = upgrade.UpgradeStep()) <= 100) {}
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - begin).count();
    measured_ms += seconds * 1000.0;
    state.SetIterationTime(seconds);
    if (result != UPG_RESULT_FINISHED) state.SkipWithError("transfer failed");
  }
  const double floor_ms = round_trips(flash, size) * 2.0;
  state.counters["floor_ms"] = floor_ms;
  state.counters["round_trips"] = round_trips(flash, size);
  if (state.iterations() > 0)
    state.counters["ratio"] = measured_ms / static_cast<double>(state.iterations()) / floor_ms;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_McuTransfer90K(benchmark::State& state) { run_transfer(state, false, 90 * 1024); }
BENCHMARK(BM_McuTransfer90K)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_DspTransfer512K(benchmark::State& state) { run_transfer(state, true, 512 * 1024); }
BENCHMARK(BM_DspTransfer512K)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
