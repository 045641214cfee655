// Framing throughput (push-and-drain of received reports) and the cost of building one frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/clock.h"
#include "link/frame.h"
#include "link/link_core.h"
#include "support/fake_transport.h"

namespace {

using Report = std::array<uint8_t, rm::REPORT_IN_SIZE>;

// Reports as the device sends them: each holds as many copies of one frame as fit, zero padded.
std::vector<Report> reports_of(const std::vector<uint8_t>& frame, size_t count) {
  Report r{};
  for (size_t at = 0; at + frame.size() <= r.size(); at += frame.size())
    std::copy(frame.begin(), frame.end(), r.begin() + at);
  return std::vector<Report>(count, r);
}

std::vector<uint8_t> frame_with_payload(size_t n) {
  std::vector<uint8_t> payload(n);
  for (size_t i = 0; i < n; ++i) payload[i] = static_cast<uint8_t>(i * 7);
  const rm::OutReport out = rm::build_report(rm::CMD_DSP, 0x06, rm::OP_UPDATE, payload.data(), n);
  return std::vector<uint8_t>(out.begin() + 1, out.begin() + 1 + 7 + n);  // without report id
}

// Bytes through the ring buffer and the framing machine, one report at a time as the read path
// does: push 64 bytes, then drain. Arg: payload bytes per frame (1: eight frames per report;
// 57: one full frame per report).
void BM_PushAndDrain(benchmark::State& state) {
  const auto reports = reports_of(frame_with_payload(static_cast<size_t>(state.range(0))), 256);
  rm::FrameReceiver receiver;
  int64_t frames = 0;
  const rm::FrameReceiver::Handler handler = [&](uint8_t, uint8_t, const uint8_t* body) {
    benchmark::DoNotOptimize(body);
    ++frames;
  };
  const auto keep_going = [] { return true; };
  for (auto _ : state) {
    for (const Report& r : reports) {
      for (uint8_t b : r) receiver.push(b);
      receiver.drain(handler, keep_going);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reports.size() * rm::REPORT_IN_SIZE));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PushAndDrain)->Arg(1)->Arg(10)->Arg(57);

// The whole read path of the link on one thread: transport read, dump check, lock, push and drain,
// dispatch to a decoder.
void BM_ReadHIDData(benchmark::State& state) {
  rm::ManualClock clock;
  rm::test::FakeTransport transport(clock);
  rm::CollectingPoster poster;
  rm::LinkCore link(transport, poster, clock);
  int64_t decoded = 0;
  link.set_decoder(rm::CMD_DSP, [&](const uint8_t*, size_t) { ++decoded; });
  link.open();
  const Report report = reports_of(frame_with_payload(1), 1).front();
  uint8_t buffer[rm::REPORT_OUT_SIZE];
  for (auto _ : state) {
    transport.push_report(report);
    benchmark::DoNotOptimize(link.ReadHIDData(buffer, 0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rm::REPORT_IN_SIZE));
  benchmark::DoNotOptimize(decoded);
}
BENCHMARK(BM_ReadHIDData);

// Building one 65-byte output report. Arg: payload bytes.
void BM_BuildReport(benchmark::State& state) {
  std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(payload.data());
    rm::OutReport report = rm::build_report(rm::CMD_DSP, 0x06, rm::OP_SET, payload.data(), payload.size());
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_BuildReport)->Arg(0)->Arg(10)->Arg(57);

}  // namespace
