// The transport side: fault switches on the wire, plug events, descriptor strings, per-report
// delay through the clock, the trace file and the thread contract of close().
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "raw_host.h"
#include "support/eventually.h"

namespace rm::sim::test {
namespace {

// options is declared before amp, so it is built before the amplifier that is constructed from it.
// Tests needing other options build a second amplifier instead.
class AmpTransport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.open()); }
  ManualClock clock;
  AmpOptions options = fast_options();
  VirtualAmplifier amp{clock, options};
  RawHost host{amp};
};

// Only the matched command loses its reply. The first volume get is answered, the second times out
// with last_read at 0, and the third is answered again. So the drop neither repeats nor shifts
// later replies.
TEST_F(AmpTransport, DropReplyLeavesOnlyThatCommandUnanswered) {
  FaultPlan plan;
  plan.drop_reply = CommandMatch{CLS_DSP, 2, 1, 1};  // the second volume command
  amp.set_faults(plan);
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
  ASSERT_TRUE(host.send(CLS_DSP, 2, OPC_GET));
  EXPECT_TRUE(host.read(100).empty());
  EXPECT_EQ(host.last_read(), 0);
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
}

// The reply is held for 700 ms on the manual clock: the first 500 ms wait ends empty and the
// second returns it. The clock has then moved at least 700 ms, so waiting in read_timeout advances
// the manual clock.
TEST_F(AmpTransport, DelayedReplyArrivesAfterTheDelay) {
  FaultPlan plan;
  plan.delay_reply = CommandMatch{CLS_DSP, 4, 0, 1};
  plan.delay_ms = 700;
  amp.set_faults(plan);
  ASSERT_TRUE(host.send(CLS_DSP, 4, OPC_GET));
  const int64_t start = clock.now_ms();
  EXPECT_TRUE(host.read(500).empty());
  EXPECT_EQ(host.read(500).size(), 1u);
  EXPECT_GE(clock.now_ms() - start, 700);
}

// The report arrives in full, 64 bytes, but the host's FrameReceiver yields no frame from it. The
// following ask is answered, so the receiver resumes with the next report.
TEST_F(AmpTransport, CorruptChecksumIsDroppedByTheFramingMachine) {
  FaultPlan plan;
  plan.corrupt_checksum = CommandMatch{CLS_DSP, 2, 0, 1};
  amp.set_faults(plan);
  ASSERT_TRUE(host.send(CLS_DSP, 2, OPC_GET));
  EXPECT_TRUE(host.read().empty());
  EXPECT_EQ(host.last_read(), 64);  // a report did arrive
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
}

// One report carries two frames, an update for subcommand 2 ahead of the trim reply. The host gets
// both from one read, and no further report follows.
TEST_F(AmpTransport, TwoFramesShareOneReport) {
  FaultPlan plan;
  plan.two_frames = CommandMatch{CLS_DSP, 8, 0, 1};
  amp.set_faults(plan);
  ASSERT_TRUE(host.send(CLS_DSP, 8, OPC_GET, bytes({0, 0, 0, 1})));
  const auto frames = host.read();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].sub, 2);  // unsolicited main-volume update
  EXPECT_EQ(frames[0].op, OPC_UPDATE);
  EXPECT_EQ(frames[1].sub, 8);
  EXPECT_TRUE(host.read(20).empty());
}

// The first report holds only part of the trim reply, so the read yields no frame even though 64
// bytes arrived. The reply to the next command completes it. That read returns the trim frame, 4
// header bytes plus 12 for outputs 0..3, followed by the volume reply.
TEST_F(AmpTransport, SplitFrameCompletesWithTheNextReport) {
  FaultPlan plan;
  plan.split_frame = CommandMatch{CLS_DSP, 7, 0, 1};
  amp.set_faults(plan);
  ASSERT_TRUE(host.send(CLS_DSP, 7, OPC_GET, bytes({0, 0, 0, 3})));
  EXPECT_TRUE(host.read().empty());
  EXPECT_EQ(host.last_read(), 64);
  ASSERT_TRUE(host.send(CLS_DSP, 2, OPC_GET));
  const auto frames = host.read();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].sub, 7);
  EXPECT_EQ(frames[0].payload.size(), 4u + 12);
  EXPECT_EQ(frames[1].sub, 2);
}

// The not_ready switch refuses the volume setter, and the value stays at its factory setting.
TEST_F(AmpTransport, NotReadyOnASetterLeavesTheValue) {
  FaultPlan plan;
  plan.not_ready = CommandMatch{CLS_DSP, 2, 0, 1};
  amp.set_faults(plan);
  EXPECT_EQ(hex(host.ask(CLS_DSP, 2, OPC_SET, bytes({0xF0})).payload), hex({STATUS_NOT_READY}));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 2, OPC_GET).payload), hex(bytes({0xF2})));  // factory -14 dB
}

// The third command is still written, but the device unplugs after it: read_timeout returns -1 and
// the listener hears false once. While unplugged, send fails and enumerate finds nothing. plug_in
// reports true, and the host must open again before the next ask.
TEST_F(AmpTransport, UnplugAfterNCommands) {
  std::vector<bool> events;
  amp.set_plug_listener([&](bool present) { events.push_back(present); });
  FaultPlan plan;
  plan.unplug_after_commands = 3;
  amp.set_faults(plan);
  host.ask(CLS_DSP, 2, OPC_GET);
  host.ask(CLS_DSP, 2, OPC_GET);
  ASSERT_TRUE(host.send(CLS_DSP, 2, OPC_GET));
  EXPECT_EQ(amp.read_timeout(std::array<uint8_t, 64>{}.data(), 0, 10), -1);
  EXPECT_EQ(events, std::vector<bool>{false});
  EXPECT_FALSE(host.send(CLS_DSP, 2, OPC_GET));
  EXPECT_TRUE(amp.enumerate(0, 0).empty());
  amp.plug_in();
  EXPECT_EQ(events, (std::vector<bool>{false, true}));
  ASSERT_TRUE(host.open());
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
}

// Only the product string's text is checked. With descriptors_readable false, all four string
// calls fail even though the device opened.
TEST_F(AmpTransport, DescriptorStringsReadableOrNot) {
  std::wstring text;
  EXPECT_TRUE(amp.manufacturer_string(text));
  EXPECT_TRUE(amp.product_string(text));
  EXPECT_EQ(text, L"RM-2260QPRO");
  EXPECT_TRUE(amp.serial_number_string(text));
  EXPECT_TRUE(amp.indexed_string(1, text));
  AmpOptions o = fast_options();
  o.descriptors_readable = false;
  VirtualAmplifier mute(clock, o);
  ASSERT_TRUE(mute.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID));
  EXPECT_FALSE(mute.manufacturer_string(text));
  EXPECT_FALSE(mute.product_string(text));
  EXPECT_FALSE(mute.serial_number_string(text));
  EXPECT_FALSE(mute.indexed_string(1, text));
}

// A wrong vendor id does not open. A device built unplugged is neither enumerated nor opened until
// plug_in, after which open succeeds.
TEST_F(AmpTransport, WrongIdsOrAbsentDeviceDoNotOpen) {
  EXPECT_FALSE(amp.open(0x1234, VIRTUAL_PRODUCT_ID));
  AmpOptions o = fast_options();
  o.plugged = false;
  VirtualAmplifier absent(clock, o);
  EXPECT_TRUE(absent.enumerate(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID).empty());
  EXPECT_FALSE(absent.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID));
  absent.plug_in();
  EXPECT_TRUE(absent.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID));
}

// With the default delay, the write alone advances the manual clock by exactly 1 ms. A
// zero-timeout read then finds nothing, and a 5 ms read gets the reply once the clock is at least
// 2 ms past the start.
TEST_F(AmpTransport, ReportDelayCountsInEachDirection) {
  AmpOptions o;  // default: 1 ms per report
  VirtualAmplifier slow(clock, o);
  RawHost h(slow);
  ASSERT_TRUE(h.open());
  const int64_t start = clock.now_ms();
  ASSERT_TRUE(h.send(CLS_DSP, 2, OPC_GET));
  EXPECT_EQ(clock.now_ms() - start, 1);  // the write took one interval
  EXPECT_TRUE(h.read(0).empty());        // the reply is one more interval away
  EXPECT_EQ(h.read(5).size(), 1u);
  EXPECT_GE(clock.now_ms() - start, 2);
}

// After close, every call fails: reads and set_nonblocking return -1, and send and product_string
// fail. Opening again on the same object restores normal replies.
TEST_F(AmpTransport, CallsFailAfterCloseUntilReopened) {
  amp.close();
  uint8_t buf[64];
  std::wstring text;
  EXPECT_FALSE(amp.is_open());
  EXPECT_EQ(amp.read_timeout(buf, 64, 100), -1);
  EXPECT_FALSE(host.send(CLS_DSP, 2, OPC_GET));
  EXPECT_FALSE(amp.product_string(text));
  EXPECT_EQ(amp.set_nonblocking(true), -1);
  ASSERT_TRUE(host.open());
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
}

// This test uses a real clock and a real thread. The reader waits up to 60 s, and close from this
// thread must end that wait with -1 well within 5 s. result starts at -2 so eventually can tell
// when the reader has returned. The 30 ms sleep gives the reader time to start waiting but does
// not guarantee it.
TEST_F(AmpTransport, CloseEndsAWaitingReadFromAnotherThread) {
  SteadyClock real;
  VirtualAmplifier live(real, fast_options());
  ASSERT_TRUE(live.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID));
  std::atomic<int> result{-2};
  std::thread reader([&] {
    uint8_t buf[64];
    result = live.read_timeout(buf, 64, 60000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto before = std::chrono::steady_clock::now();
  live.close();
  EXPECT_TRUE(rm::test::eventually([&] { return result.load() != -2; }));
  reader.join();
  EXPECT_EQ(result.load(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

// Two threads read the same device while this thread writes 200 volume gets. Each reply must be
// counted exactly once across both readers: the total reaches 200 and stays there after both stop,
// so no reply is lost or delivered twice. The 20 ms timeout lets the readers notice stop.
TEST_F(AmpTransport, TwoReadersAndAWriterShareTheDevice) {
  SteadyClock real;
  VirtualAmplifier live(real, fast_options());
  ASSERT_TRUE(live.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID));
  constexpr int kCommands = 200;
  std::atomic<int> replies{0};
  std::atomic<bool> stop{false};
  auto reader = [&] {
    uint8_t buf[64];
    while (!stop) {
      if (live.read_timeout(buf, 64, 20) == 64) ++replies;
    }
  };
  std::thread r1(reader), r2(reader);
  for (int i = 0; i < kCommands; ++i) {
    const OutReport rep = build_report(CLS_DSP, 2, OPC_GET, nullptr, 0);
    ASSERT_EQ(live.write(rep.data(), rep.size()), 65);
  }
  EXPECT_TRUE(rm::test::eventually([&] { return replies.load() == kCommands; }));
  stop = true;
  r1.join();
  r2.join();
  EXPECT_EQ(replies.load(), kCommands);
}

// The inner block destroys the amplifier before the file is read. One exchange leaves exactly two
// lines. The OUT line carries one more leading byte, 00, than the IN line, matching 65-byte writes
// against 64-byte reads.
TEST_F(AmpTransport, TraceWritesOneLinePerReport) {
  const std::string path = ::testing::TempDir() + "amp_trace.txt";
  AmpOptions o = fast_options();
  o.trace_path = path;
  {
    VirtualAmplifier traced(clock, o);
    RawHost h(traced);
    ASSERT_TRUE(h.open());
    h.ask(CLS_DSP, 2, OPC_SET, bytes({0x14}));
  }
  std::ifstream in(path);
  std::string out_line, in_line, extra;
  ASSERT_TRUE(std::getline(in, out_line));
  ASSERT_TRUE(std::getline(in, in_line));
  EXPECT_FALSE(std::getline(in, extra));
  EXPECT_NE(out_line.find(" OUT 00 aa 55 04 01 02 bb 14 2a 00"), std::string::npos) << out_line;
  EXPECT_NE(in_line.find(" IN aa 55 04 01 02 ee 0a 01 00"), std::string::npos) << in_line;
}

// A recorded trace is a fixture: replaying its output reports into a fresh amplifier with the
// same seed reproduces every input report.
TEST_F(AmpTransport, TraceReplaysAsAFixture) {
  // Each line is parsed as a time, a direction and hex bytes in base 16. Four exchanges give four
  // OUT and four IN lines. Each OUT report is written whole to a fresh amplifier, and the 64 bytes
  // read back must match the recorded IN report of the same exchange.
  const std::string path = ::testing::TempDir() + "amp_replay.txt";
  AmpOptions o = fast_options();
  o.trace_path = path;
  {
    VirtualAmplifier traced(clock, o);
    RawHost h(traced);
    ASSERT_TRUE(h.open());
    h.ask(CLS_DSP, 8, OPC_SET, bytes({0, 0, 0, 1, 0xFD, 0xFA}));
    h.ask(CLS_DSP, 8, OPC_GET, bytes({0, 0, 0, 1}));
    h.ask(CLS_DSP, 39, OPC_GET, bytes({0, 5}));
    h.ask(CLS_FLASH, 0x08, OPC_SET, bytes({2, 0}));
  }
  std::ifstream in(path);
  std::vector<std::vector<uint8_t>> outs, ins;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string time, direction, byte;
    words >> time >> direction;
    std::vector<uint8_t> report;
    while (words >> byte) report.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 16)));
    (direction == "OUT" ? outs : ins).push_back(report);
  }
  ASSERT_EQ(outs.size(), 4u);
  ASSERT_EQ(ins.size(), 4u);
  VirtualAmplifier replay(clock, fast_options());
  ASSERT_TRUE(replay.open(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID));
  for (size_t i = 0; i < outs.size(); ++i) {
    ASSERT_EQ(replay.write(outs[i].data(), outs[i].size()), 65);
    uint8_t report[64];
    ASSERT_EQ(replay.read_timeout(report, sizeof report, 100), 64);
    EXPECT_EQ(hex(std::vector<uint8_t>(report, report + 64)), hex(ins[i])) << "exchange " << i;
  }
}

}  // namespace
}  // namespace rm::sim::test
