// Frame bytes of the worked examples and the receive state machine's rules.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/link_core.h"
#include "support/hex.h"

namespace rm {
namespace {

using test::Bytes;
using test::hex;

// One worked example: the header fields, the payload as hex text and the leading bytes of the
// 65-byte report that build_report must produce.
struct BuildCase {
  const char* name;
  uint8_t cls, subcmd, optype;
  const char* payload;
  const char* report_start;  // the rest of the 65 bytes is zero
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// The length byte is the payload length plus 3 (class, subcommand, op type), and the checksum
// negates length through payload; for main_volume_20, 04+01+02+BB+14 = D6 and 100 - D6 = 2A.
const BuildCase kBuildCases[] = {
    {"main_volume_20", CMD_DSP, 0x02, OP_SET, "14", "00 AA 55 04 01 02 BB 14 2A"},
    {"eq_band_1000hz_q2_5_minus3_5db", CMD_DSP, 0x06, OP_SET, "00 00 00 00 03 E8 02 05 0E 05",
     "00 AA 55 0D 01 06 BB 00 00 00 00 03 E8 02 05 0E 05 2C"},
    {"get_main_volume", CMD_DSP, 0x02, OP_GET, "", "00 AA 55 03 01 02 66 94"},
    {"mcu_handshake", CMD_MCU, 0x08, OP_SET, "", "00 AA 55 03 03 08 BB 37"},
};

class BuildReport : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildReport, MatchesGoldenBytes) {
  const BuildCase& c = GetParam();
  // An empty hex string gives the empty payload of the GET and handshake cases.
  const Bytes payload = hex(c.payload);
  Bytes expected = hex(c.report_start);
  // Zeros stand for the rest of the report, which build_report leaves zero.
  expected.resize(REPORT_OUT_SIZE, 0x00);
  const OutReport report = build_report(c.cls, c.subcmd, c.optype, payload.data(), payload.size());
  EXPECT_EQ(Bytes(report.begin(), report.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, BuildReport, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildReport, LargestPayloadPutsChecksumInLastByte) {
  // Values counting up from 0x90 make each payload byte distinct, so a payload shifted by one
  // position would show.
  Bytes payload(MAX_SEND_PAYLOAD);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(0x90 + i);
  const OutReport report = build_report(CMD_FLASH, 0x11, OP_SET, payload.data(), payload.size());
  // Byte 0 is the report id 00 and bytes 1 and 2 are AA 55, so byte 3 holds the length.
  EXPECT_EQ(report[3], MAX_SEND_PAYLOAD + 3);
  // Length byte through checksum sum to zero modulo 256, and the checksum sits in byte 64.
  uint8_t sum = 0;
  for (size_t i = 3; i < REPORT_OUT_SIZE; ++i) sum = static_cast<uint8_t>(sum + report[i]);
  EXPECT_EQ(sum, 0);
  // The payload starts at byte 7 and ends at byte 63, so MAX_SEND_PAYLOAD is 57, which puts the
  // checksum in byte 64.
  EXPECT_EQ(report[63], payload.back());
}

TEST(PacketChecksum, NegatesTheSumOfLengthClassAndBody) {
  const Bytes body = hex("02 DD F6");
  const uint32_t sum = packet_checksum(0x04, 0x01, body.data());
  // 04+01+02+DD+F6 = 1DA, and the low byte of its negation is 26, the checksum that ends
  // kVolumeUpdate; the full 32-bit negation is returned, not only a byte.
  EXPECT_EQ(sum & 0xFF, 0x26u);
  EXPECT_EQ(sum, 0u - (0x04u + 0x01u + 0x02u + 0xDDu + 0xF6u));
}

// ---- Receive state machine --------------------------------------------------------------------

struct Dispatch {
  uint8_t length;
  uint8_t type;
  Bytes body;  // length - 1 bytes: subcommand, op type, payload
  bool operator==(const Dispatch&) const = default;
};

void PrintTo(const Dispatch& d, std::ostream* os) {
  *os << "{len " << int(d.length) << ", type " << int(d.type) << ", body";
  for (uint8_t b : d.body) *os << ' ' << std::hex << int(b) << std::dec;
  *os << '}';
}

// A long frame: AA 55, length, class CMD_DSP, then length - 1 body bytes and the checksum.
Bytes long_frame(uint8_t length) {
  Bytes f = {0xAA, 0x55, length, CMD_DSP};
  // The checksum covers the length and class bytes as well as the body.
  uint32_t sum = length + CMD_DSP;
  // The bound i + 1 < length writes length - 1 body bytes, the size Dispatch::body expects.
  for (int i = 0; i + 1 < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(0x10 + i);
    f.push_back(b);
    sum += b;
  }
  // Negating and then truncating gives the byte that makes the frame from the length on sum to
  // zero modulo 256.
  f.push_back(static_cast<uint8_t>(0u - sum));
  return f;
}

// The same body bytes long_frame writes, for building the expected dispatch.
Bytes long_body(uint8_t length) {
  Bytes b;
  for (int i = 0; i + 1 < length; ++i) b.push_back(static_cast<uint8_t>(0x10 + i));
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Both frames check out: 04+01+02+DD+F6 gives 26, and 04+03+08+EE+0A = 107 gives F9.
const Bytes kVolumeUpdate = hex("AA 55 04 01 02 DD F6 26");
const Bytes kHandshakeAck = hex("AA 55 04 03 08 EE 0A F9");
const Dispatch kVolumeDispatch{0x04, CMD_DSP, hex("02 DD F6")};
const Dispatch kHandshakeDispatch{0x04, CMD_MCU, hex("08 EE 0A")};

struct ReceiveCase {
  const char* name;
  // Each entry is one 64-byte input report (zero padded); a longer entry is split into reports.
  std::vector<Bytes> reports;
  std::vector<Dispatch> expected;
};
void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

// Cuts a stream into REPORT_IN_SIZE chunks; the last may be short and is zero padded by the test
// body.
std::vector<Bytes> as_reports(const Bytes& stream) {
  std::vector<Bytes> out;
  for (size_t i = 0; i < stream.size(); i += REPORT_IN_SIZE)
    out.emplace_back(stream.begin() + i, stream.begin() + std::min(stream.size(), i + REPORT_IN_SIZE));
  return out;
}

std::vector<ReceiveCase> receive_cases() {
  // The frame's first four bytes end one report, the rest begins the next.
  Bytes split_first(60, 0x00);
  // Sixty zeros and then AA 55 04 01 fill the first 64-byte report exactly.
  for (size_t i = 0; i < 4; ++i) split_first.push_back(kVolumeUpdate[i]);
  const Bytes split_second(kVolumeUpdate.begin() + 4, kVolumeUpdate.end());

  Bytes bad = kVolumeUpdate;
  // Flipping the checksum's low bit makes the frame's sum nonzero, so the frame must be dropped.
  bad.back() ^= 0x01;

  const Bytes filler_62(61, 0x11);  // states 4 ... 64 of a frame that claims 62
  // The same filler follows the length-0 header, so both rejected-length cases put the real frame
  // at the same offset.
  const Bytes filler_0(61, 0x11);

  // The length-61 frame is AA 55, length, class, 60 body bytes and the checksum, 65 bytes that
  // span two reports; lengths 62 and 0 are rejected, and the volume frame behind the filler must
  // still be found.
  return {
      {"one_update", {kVolumeUpdate}, {kVolumeDispatch}},
      {"two_frames_in_one_report", {concat({kVolumeUpdate, kHandshakeAck})}, {kVolumeDispatch, kHandshakeDispatch}},
      {"frame_split_across_reports", {split_first, split_second}, {kVolumeDispatch}},
      {"bad_checksum_then_good_frame", {concat({bad, kHandshakeAck})}, {kHandshakeDispatch}},
      {"stray_aa_then_noise_waits_for_55",
       {concat({hex("AA 01 02 AA"), hex("55 04 01 02 DD F6 26")})},
       {kVolumeDispatch}},
      {"stray_aa_at_report_end_survives_padding", {hex("00 00 AA"), kVolumeUpdate}, {kVolumeDispatch}},
      {"length_61_accepted", as_reports(long_frame(61)), {Dispatch{61, CMD_DSP, long_body(61)}}},
      {"length_62_dropped_next_frame_kept",
       as_reports(concat({hex("AA 55 3E 01"), filler_62, kVolumeUpdate})),
       {kVolumeDispatch}},
      {"length_0_dropped_next_frame_kept",
       as_reports(concat({hex("AA 55 00 01"), filler_0, kVolumeUpdate})),
       {kVolumeDispatch}},
  };
}

class Receive : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(Receive, DispatchesExactlyTheValidFrames) {
  const ReceiveCase& c = GetParam();
  FrameReceiver receiver;
  std::vector<Dispatch> seen;
  // The length > 0 test keeps the body size from being computed as -1 for a zero length.
  const FrameReceiver::Handler handler = [&](uint8_t length, uint8_t type, const uint8_t* body) {
    seen.push_back(Dispatch{length, type, Bytes(body, body + (length > 0 ? length - 1 : 0))});
  };
  for (const Bytes& r : c.reports) {
    Bytes report = r;
    // Each report is padded to REPORT_IN_SIZE, as a real input report would be.
    report.resize(REPORT_IN_SIZE, 0x00);
    receiver.feed(report.data(), report.size(), handler);
  }
  EXPECT_EQ(seen, c.expected);
  EXPECT_EQ(receiver.state(), 0);  // the zero padding after the last frame leaves it hunting
}

INSTANTIATE_TEST_SUITE_P(Cases, Receive, ::testing::ValuesIn(receive_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Receive, StateSurvivesBetweenDrains) {
  FrameReceiver receiver;
  int dispatched = 0;
  const FrameReceiver::Handler handler = [&](uint8_t, uint8_t, const uint8_t*) { ++dispatched; };
  // Bytes are pushed one at a time with a drain after each, so the frame completes only if the
  // framing state carries over from one drain to the next.
  for (uint8_t b : kVolumeUpdate) {
    receiver.push(b);
    receiver.drain(handler, [] { return true; });
  }
  EXPECT_EQ(dispatched, 1);
}

TEST(Receive, DrainStopsWhenTheDeviceIsGone) {
  FrameReceiver receiver;
  int dispatched = 0;
  for (uint8_t b : kVolumeUpdate) receiver.push(b);
  // The second argument tells drain whether the device is still there; false makes it return
  // without framing, so the state stays 0.
  receiver.drain([&](uint8_t, uint8_t, const uint8_t*) { ++dispatched; }, [] { return false; });
  EXPECT_EQ(dispatched, 0);
  EXPECT_EQ(receiver.state(), 0);
  // The bytes stay in the ring and are framed by the next drain.
  receiver.drain([&](uint8_t, uint8_t, const uint8_t*) { ++dispatched; }, [] { return true; });
  EXPECT_EQ(dispatched, 1);
}

}  // namespace
}  // namespace rm
