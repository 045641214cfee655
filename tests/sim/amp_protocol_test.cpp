// The reply policy on the wire: golden reply reports, one reply per command the host reads
// after, none for PC_Connect and ping, and sane answers to out-of-range or malformed commands.
#include <gtest/gtest.h>

#include "raw_host.h"

namespace rm::sim::test {
namespace {

// Each test gets its own clock, amplifier and host. Members are built in declaration order, so the
// clock exists before the amplifier is built from it, and the amplifier exists before the host,
// which keeps a reference to it. Reordering these fields would hand a constructor an unbuilt
// object.
class AmpProtocol : public ::testing::Test {
 protected:
  // An ASSERT in SetUp stops the test before its body runs if the virtual device cannot be opened,
  // so no test body talks to a closed device.
  void SetUp() override { ASSERT_TRUE(host.open()); }
  ManualClock clock;
  VirtualAmplifier amp{clock, fast_options()};
  RawHost host{amp};
};

// Returns the first n bytes, or all of them when the vector is shorter; the min keeps begin() + n
// from passing end(). With a 1-byte payload and n = 4 it returns that single byte, so the caller's
// comparison fails on content instead of reading past the end.
std::vector<uint8_t> report_head(const std::vector<uint8_t>& report, size_t n) {
  return std::vector<uint8_t>(report.begin(), report.begin() + static_cast<long>(std::min(n, report.size())));
}

// One golden exchange: the command's class, subcommand, op and payload, and the exact bytes the
// reply report must begin with.
struct GoldenCase {
  const char* name;
  uint8_t cls, sub, op;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> report;  // the reply report's frame; the rest of the 64 bytes is zero
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GoldenReplies : public ::testing::TestWithParam<GoldenCase> {};

// Parameterized tests cannot use the AmpProtocol fixture, so each case builds its own clock,
// amplifier and host. The raw report is compared, not the decoded frame, so bytes the framing
// receiver would skip still count. Comparing hex strings shows a mismatch byte by byte.
TEST_P(GoldenReplies, ReplyReportBytes) {
  const GoldenCase& c = GetParam();
  ManualClock clock;
  VirtualAmplifier amp(clock, fast_options());
  RawHost host(amp);
  ASSERT_TRUE(host.open());
  ASSERT_TRUE(host.send(c.cls, c.sub, c.op, c.payload));
  host.read();
  // A full 64-byte report must have arrived; a time-out would leave last_read at 0 and last_report
  // unchanged.
  ASSERT_EQ(host.last_read(), 64);
  std::vector<uint8_t> expected = c.report;
  expected.resize(64, 0);
  EXPECT_EQ(hex(host.last_report()), hex(expected));
}

// The name generator turns each case's name into the test name, so names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Wire, GoldenReplies,
    ::testing::Values(
        GoldenCase{"volume_ack", CLS_DSP, 2, OPC_SET, bytes({0x14}),
                   bytes({0xAA, 0x55, 0x04, 0x01, 0x02, 0xEE, 0x0A, 0x01})},
        GoldenCase{"volume_update", CLS_DSP, 2, OPC_GET, {}, bytes({0xAA, 0x55, 0x04, 0x01, 0x02, 0xDD, 0xF2, 0x2A})},
        GoldenCase{"handshake",
                   CLS_MCU,
                   0x08,
                   OPC_SET,
                   {},
                   bytes({0xAA, 0x55, 0x07, 0x03, 0x08, 0xDD, 0x00, 0x5E, 0x01, 0x1C, 0x96})},
        GoldenCase{"valid_scenes_of_fresh_device",
                   CLS_FLASH,
                   0x0F,
                   OPC_GET,
                   {},
                   bytes({0xAA, 0x55, 0x05, 0x02, 0x0F, 0xDD, 0x00, 0x00, 0x0D})},
        GoldenCase{"save_scene_ack", CLS_FLASH, 0x08, OPC_SET, bytes({3, 0}),
                   bytes({0xAA, 0x55, 0x05, 0x02, 0x08, 0xEE, 0x0A, 0x03, 0xF6})}),
    [](const auto& info) { return std::string(info.param.name); });

// A second amplifier on the fixture's clock carries the changed options. The expected bytes show
// the handshake payload as a zero byte followed by the model, the master version and the slave
// version, in that order.
TEST_F(AmpProtocol, HandshakeReportsConfiguredModelAndVersions) {
  AmpOptions o = fast_options();
  o.model = 0x33;
  o.master_version = 2;
  o.slave_version = 5;
  VirtualAmplifier other(clock, o);
  RawHost h(other);
  ASSERT_TRUE(h.open());
  EXPECT_EQ(hex(h.ask(CLS_MCU, 0x08, OPC_SET).payload), hex(bytes({0x00, 0x33, 2, 5})));
}

// With the abnormal handshake switched on, the reply payload shrinks to the single byte F0 instead
// of the four-byte model and versions.
TEST_F(AmpProtocol, AbnormalHandshakeAnswersF0Only) {
  amp.set_abnormal_handshake(true);
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x08, OPC_SET).payload), hex(bytes({0xF0})));
}

// The first command, which the device records as pc_connected, and the second command both produce
// no report: each read(50) times out with last_read at 0. The final ask proves nothing was queued
// for them. A left-over would arrive in place of the volume reply and carry the wrong subcommand.
TEST_F(AmpProtocol, PcConnectAndPingAreNotAnswered) {
  ASSERT_TRUE(host.send(CLS_MCU, 0x1F, OPC_SET, bytes({1})));
  EXPECT_TRUE(host.read(50).empty());
  EXPECT_EQ(host.last_read(), 0);
  EXPECT_TRUE(amp.with_device([](AmpDevice& d) { return d.pc_connected(); }));
  ASSERT_TRUE(host.send(CLS_MCU, 0x93, OPC_SET));
  EXPECT_TRUE(host.read(50).empty());
  // The next command still gets its own reply, not a left-over.
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
}

// i % 2 alternates subcommands 2 and 8, and i % 3 picks OPC_SET only when i is a multiple of 3. So
// i = 0 sends a volume set, i = 1 a trim get, and i = 3 a trim set with the six-byte payload. If
// any command drew two replies or none, the subcommands would fall out of step, and the last
// read(20) would find a stray report.
TEST_F(AmpProtocol, EveryReadFollowsItsCommand) {
  // A long run of mixed commands: each read returns the reply to the command just sent.
  for (int i = 0; i < 40; ++i) {
    const uint8_t sub = static_cast<uint8_t>(i % 2 ? 8 : 2);
    const Frame f =
        host.ask(CLS_DSP, sub, i % 3 ? OPC_GET : OPC_SET, sub == 8 ? bytes({0, 0, 0, 1, 0xFF, 0xFE}) : bytes({i}));
    EXPECT_EQ(f.sub, sub);
  }
  EXPECT_TRUE(host.read(20).empty());
}

TEST_F(AmpProtocol, FreshDeviceStartsFromPlausibleFactoryValues) {
  // EQ bands spread over the audio range with a real Q, flat gain; full-range crossovers.
  const Frame eq = host.ask(CLS_DSP, 6, OPC_GET, bytes({0, 0, 0, 0, 6}));
  // The request asks output 0 for bands 0 through 6. The range is inclusive, so the answer is the
  // 5 echoed header bytes plus 7 entries of 6 bytes, 47 in all.
  ASSERT_EQ(eq.payload.size(), 5u + 7 * 6);
  int previous = 0;
  for (int b = 0; b < 7; ++b) {
    // Entry b starts at byte 5 + 6b. Its first two bytes are a big-endian frequency, which must
    // rise strictly from band to band. The next two bytes carry the Q as a whole part and
    // hundredths.
    const uint8_t* e = &eq.payload[5 + 6 * static_cast<size_t>(b)];
    const int freq = e[0] << 8 | e[1];
    EXPECT_GT(freq, previous);
    previous = freq;
    EXPECT_EQ(e[2] * 100 + e[3], 141);  // Q 1.41
    EXPECT_EQ(e[4] & 0x1F, 18);         // 0 dB
  }
  // This is one crossover entry for output 0: the 4 echoed header bytes followed by 8 entry bytes.
  const Frame filters = host.ask(CLS_DSP, 5, OPC_GET, bytes({0, 0, 0, 0}));
  EXPECT_EQ(hex(filters.payload), hex(bytes({0, 0, 0, 0, 1, 0x00, 0x14, 1, 1, 0x4E, 0x20, 1})));
  // An unnamed slot answers with its slot byte and 16 bytes of FF. This differs from a slot given
  // an empty name, whose 16 bytes read back as zeros.
  const Frame names = host.ask(CLS_FLASH, 0x0B, OPC_GET, bytes({1}));
  EXPECT_EQ(
      hex(names.payload),
      hex(bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
}

// One out-of-range GET. It is either refused, as an ACK carrying a single not-ready status, or
// answered as an update whose echoed header may be clipped. expect_head and expect_size apply only
// to the update case.
struct RangeCase {
  const char* name;
  uint8_t sub;
  std::vector<uint8_t> get_payload;
  uint8_t expect_op;
  std::vector<uint8_t> expect_head;  // leading payload bytes (header) of an update
  size_t expect_size;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class OutOfRange : public ::testing::TestWithParam<RangeCase> {};

// Each case builds a fresh device, so an earlier case cannot change what a later range reads.
TEST_P(OutOfRange, ClippedOrRefused) {
  const RangeCase& c = GetParam();
  ManualClock clock;
  VirtualAmplifier amp(clock, fast_options());
  RawHost host(amp);
  ASSERT_TRUE(host.open());
  const Frame f = host.ask(CLS_DSP, c.sub, OPC_GET, c.get_payload);
  EXPECT_EQ(f.op, c.expect_op);
  if (c.expect_op == OPC_ACK) {
    EXPECT_EQ(hex(f.payload), hex({STATUS_NOT_READY}));
  } else {
    EXPECT_EQ(hex(report_head(f.payload, c.expect_head.size())), hex(c.expect_head));
    EXPECT_EQ(f.payload.size(), c.expect_size);
  }
}

// Ranges are inclusive and clipped to the last channel: trim 8..15 becomes 8..9, giving 4 header
// bytes plus 2 channel bytes. A start past the last channel, such as 12, is refused. Long ranges
// are cut to fit one report: filters 0..9 become 0..5, six 8-byte entries for 52 bytes, while
// compressor 0..9 and EQ bands 0..20 stop at 7. An empty range such as 5..4 is echoed with no
// entries. A first byte of 42 reads the live settings.
INSTANTIATE_TEST_SUITE_P(
    Channels, OutOfRange,
    ::testing::Values(
        RangeCase{"trim_8_to_15_clipped_to_9", 8, bytes({0, 0, 8, 15}), OPC_UPDATE, bytes({0, 0, 8, 9}), 6},
        RangeCase{"trim_12_to_15_refused", 8, bytes({0, 0, 12, 15}), OPC_ACK, {}, 1},
        RangeCase{"empty_range_echoed", 8, bytes({0, 0, 5, 4}), OPC_UPDATE, bytes({0, 0, 5, 4}), 4},
        RangeCase{"filters_0_to_9_fit_one_report", 5, bytes({0, 0, 0, 9}), OPC_UPDATE, bytes({0, 0, 0, 5}), 4 + 6 * 8},
        RangeCase{"compressor2_0_to_9_fit_one_report", 74, bytes({0, 0, 0, 9}), OPC_UPDATE, bytes({0, 0, 0, 7}),
                  4 + 8 * 6},
        RangeCase{"eq_band_15_of_11_band_output", 6, bytes({0, 0, 5, 15, 16}), OPC_ACK, {}, 1},
        RangeCase{"eq_of_output_12", 6, bytes({0, 0, 12, 0, 3}), OPC_ACK, {}, 1},
        RangeCase{"eq_bands_0_to_20_fit_one_report", 6, bytes({0, 0, 0, 0, 20}), OPC_UPDATE, bytes({0, 0, 0, 0, 7}),
                  5 + 8 * 6},
        RangeCase{"input_trim_of_input_40", 32, bytes({0, 0, 40, 41}), OPC_ACK, {}, 1},
        RangeCase{"scene_42_reads_live", 9, bytes({42, 0, 0, 0}), OPC_UPDATE, bytes({42, 0, 0, 0}), 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A setter whose range runs past the last output is not refused. Range 8..13 with six values
// stores only channels 8 and 9 and acknowledges READY. The read of 7..9 shows channel 7 still at 0
// and channels 8 and 9 at 1.
TEST_F(AmpProtocol, SetterPastLastOutputStoresTheChannelsThatExist) {
  EXPECT_EQ(hex(host.ask(CLS_DSP, 9, OPC_SET, bytes({0, 0, 8, 13, 1, 1, 1, 1, 1, 1})).payload), hex({STATUS_READY}));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 9, OPC_GET, bytes({0, 0, 7, 9})).payload), hex(bytes({0, 0, 7, 9, 0, 1, 1})));
}

// An EQ setter carrying only one value byte for band 0 is refused, and the band reads back exactly
// as before, so a short payload is not partly applied.
TEST_F(AmpProtocol, TruncatedSetterIsRefusedAndChangesNothing) {
  const Frame before = host.ask(CLS_DSP, 6, OPC_GET, bytes({0, 0, 0, 0, 0}));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 6, OPC_SET, bytes({0, 0, 0, 0, 0x03})).payload), hex({STATUS_NOT_READY}));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 6, OPC_GET, bytes({0, 0, 0, 0, 0})).payload), hex(before.payload));
}

// An unknown DSP subcommand, an unknown class and an unknown MCU command each answer not-ready and
// are each counted once. The fixture sent nothing before them, so the count is exactly 3.
TEST_F(AmpProtocol, UnknownCommandGetsNotReady) {
  EXPECT_EQ(hex(host.ask(CLS_DSP, 44, OPC_SET, bytes({1})).payload), hex({STATUS_NOT_READY}));
  EXPECT_EQ(hex(host.ask(9, 1, OPC_GET).payload), hex({STATUS_NOT_READY}));
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x0B, OPC_SET, bytes({1, 2, 3, 4})).payload), hex({STATUS_NOT_READY}));
  EXPECT_EQ(amp.with_device([](AmpDevice& d) { return d.unsupported_commands(); }), 3u);
}

// These reports go straight to write, bypassing RawHost::send. The amplifier accepts all 65 bytes
// of each but rejects the frame silently: no reply arrives, and frames_rejected counts both. A
// valid command afterwards is answered normally, so a bad frame does not leave the device's
// framing stuck.
TEST_F(AmpProtocol, GarbledReportsAreIgnored) {
  OutReport bad = build_report(CLS_DSP, 2, OPC_GET, nullptr, 0);
  bad[7] ^= 0x01;  // checksum
  EXPECT_EQ(amp.write(bad.data(), bad.size()), 65);
  OutReport nosync = build_report(CLS_DSP, 2, OPC_GET, nullptr, 0);
  nosync[1] = 0x00;
  EXPECT_EQ(amp.write(nosync.data(), nosync.size()), 65);
  EXPECT_TRUE(host.read(30).empty());
  EXPECT_EQ(amp.frames_rejected(), 2u);
  EXPECT_EQ(host.ask(CLS_DSP, 2, OPC_GET).sub, 2);
}

// Trim and volume are changed first so the reset has something to undo. After the READY ack, the
// trim of output 0 reads back 0.
TEST_F(AmpProtocol, FactoryDefaultResetsLiveSettings) {
  host.ask(CLS_DSP, 8, OPC_SET, bytes({0, 0, 0, 0, 0xF0}));
  host.ask(CLS_DSP, 2, OPC_SET, bytes({0xE0}));
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x90, OPC_SET).payload), hex({STATUS_READY}));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 8, OPC_GET, bytes({0, 0, 0, 0})).payload), hex(bytes({0, 0, 0, 0, 0})));
  // Factory attenuation 20 dB reads back as a gain of -14 dB.
  EXPECT_EQ(hex(host.ask(CLS_DSP, 2, OPC_GET).payload), hex(bytes({0xF2})));
}

// The image request names the slot, two zero bytes and a length, so asking slot 2 for 8 bytes
// returns 4 header bytes plus 8 image bytes. A DSP read whose first byte is 2 reads scene slot 2
// instead of the live settings, which is how the written bytes show up in the crossover answer.
TEST_F(AmpProtocol, SceneProfileImageRoundTrips) {
  // Write a piece of slot 2's raw image, read it back, and see it land in a request's answer.
  const Frame head = host.ask(CLS_FLASH, 0x0C, OPC_GET, bytes({2, 0, 0, 8}));
  ASSERT_EQ(head.payload.size(), 4u + 8);
  host.ask(CLS_FLASH, 0x0C, OPC_SET, bytes({2, 0, 0, 3, 0xAB, 0xCD, 0xEF}));
  const Frame back = host.ask(CLS_FLASH, 0x0C, OPC_GET, bytes({2, 0, 0, 3}));
  EXPECT_EQ(hex(back.payload), hex(bytes({2, 0, 0, 3, 0xAB, 0xCD, 0xEF})));
  // The first image bytes are the crossover entry of output 0 (the lowest subcommand first).
  EXPECT_EQ(hex(report_head(host.ask(CLS_DSP, 5, OPC_GET, bytes({2, 0, 0, 0})).payload, 7)),
            hex(bytes({2, 0, 0, 0, 0xAB, 0xCD, 0xEF})));
}

}  // namespace
}  // namespace rm::sim::test
