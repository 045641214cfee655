// The link core against the scripted transport: bytes written, dispatch paths, writer exclusion,
// ping rule, queue shutdown, open's descriptor rule, closed-device behaviour and concurrent readers.
#include <gtest/gtest.h>

#include <ostream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/link_core.h"
#include "link/messages.h"
#include "support/eventually.h"
#include "support/fake_transport.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/stepped_clock.h"

namespace rm {
namespace {

using test::Bytes;
using test::count_of;
using test::eventually;
using test::FakeTransport;
using test::hex;
using test::LogCapture;
using test::SteppedClock;

// Copies a written report into Bytes so it compares with what the hex helpers produce.
Bytes report_bytes(const test::WrittenReport& r) { return Bytes(r.begin(), r.end()); }

// The expected out report: the given leading bytes, then zeros up to REPORT_OUT_SIZE.
Bytes padded_report(const std::string& start) {
  Bytes b = hex(start);
  b.resize(REPORT_OUT_SIZE, 0);
  return b;
}

// The transport, poster and clock outlive the link, as the link requires.
template <class ClockT>
struct Rig {
  // Declared first, so it is built before the transport that takes it and destroyed after
  // everything that uses it.
  ClockT clock;
  FakeTransport transport{clock};
  CollectingPoster poster;
  // Declared last, so the link is destroyed before the transport, poster and clock it uses; the
  // unique_ptr also lets a test destroy the link early with reset.
  std::unique_ptr<LinkCore> link = std::make_unique<LinkCore>(transport, poster, clock);

  // An ASSERT inside a helper returns only from the helper, so a failed open is reported but the
  // test body goes on.
  void open() { ASSERT_TRUE(link->open().opened); }
};

const Bytes kAck = hex("AA 55 04 03 08 EE 0A F9");  // an MCU acknowledgement, a complete frame
// The replies the handshake and a main-volume setter wait for.
const Bytes kHandshake = hex("AA 55 07 03 08 DD 00 5E 01 1C 96");  // model 94, version 1.28
// Acknowledges CMD_DSP subcommand 02 with op type EE, the reply a main-volume setter waits for.
const Bytes kVolumeAck = hex("AA 55 04 01 02 EE 0A 01");

// ---- Bytes written by the operations ----------------------------------------------------------

struct WriteCase {
  const char* name;
  std::function<void(LinkCore&)> action;
  const char* report_start;
  // Pushed before the action runs, so a read made by the operation is answered at once instead of
  // waiting on the clock.
  const Bytes& reply = kAck;  // the input that answers a read the operation makes
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Setter bytes match the build_report examples; PC_Connect(1) and close(true) write the same
// CMD_MCU subcommand 1F, with payload 01 and 00.
const WriteCase kWriteCases[] = {
    {"send_main_volume_20",
     [](LinkCore& l) {
       const uint8_t v = 0x14;
       l.SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1);
     },
     "00 AA 55 04 01 02 BB 14 2A"},
    {"request_main_volume", [](LinkCore& l) { l.SendCtrlCommand(CMD_DSP, 0x02, OP_GET, nullptr, 0); },
     "00 AA 55 03 01 02 66 94"},
    {"hand_connect", [](LinkCore& l) { EXPECT_TRUE(l.Hand_Connect()); }, "00 AA 55 03 03 08 BB 37", kHandshake},
    {"pc_connect_on", [](LinkCore& l) { l.PC_Connect(1); }, "00 AA 55 04 03 1F BB 01 1E"},
    {"ping", [](LinkCore& l) { l.PingMsg(); }, "00 AA 55 03 03 93 BB AC"},
    {"close_with_notify", [](LinkCore& l) { l.close(true); }, "00 AA 55 04 03 1F BB 00 1F"},
    {"direct_setter",
     [](LinkCore& l) {
       // With direct set to true the setter is sent on this thread and its reply awaited, which is
       // why kVolumeAck is supplied and last_reply reads Replied.
       l.dispatch(CMD_DSP, 0x02, OP_SET, {0x14}, true);
       EXPECT_EQ(l.last_reply(), ReplyStatus::Replied);
     },
     "00 AA 55 04 01 02 BB 14 2A", kVolumeAck},
};

class WrittenBytes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WrittenBytes, OneReportWithTheGoldenBytes) {
  Rig<SteppedClock> rig;
  rig.open();
  rig.transport.push_input(GetParam().reply);
  GetParam().action(*rig.link);
  const auto written = rig.transport.written();
  // Exactly one report: neither the operation nor the handling of its reply writes anything else.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(report_bytes(written[0]), padded_report(GetParam().report_start));
}

INSTANTIATE_TEST_SUITE_P(Operations, WrittenBytes, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The three dispatch paths of a setter -----------------------------------------------------

struct PathCase {
  const char* name;
  bool direct;
  bool enabled;
  bool expect_result;
  bool expect_sent;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase kPathCases[] = {
    {"direct_sends_on_callers_thread", true, false, true, true},
    {"queued_while_enabled", false, true, true, true},
    {"dropped_while_disabled", false, false, false, false},
};

class DispatchPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DispatchPath, SendsQueuesOrDrops) {
  const PathCase& c = GetParam();
  Rig<ManualClock> rig;
  rig.open();
  // Every write is answered with one kAck report, so a queued command never waits long for its
  // reply.
  rig.transport.set_responder([](const test::WrittenReport&) { return std::vector{test::make_in_report(kAck)}; });
  // Only the enabled case turns queued commands on before the setter; the direct case runs with
  // the queue off.
  if (c.enabled) rig.link->EnableCmdCtrl();

  const Bytes volume = padded_report("00 AA 55 04 01 02 BB 14 2A");
  // In the disabled case dispatch returns false and the setter is discarded, not kept for later.
  const bool result = rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x14}, c.direct);
  EXPECT_EQ(result, c.expect_result);
  if (c.direct) {
    // Written and answered before dispatch returned.
    EXPECT_EQ(rig.transport.write_count(), 1u);
    // No pending input means the direct call also consumed its reply before returning.
    EXPECT_EQ(rig.transport.pending_inputs(), 0u);
  }

  // A marker through the queue: FIFO order shows whether the setter went out before it.
  rig.link->EnableCmdCtrl();
  // The marker is CMD_MCU subcommand 93, the ping frame, queued with an empty payload.
  rig.link->dispatch(CMD_MCU, 0x93, OP_SET, {}, false);
  const Bytes marker = padded_report("00 AA 55 03 03 93 BB AC");
  // Waiting until the marker is the last write and then until the link is idle means every command
  // queued before it has been handled.
  ASSERT_TRUE(eventually([&] {
    const auto w = rig.transport.written();
    return !w.empty() && report_bytes(w.back()) == marker;
  }));
  ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));

  // The disabled case expects only the marker, so a dropped setter that went out anyway fails
  // here.
  std::vector<Bytes> expected;
  if (c.expect_sent) expected.push_back(volume);
  expected.push_back(marker);
  std::vector<Bytes> written;
  for (const auto& r : rig.transport.written()) written.push_back(report_bytes(r));
  EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, DispatchPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Queue, EnqueueClearsIdleAndTheThreadSetsItWhenDrained) {
  Rig<ManualClock> rig;
  rig.open();
  rig.transport.set_responder([](const test::WrittenReport&) { return std::vector{test::make_in_report(kAck)}; });
  ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));
  // hold_writes blocks writes inside the transport, so the first queued command stays in flight.
  rig.transport.hold_writes();
  rig.link->EnableCmdCtrl();
  rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x01}, false);
  // idle turns false as soon as a command is queued, before the thread has taken it.
  EXPECT_FALSE(rig.link->idle());
  ASSERT_TRUE(rig.transport.wait_for_held_writer());
  // Queued while the first is still being written, so idle must stay false across both.
  rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x02}, false);
  EXPECT_FALSE(rig.link->idle());
  rig.transport.release_writes();
  ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));
  // Both setters go out after the release: a command queued behind a held write is not lost.
  EXPECT_EQ(rig.transport.write_count(), 2u);
}

// ---- What became of queued commands reaches the main window --------------------------------------

struct QueuedOutcomeCase {
  const char* name;
  const char* reply;  // the amplifier's answer to a main-volume setter, "" for none
  bool reported;      // a WM_QUEUED_NOT_TAKEN names the command
  ReplyStatus status;
};

TEST(Queue, CommandsTheDeviceDidNotTakeArePostedBeforeTheQueueIsIdle) {
  // Only an acknowledgement and an answer with another op type count as taken; a NOT_READY refusal
  // and silence must be reported with their ReplyStatus.
  const QueuedOutcomeCase cases[] = {
      {"acknowledged", "AA 55 04 01 02 EE 0A 01", false, ReplyStatus::Replied},
      {"answered with another op type", "AA 55 04 01 02 DD 0A 12", false, ReplyStatus::Replied},
      {"refused NOT_READY", "AA 55 04 01 02 EE 60 AB", true, ReplyStatus::Refused},
      {"not answered", "", true, ReplyStatus::None},
  };
  for (const QueuedOutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Rig<ManualClock> rig;
    rig.open();
    // An empty reply string means the responder returns no input report at all.
    const Bytes reply = *c.reply ? hex(c.reply) : Bytes{};
    rig.transport.set_responder([reply](const test::WrittenReport&) {
      return reply.empty() ? std::vector<test::InReport>{} : std::vector{test::make_in_report(reply)};
    });
    rig.link->EnableCmdCtrl();
    rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x01}, false);
    ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));
    std::vector<QueuedFailure> reported;
    // take empties the poster; the last WM_QUEUED_NOT_TAKEN seen is the one checked.
    for (const PostedMessage& m : rig.poster.take()) {
      if (m.id != WM_QUEUED_NOT_TAKEN) continue;
      // The message must carry a QueuedFailures record, and the ASSERT stops the test before the
      // next line could dereference null.
      ASSERT_NE(m.record<QueuedFailures>(), nullptr);
      reported = m.record<QueuedFailures>()->failures;
    }
    if (c.reported) {
      // The final true marks the setter as sent, which sets these apart from commands that never
      // reached the device.
      EXPECT_EQ(reported, (std::vector{QueuedFailure{CMD_DSP, 0x02, OP_SET, c.status, true}}));
    } else {
      EXPECT_TRUE(reported.empty());
    }
    // Only this case checks the log: a reply with op type DD is taken as the answer and logged
    // exactly once.
    if (std::string(c.name) == "answered with another op type") {
      EXPECT_EQ(count_of(log.text(), "has op type 0xdd (0xee awaited), taken as its answer"), 1u) << log.text();
    }
  }
}

TEST(Queue, CommandsThatCouldNotBeSentAreReportedUnsent) {
  Rig<SteppedClock> rig;  // device closed: nothing can be sent
  rig.link->EnableCmdCtrl();
  rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x05}, false);
  ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));
  // The link is destroyed before the poster is read, so anything it posted while shutting down is
  // included.
  rig.link.reset();
  std::vector<QueuedFailure> reported;
  for (const PostedMessage& m : rig.poster.take()) {
    if (const auto* r = m.id == WM_QUEUED_NOT_TAKEN ? m.record<QueuedFailures>() : nullptr) reported = r->failures;
  }
  // Nothing was sent, so the status is None and the sent flag is false.
  EXPECT_EQ(reported, (std::vector{QueuedFailure{CMD_DSP, 0x02, OP_SET, ReplyStatus::None, false}}));
}

// ---- Received frames reach the decoder of their class -----------------------------------------

struct Decoded {
  uint8_t cls;
  size_t payload_length;
  Bytes body;  // subcommand, op type and payload_length payload bytes
  bool operator==(const Decoded&) const = default;
};

struct PacketCase {
  const char* name;
  const char* frame;
  std::vector<Decoded> expected;
  const char* log_line;  // nullptr: no packet_process line
};
void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.name; }

// The payload length is the frame length minus 3: KTV length 05 gives 2 and FLASH length 03 gives
// 0. Class 4 (CMD_DSP_DWRITE) is only logged, class 5 is neither logged nor decoded, and length 02
// is logged but too short to hold a subcommand and op type.
std::vector<PacketCase> packet_cases() {
  return {
      {"dsp_update_payload_1",
       "AA 55 04 01 02 DD F6 26",
       {{CMD_DSP, 1, hex("02 DD F6")}},
       "packet_process: packet_type(CMD_DSP)\n"},
      {"flash_ack_payload_0",
       "AA 55 03 02 05 EE 08",
       {{CMD_FLASH, 0, hex("05 EE")}},
       "packet_process: packet_type(CMD_FLASH)\n"},
      {"mcu_ack_payload_1",
       "AA 55 04 03 08 EE 0A F9",
       {{CMD_MCU, 1, hex("08 EE 0A")}},
       "packet_process: packet_type(CMD_MCU)\n"},
      {"ktv_update_payload_2",
       "AA 55 05 07 01 DD 05 06 0B",
       {{CMD_KTV, 2, hex("01 DD 05 06")}},
       "packet_process: packet_type(CMD_KTV)\n"},
      {"dsp_dwrite_only_logged", "AA 55 04 04 01 DD 05 15", {}, "packet_process: packet_type(CMD_DSP_DWRITE)\n"},
      {"unknown_class_ignored", "AA 55 04 05 01 DD 05 14", {}, nullptr},
      {"too_short_for_a_command", "AA 55 02 01 07 F6", {}, "packet_process: packet_type(CMD_DSP)\n"},
  };
}

class PacketProcess : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketProcess, DispatchesByClassWithThePayloadLength) {
  const PacketCase& c = GetParam();
  LogCapture log;
  Rig<SteppedClock> rig;
  std::vector<Decoded> seen;
  // Decoders are set for every class, CMD_DSP_DWRITE and 5 included, so the empty expectations
  // show that the link itself declines to call them.
  for (uint8_t cls : {CMD_DSP, CMD_FLASH, CMD_MCU, CMD_DSP_DWRITE, uint8_t{5}, CMD_KTV}) {
    rig.link->set_decoder(cls, [&seen, cls](const uint8_t* body, size_t n) {
      // Copies the subcommand, op type and n payload bytes, so bytes left over from an earlier
      // frame would show in the comparison.
      seen.push_back(Decoded{cls, n, Bytes(body, body + 2 + n)});
    });
  }
  rig.open();
  // A long frame first leaves old bytes in the body; a shorter frame must not expose them.
  Bytes long_frame = {0xAA, 0x55, 0x3D, 0x09};
  uint32_t sum = 0x3D + 0x09;
  for (int i = 0; i < 60; ++i) {
    long_frame.push_back(0x77);
    sum += 0x77;
  }
  long_frame.push_back(static_cast<uint8_t>(0u - sum));
  // The first 64 bytes make one report, and the checksum alone makes the next.
  rig.transport.push_input(Bytes(long_frame.begin(), long_frame.begin() + 64));
  rig.transport.push_input(Bytes(long_frame.begin() + 64, long_frame.end()));
  uint8_t buffer[REPORT_OUT_SIZE];
  // One ReadHIDData per report; both succeed although nothing is decoded.
  ASSERT_TRUE(rig.link->ReadHIDData(buffer, 100));
  ASSERT_TRUE(rig.link->ReadHIDData(buffer, 100));
  ASSERT_TRUE(seen.empty());  // class 9 has no decoder

  rig.transport.push_input(hex(c.frame));
  // The frame under test arrives through a third read, after the long frame has completed.
  ASSERT_TRUE(rig.link->ReadHIDData(buffer, 100));
  EXPECT_EQ(seen, c.expected);
  const std::string text = log.text();
  if (c.log_line) {
    EXPECT_EQ(count_of(text, c.log_line), 1u) << text;
  } else {
    // An unknown class leaves no packet_process line at all.
    EXPECT_EQ(count_of(text, "packet_process: packet_type("), 0u) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, PacketProcess, ::testing::ValuesIn(packet_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- PingMsg within 400 ms of the last write --------------------------------------------------

struct PingCase {
  const char* name;
  bool write_first;
  int64_t gap_ms;
  bool expect_ping;
};
void PrintTo(const PingCase& c, std::ostream* os) { *os << c.name; }

// At the boundary, 399 ms still skips and 400 ms pings; with no write since open, the ping always
// goes out.
const PingCase kPingCases[] = {
    {"right_after_a_write", true, 0, false},   {"399_ms_after_a_write", true, 399, false},
    {"400_ms_after_a_write", true, 400, true}, {"long_after_a_write", true, 5000, true},
    {"no_write_yet", false, 0, true},
};

class Ping : public ::testing::TestWithParam<PingCase> {};

TEST_P(Ping, SkipsWithin400MsOfTheLastWrite) {
  const PingCase& c = GetParam();
  LogCapture log;
  Rig<SteppedClock> rig;
  rig.open();
  // PC_Connect(1) is the write the ping's gap is measured from.
  if (c.write_first) rig.link->PC_Connect(1);
  const size_t before = rig.transport.write_count();
  rig.clock.advance(c.gap_ms);
  // PingMsg returns true whether it writes or skips.
  EXPECT_TRUE(rig.link->PingMsg());
  EXPECT_EQ(rig.transport.write_count(), before + (c.expect_ping ? 1 : 0));
  const std::string text = log.text();
  EXPECT_EQ(count_of(text, "skip ping as no need\n"), c.expect_ping ? 0u : 1u);
  EXPECT_EQ(count_of(text, "PingMsg\n"), c.expect_ping ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Gaps, Ping, ::testing::ValuesIn(kPingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- One writer at a time ---------------------------------------------------------------------

TEST(WriterExclusion, SecondWriterProceedsWhenTheFirstFinishes) {
  Rig<SteppedClock> rig;
  rig.open();
  rig.transport.hold_writes();
  // The comma operator makes the lambda return true whatever PC_Connect returns; the call blocks
  // inside the held write.
  auto first = std::async(std::launch::async, [&] { return rig.link->PC_Connect(1), true; });
  ASSERT_TRUE(rig.transport.wait_for_held_writer());

  auto second = std::async(std::launch::async, [&] {
    const uint8_t v = 0x14;
    return rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1);
  });
  // Time stands still, so the second writer is waiting, not timing out.
  rig.clock.advance(1500);
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  // The first report is still held in the transport, so nothing has been recorded yet.
  EXPECT_EQ(rig.transport.write_count(), 0u);

  rig.transport.release_writes();
  first.get();
  EXPECT_TRUE(second.get());
  const auto written = rig.transport.written();
  ASSERT_EQ(written.size(), 2u);
  // The order of the writes shows the second sender waited for the first rather than overtaking
  // it.
  EXPECT_EQ(report_bytes(written[0]), padded_report("00 AA 55 04 03 1F BB 01 1E"));
  EXPECT_EQ(report_bytes(written[1]), padded_report("00 AA 55 04 01 02 BB 14 2A"));
}

TEST(WriterExclusion, SecondWriterGivesUpAfter2000Ms) {
  LogCapture log;
  Rig<SteppedClock> rig;
  rig.open();
  rig.transport.hold_writes();
  auto first = std::async(std::launch::async, [&] { return rig.link->PC_Connect(1), true; });
  ASSERT_TRUE(rig.transport.wait_for_held_writer());

  std::atomic<int64_t> started{0};
  // The waiter's thread id lets the loop count only that thread's sleeps on the stepped clock.
  std::atomic<std::thread::id> waiter{};
  auto second = std::async(std::launch::async, [&] {
    waiter = std::this_thread::get_id();
    started = rig.clock.now_ms();
    const uint8_t v = 0x14;
    const bool ok = rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1);
    return std::make_pair(ok, rig.clock.now_ms() - started.load());
  });
  // Waits until the second sender has recorded its start time.
  ASSERT_TRUE(eventually([&] { return started.load() != 0; }));
  // Time moves in steps, each only after the waiter has seen the previous one, so it gives up at
  // the first step past 2000 ms.
  constexpr int64_t kStep = 10;
  auto done = [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  while (!done()) {
    const int seen = rig.clock.sleeps_of(waiter.load());
    rig.clock.advance(kStep);
    // Two more sleeps by the waiter after a step mean it woke under the old time and slept again
    // under the new one.
    ASSERT_TRUE(eventually([&] { return done() || rig.clock.sleeps_of(waiter.load()) >= seen + 2; }));
  }
  const auto [ok, waited] = second.get();
  EXPECT_FALSE(ok);
  // The waiter gives up at the first step beyond 2000 ms, so the wait falls in (2000, 2010].
  EXPECT_GT(waited, 2000);
  EXPECT_LE(waited, 2000 + kStep);

  // The first writer still holds the device; the one that gave up did not free the flag.
  EXPECT_EQ(rig.transport.write_count(), 0u);
  rig.transport.release_writes();
  first.get();
  // Only the held PC_Connect reaches the transport; the volume setter was abandoned, not sent
  // late.
  EXPECT_EQ(rig.transport.write_count(), 1u);
  EXPECT_EQ(count_of(log.text(), "time out, break out send cmd!\n"), 1u);
}

TEST(WriterExclusion, WaitingWriterStopsWhenTheDeviceCloses) {
  LogCapture log;
  Rig<SteppedClock> rig;
  rig.open();
  rig.transport.hold_writes();
  auto first = std::async(std::launch::async, [&] { return rig.link->PC_Connect(1), true; });
  ASSERT_TRUE(rig.transport.wait_for_held_writer());
  // This second writer waits on the first's flag while the first is held.
  auto second = std::async(std::launch::async, [&] { return rig.link->PingMsg(), true; });
  // A real sleep gives the second writer time to start waiting before the close.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  rig.link->close(false);  // the transport's close ends the held write
  first.get();
  second.get();
  // The held write ended by the close records nothing, and the waiting PingMsg writes nothing to
  // the closed device.
  EXPECT_EQ(rig.transport.write_count(), 0u);
  EXPECT_FALSE(rig.link->is_open());
}

// ---- Destroying the link with commands queued -------------------------------------------------

TEST(Queue, DestroyFreesQueuedCommandsUnsent) {
  LogCapture log;
  Rig<SteppedClock> rig;
  rig.open();
  rig.transport.push_input(kAck);  // the reply McuCmdThread reads after the first command
  rig.transport.hold_writes();
  rig.link->EnableCmdCtrl();
  // McuCmdThread takes this first command and blocks in its write.
  rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x01}, false);
  ASSERT_TRUE(rig.transport.wait_for_held_writer());
  // Three more commands queue behind it while the thread is blocked.
  for (uint8_t v : {0x02, 0x03, 0x04}) rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {v}, false);

  // The stop is requested before the held write is released, so the thread ends instead of taking
  // the next command.
  rig.link->request_stop();
  rig.transport.release_writes();
  rig.link.reset();

  const auto written = rig.transport.written();
  ASSERT_EQ(written.size(), 1u);
  // Byte 7 is the first payload byte, so only the 0x01 setter was written.
  EXPECT_EQ(written[0][7], 0x01);
  const std::string text = log.text();
  // Each of the four commands is logged once with its data, the sent one and the three freed
  // unsent; the dump endings tell them apart.
  EXPECT_EQ(count_of(text, "get mcmd 0x01 subcmd 0x02 optype 0xbb len 0x01 cmd_data:"), 4u) << text;
  for (const char* dump : {" 0x01\n", " 0x02\n", " 0x03\n", " 0x04\n"}) EXPECT_EQ(count_of(text, dump), 1u) << dump;
  EXPECT_EQ(count_of(text, "McuCmdThread end\n"), 1u);
}

TEST(Queue, StopEndsTheThreadAndFreesTheQueueUnsent) {
  LogCapture log;
  Rig<SteppedClock> rig;  // device closed: nothing could be sent anyway
  // Stopped first, so the command queued below has no thread to take it.
  rig.link->stop();
  rig.link->EnableCmdCtrl();
  rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x05}, false);
  rig.link->stop();  // a second stop returns at once
  rig.link.reset();
  const std::string text = log.text();
  EXPECT_EQ(count_of(text, "McuCmdThread end\n"), 1u);
  EXPECT_EQ(count_of(text, "get mcmd"), 0u);  // queued after the thread ended: freed with the link
}

TEST(Queue, DestroyRightAfterConstructionEnds) {
  LogCapture log;
  SteppedClock clock;
  FakeTransport transport(clock);
  CollectingPoster poster;
  // Each LinkCore is destroyed at the end of its iteration, right after its thread was started.
  for (int i = 0; i < 20; ++i) { LinkCore link(transport, poster, clock); }
  // Each thread ran to its end exactly once, even one stopped before it began; none wrote anything.
  const std::string text = log.text();
  EXPECT_EQ(count_of(text, "McuCmdThread start\n"), 20u);
  EXPECT_EQ(count_of(text, "McuCmdThread end\n"), 20u);
  EXPECT_EQ(transport.write_count(), 0u);
  EXPECT_EQ(poster.size(), 0u);
}

// ---- open(): listing and the descriptor-string rule -------------------------------------------

struct OpenCase {
  const char* name;
  bool listed;
  bool open_fails;
  int unreadable;
  bool expect_opened;
  const char* log_line;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// Up to two unreadable descriptor strings still open the device, while three or more leave the
// link and the transport closed; an open failure logs the same line whether or not the device was
// listed.
const OpenCase kOpenCases[] = {
    {"all_strings_readable", true, false, 0, true, "Indexed String 1: Fake Audio\n"},
    {"two_unreadable_still_opens", true, false, 2, true, "Unable to read product string\n"},
    {"three_unreadable_not_opened", true, false, 3, false, "read HID info error, unable open device correctly\n"},
    {"four_unreadable_not_opened", true, false, 4, false, "Unable to read indexed string 1\n"},
    {"listed_but_not_openable", true, true, 0, false, "unable to open device\n"},
    {"no_device", false, true, 0, false, "unable to open device\n"},
};

class Open : public ::testing::TestWithParam<OpenCase> {};

TEST_P(Open, AppliesTheDescriptorRule) {
  const OpenCase& c = GetParam();
  LogCapture log;
  Rig<SteppedClock> rig;
  rig.transport.set_device_listed(c.listed);
  rig.transport.set_open_fails(c.open_fails);
  rig.transport.set_unreadable_strings(c.unreadable);
  const OpenResult r = rig.link->open();
  EXPECT_EQ(r.opened, c.expect_opened);
  EXPECT_EQ(r.device_listed, c.listed);
  EXPECT_EQ(rig.link->is_open(), c.expect_opened);
  EXPECT_EQ(rig.transport.is_open(), c.expect_opened);
  // Nonblocking mode is set only when the device opens.
  EXPECT_EQ(rig.transport.nonblocking(), c.expect_opened);
  // The status is checked only for the cases that open.
  if (c.expect_opened) { EXPECT_EQ(r.status, 0); }
  const std::string text = log.text();
  EXPECT_NE(text.find(c.log_line), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Devices, Open, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Open, InitFailureIsReturnedAtOnce) {
  Rig<SteppedClock> rig;
  rig.transport.set_init_result(-1);
  const OpenResult r = rig.link->open();
  EXPECT_EQ(r.status, -1);
  EXPECT_FALSE(r.opened);
  // A failed init returns before the transport is asked to open anything.
  EXPECT_EQ(rig.transport.open_calls(), 0);
}

TEST(Open, LogsTheDescriptorStrings) {
  LogCapture log;
  Rig<SteppedClock> rig;
  // Wide strings reach the log as UTF-8: é becomes C3 A9 and 中 becomes E4 B8 AD.
  rig.transport.set_strings(L"Maker \u00e9", L"Amp \u4e2d", L"S42", L"Idx");
  rig.open();
  const std::string text = log.text();
  for (const char* line : {"Manufacturer String: Maker \xc3\xa9\n", "Product String: Amp \xe4\xb8\xad\n",
                           "Serial Number String: (83) S42\n", "Indexed String 1: Idx\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// ---- Closed device ----------------------------------------------------------------------------

TEST(Closed, SendAndReadFailAtOnce) {
  Rig<SteppedClock> rig;  // never opened; time stands still, so any wait would hang here
  const uint8_t v = 1;
  uint8_t buffer[REPORT_OUT_SIZE];
  EXPECT_FALSE(rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1));
  EXPECT_FALSE(rig.link->ReadHIDData(buffer, READ_TIMEOUT_DEFAULT));
  EXPECT_FALSE(rig.link->Hand_Connect());
  EXPECT_FALSE(rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {1}, true));
  // No sleeps on this thread: every call failed without waiting on the clock.
  EXPECT_EQ(rig.clock.sleeps_on_this_thread(), 0);
  EXPECT_EQ(rig.transport.write_count(), 0u);
  // ReadHIDData on a closed link never reaches the transport's read.
  EXPECT_EQ(rig.transport.read_calls(), 0);
  // last_read_length stays 0 when no read happens.
  EXPECT_EQ(rig.link->last_read_length(), 0);
}

TEST(Closed, AfterCloseSendAndReadFail) {
  Rig<SteppedClock> rig;
  rig.open();
  // close(false) closes without writing the notify report.
  rig.link->close(false);
  const uint8_t v = 1;
  uint8_t buffer[REPORT_OUT_SIZE];
  EXPECT_FALSE(rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1));
  EXPECT_FALSE(rig.link->ReadHIDData(buffer, READ_TIMEOUT_DEFAULT));
  // The transport is closed exactly once.
  EXPECT_EQ(rig.transport.close_calls(), 1);
  EXPECT_EQ(rig.transport.write_count(), 0u);
}

TEST(Closed, CloseFromAnotherThreadEndsBothReads) {
  Rig<SteppedClock> rig;  // time stands still: the reads end only because of the close
  rig.open();
  rig.link->EnableCmdCtrl();
  rig.link->dispatch(CMD_DSP, 0x02, OP_SET, {0x01}, false);  // McuCmdThread then waits for its reply
  // A second reader, on its own thread, beside McuCmdThread.
  auto direct = std::async(std::launch::async, [&] { return rig.link->ReadReply(READ_TIMEOUT_DEFAULT); });
  // Both McuCmdThread and the direct reader are blocked in the transport's read before the close.
  ASSERT_TRUE(rig.transport.wait_for_readers(2));

  std::thread closer([&] { rig.link->close(false); });
  closer.join();
  // After the close the direct reader returns false, not a reply.
  EXPECT_FALSE(direct.get());
  EXPECT_FALSE(rig.link->is_open());
  EXPECT_FALSE(rig.transport.is_open());
  // McuCmdThread comes back too, which lets the queue go idle.
  ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));
}

// ---- Reads -------------------------------------------------------------------------------------

TEST(Read, ErrorIsRetriedWithinTheTimeout) {
  Rig<SteppedClock> rig;
  int decoded = 0;
  rig.link->set_decoder(CMD_MCU, [&](const uint8_t*, size_t) { ++decoded; });
  rig.open();
  // The first read fails with an error and the next returns kAck, and ReadHIDData retries within
  // its 100 ms.
  rig.transport.push_read_error();
  rig.transport.push_input(kAck);
  uint8_t buffer[REPORT_OUT_SIZE];
  EXPECT_TRUE(rig.link->ReadHIDData(buffer, 100));
  EXPECT_EQ(decoded, 1);
  // 64 is the size of the input report that carried the frame.
  EXPECT_EQ(rig.link->last_read_length(), 64);
}

TEST(Read, TimeoutDispatchesNothing) {
  Rig<ManualClock> rig;
  int decoded = 0;
  rig.link->set_decoder(CMD_MCU, [&](const uint8_t*, size_t) { ++decoded; });
  rig.open();
  // Only an error is queued, so later reads find nothing until the 500 ms timeout has passed on
  // the clock.
  rig.transport.push_read_error();
  uint8_t buffer[REPORT_OUT_SIZE];
  const int64_t start = rig.clock.now_ms();
  EXPECT_FALSE(rig.link->ReadHIDData(buffer, 500));
  // The read gives up no earlier than its timeout.
  EXPECT_GE(rig.clock.now_ms() - start, 500);
  EXPECT_EQ(decoded, 0);
  EXPECT_EQ(rig.link->last_read_length(), 0);
}

TEST(Read, ConcurrentReadersShareOneFramingMachine) {
  Rig<ManualClock> rig;
  std::atomic<int> decoded{0};
  rig.link->set_decoder(CMD_MCU, [&](const uint8_t*, size_t) { ++decoded; });
  rig.open();
  constexpr int kPerThread = 200;
  // 400 complete frames, one per report, for two readers taking 200 each.
  for (int i = 0; i < 2 * kPerThread; ++i) rig.transport.push_input(kAck);
  auto reader = [&] {
    int ok = 0;
    for (int i = 0; i < kPerThread; ++i) ok += rig.link->ReadReply(READ_TIMEOUT_DEFAULT) ? 1 : 0;
    return ok;
  };
  auto a = std::async(std::launch::async, reader);
  auto b = std::async(std::launch::async, reader);
  // Every read returns a frame and every frame is decoded exactly once, so the shared framing
  // machine neither loses nor doubles bytes under concurrent reads.
  EXPECT_EQ(a.get() + b.get(), 2 * kPerThread);
  EXPECT_EQ(decoded.load(), 2 * kPerThread);
}

TEST(Write, FailureIsLoggedAndReturned) {
  LogCapture log;
  Rig<SteppedClock> rig;
  rig.open();
  rig.transport.set_write_fails(true);
  const uint8_t v = 1;
  // A failed write returns false and logs the transport's error text.
  EXPECT_FALSE(rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1));
  // The flag was released: the next send goes out.
  rig.transport.set_write_fails(false);
  EXPECT_TRUE(rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_SET, &v, 1));
  EXPECT_NE(log.text().find("errot = fake write error\n"), std::string::npos);
}

TEST(Write, PayloadLongerThanOneFrameIsRefused) {
  Rig<SteppedClock> rig;
  rig.open();
  const Bytes payload(MAX_SEND_PAYLOAD + 1, 0x33);
  EXPECT_FALSE(
      rig.link->SendCtrlCommand(CMD_FLASH, 0x01, OP_SET, payload.data(), static_cast<uint8_t>(payload.size())));
  // dispatch refuses an oversized payload too; a timeout of 0 keeps it from waiting.
  EXPECT_FALSE(rig.link->dispatch(CMD_FLASH, 0x01, OP_SET, Bytes(300, 0x33), true, /*timeout_ms=*/0));
  const Bytes largest(MAX_SEND_PAYLOAD, 0x33);
  EXPECT_TRUE(rig.link->SendCtrlCommand(CMD_FLASH, 0x01, OP_SET, largest.data(), MAX_SEND_PAYLOAD));
  // Only the largest payload was written.
  EXPECT_EQ(rig.transport.write_count(), 1u);
}

TEST(SendLog, ConcurrentDumpsLeaveTheTimePrefixOn) {
  LogCapture log(/*timestamps=*/true);
  Rig<SteppedClock> rig;  // time stands still, so a waiting sender never gives up
  rig.open();
  auto sender = [&] {
    // Two threads send 300 times each, so dumps from both interleave in the log.
    for (int i = 0; i < 300; ++i) rig.link->PC_Connect(1);
  };
  std::thread a(sender), b(sender);
  a.join();
  b.join();
  // Timestamps are still on after 600 interleaved sends, so no dump leaves the prefix switched
  // off.
  EXPECT_TRUE(log_timestamp());
  EXPECT_EQ(rig.transport.write_count(), 600u);
}

TEST(SendLog, RequestsAreCountedAndEveryReportIsDumped) {
  LogCapture log(/*timestamps=*/true);
  Rig<SteppedClock> rig;
  rig.open();
  // McuCmdThread logs its start once; after that it is silent while idle and cannot split a dump.
  ASSERT_TRUE(eventually([&] { return rig.link->idle(); }));
  // Subcommand 0x02 is logged under its name, DSP_VOLUME.
  rig.link->SendCtrlCommand(CMD_DSP, 0x02, OP_GET, nullptr, 0);
  // 0x83 is named DSP_MIX_TYPE2 outside the name table, and 0x4E is 78, which dsp_log_name leaves
  // unnamed, so its number is logged.
  rig.link->SendCtrlCommand(CMD_DSP, 0x83, OP_GET, nullptr, 0);
  rig.link->SendCtrlCommand(CMD_DSP, 0x4E, OP_GET, nullptr, 0);
  const std::string text = log.text();
  EXPECT_NE(text.find(", DSP_VOLUME\n"), std::string::npos) << text;
  EXPECT_NE(text.find(", DSP_MIX_TYPE2\n"), std::string::npos) << text;
  EXPECT_NE(text.find(", 78\n"), std::string::npos) << text;
  EXPECT_NE(text.find("SendCtrlCommand Cmd:0x01, subcmd:0x02, optype:0x66, len:0x00\n"), std::string::npos);
  // The dump continues the line after the header without a time prefix.
  std::string dump = "begain to write data to devices:\n00 aa 55 03 01 02 66 94 ";
  // Bytes 8 through 64 of the 65-byte report are zero, each dumped as "00 ".
  for (int i = 8; i < 65; ++i) dump += "00 ";
  dump += "\n";
  EXPECT_NE(text.find(dump), std::string::npos) << text;
  // One such line per send, three in all.
  EXPECT_EQ(count_of(text, "set WRITE_ROPRT = TRUE\n"), 3u);
}

}  // namespace
}  // namespace rm
