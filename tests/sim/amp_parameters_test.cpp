// Every kind of stored parameter: a setter is acknowledged with ACK_READY and the matching
// request returns exactly the bytes the device must report, in the reply layout.
#include <gtest/gtest.h>

#include "raw_host.h"

namespace rm::sim::test {
namespace {

// Checks that each stored parameter kind round-trips through the raw host. Every SetGetCase gives
// a class, a setter sub and payload, a request sub and payload, and the exact reply expected after
// the set. For each case a fresh amplifier is read first, to prove the factory reply differs. It
// is then set, with an ack that must echo class and sub and carry STATUS_READY, and read again.
// Several cases show the device reshaping the bytes written: attenuations come back negated,
// tenths become hundredths, and channel lists are packed into nibbles or bits. A separate test
// checks that a value written to one scene slot or source shows up nowhere else.
struct SetGetCase {
  const char* name;
  uint8_t cls;
  uint8_t set_sub;
  std::vector<uint8_t> set_payload;
  uint8_t get_sub;
  std::vector<uint8_t> get_payload;
  std::vector<uint8_t> expected_reply;
};

// In the sub 40 case, mix trims for inputs 2 and 3 are written at entry 7, and input 3 is read
// back through sub 36, giving its 0xFD. The memory word goes in and out little-endian, 0x12345678
// as 78 56 34 12.
const std::vector<SetGetCase>& cases() {
  // Some replies differ from what was set. Trim attenuations 3, 6, 0, 1 come back negated as 0xFD,
  // 0xFA, 0x00, 0xFF. An EQ Q of 2 and 5 tenths returns as 2 and 0x32 hundredths. Link channels 0,
  // 1, 2, 3 pack into nibbles 0x01 0x23. Remap outputs 0 and 3 become the mask 0x0009. One bypass
  // byte reads back as 1 for each of outputs 0..2. A filter request returns two four-byte entries,
  // and the one not written keeps its factory bytes.
  static const std::vector<SetGetCase> table = {
      // Output channels (scene, source, first, last, entries).
      {"delay", CLS_DSP, 7, bytes({0, 0, 2, 3, 0x01, 0x00, 0xFA, 0x05, 0x01, 0xF4}), 7, bytes({0, 0, 2, 3}),
       bytes({0, 0, 2, 3, 0x01, 0x00, 0xFA, 0x05, 0x01, 0xF4})},
      {"trim", CLS_DSP, 8, bytes({0, 0, 2, 5, 0x03, 0x06, 0x00, 0x01}), 8, bytes({0, 0, 2, 5}),
       bytes({0, 0, 2, 5, 0xFD, 0xFA, 0x00, 0xFF})},
      {"mute", CLS_DSP, 9, bytes({0, 0, 0, 2, 1, 0, 1}), 9, bytes({0, 0, 0, 2}), bytes({0, 0, 0, 2, 1, 0, 1})},
      {"phase", CLS_DSP, 10, bytes({0, 0, 4, 5, 1, 1}), 10, bytes({0, 0, 4, 5}), bytes({0, 0, 4, 5, 1, 1})},
      {"channel type", CLS_DSP, 13, bytes({0, 0, 9, 9, 0x18}), 13, bytes({0, 0, 9, 9}), bytes({0, 0, 9, 9, 0x18})},
      {"eq bypass", CLS_DSP, 18, bytes({0, 0, 1, 1, 1}), 18, bytes({0, 0, 1, 1}), bytes({0, 0, 1, 1, 1})},
      {"solo", CLS_DSP, 52, bytes({0, 0, 3, 3, 1}), 52, bytes({0, 0, 3, 3}), bytes({0, 0, 3, 3, 1})},
      {"hpf q mode", CLS_DSP, 55, bytes({0, 0, 0, 1, 2, 3}), 55, bytes({0, 0, 0, 1}), bytes({0, 0, 0, 1, 2, 3})},
      {"lpf q mode", CLS_DSP, 56, bytes({0, 0, 8, 9, 1, 2}), 56, bytes({0, 0, 8, 9}), bytes({0, 0, 8, 9, 1, 2})},
      {"speaker distance", CLS_DSP, 67, bytes({0, 0, 3, 3, 0x01, 0x2C}), 67, bytes({0, 0, 3, 3}),
       bytes({0, 0, 3, 3, 0x01, 0x2C})},
      {"compressor on", CLS_DSP, 73, bytes({0, 0, 6, 7, 1, 0}), 73, bytes({0, 0, 6, 7}), bytes({0, 0, 6, 7, 1, 0})},
      {"compressor 2", CLS_DSP, 74, bytes({0, 0, 1, 1, 0xEC, 0xFB, 0x00, 0x0A, 0x01, 0x05}), 74, bytes({0, 0, 1, 1}),
       bytes({0, 0, 1, 1, 0xEC, 0xFB, 0x00, 0x0A, 0x01, 0x05})},
      {"high-pass filter (filter 2)", CLS_DSP, 5, bytes({0, 0, 1, 2, 2, 0x00, 0x50, 3}), 5, bytes({0, 0, 1, 1}),
       bytes({0, 0, 1, 1, 2, 0x00, 0x50, 3, 1, 0x4E, 0x20, 1})},
      {"low-pass filter (filter 1)", CLS_DSP, 5, bytes({0, 0, 2, 1, 1, 0x1F, 0x40, 2}), 5, bytes({0, 0, 2, 2}),
       bytes({0, 0, 2, 2, 1, 0x00, 0x14, 1, 1, 0x1F, 0x40, 2})},
      {"eq band, Q tenths kept as hundredths", CLS_DSP, 6,
       bytes({0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x02, 0x05, 0x0E, 0x05}), 6, bytes({0, 0, 0, 0, 0}),
       bytes({0, 0, 0, 0, 0, 0x03, 0xE8, 0x02, 0x32, 0x0E, 0x05})},
      {"eq band of an 11-band output", CLS_DSP, 6, bytes({0, 0, 7, 10, 0x3A, 0x98, 0, 7, 0x2E, 5}), 6,
       bytes({0, 0, 7, 10, 10}), bytes({0, 0, 7, 10, 10, 0x3A, 0x98, 0, 70, 0x2E, 5})},
      {"compressor", CLS_DSP, 62, bytes({0, 0, 2, 0, 50, 5, 4, 0, 1, 5, 0x00, 0x14, 0x01, 0xF4}), 62,
       bytes({0, 0, 2, 2}), bytes({0, 0, 2, 2, 0, 50, 5, 4, 0, 1, 5, 0x00, 0x14, 0x01, 0xF4})},
      {"channel link", CLS_DSP, 14, bytes({0, 1, 2, 0, 1, 2, 3}), 14, bytes({0}), bytes({0, 1, 0x01, 0x23, 0, 0, 0})},
      {"trim link", CLS_DSP, 48, bytes({0, 1, 1, 4, 5}), 48, bytes({0}), bytes({0, 1, 0x45, 0, 0, 0, 0})},
      {"delay link", CLS_DSP, 49, bytes({0, 1, 1, 8, 9}), 49, bytes({0}), bytes({0, 1, 0x89, 0, 0, 0, 0})},
      {"lock", CLS_DSP, 15, bytes({0, 1}), 15, bytes({0}), bytes({0, 1})},
      {"bypass", CLS_DSP, 16, bytes({0, 0, 1}), 16, bytes({0, 0, 0, 2}), bytes({0, 0, 0, 2, 1, 1, 1})},
      {"bridge", CLS_DSP, 76, bytes({0, 0, 5, 1, 0, 1, 0, 0}), 76, bytes({0, 0, 5}), bytes({0, 0, 5, 1, 0, 1, 0, 0})},
      // Sources, inputs and mixer.
      {"mix mask of source 2", CLS_DSP, 11, bytes({0, 2, 3, 3, 0x02, 0x01}), 11, bytes({0, 2, 3, 3}),
       bytes({0, 2, 3, 3, 0x02, 0x01})},
      {"remap", CLS_DSP, 12, bytes({0, 1, 4, 0, 3}), 12, bytes({0, 1, 4, 4}), bytes({0, 1, 4, 4, 0x00, 0x09})},
      {"input trim", CLS_DSP, 32, bytes({0, 4, 4, 5, 0xFD, 0x03}), 32, bytes({0, 4, 4, 5}),
       bytes({0, 4, 4, 5, 0xFD, 0x03})},
      {"input mute", CLS_DSP, 33, bytes({0, 4, 0, 1, 1, 0}), 33, bytes({0, 4, 0, 1}), bytes({0, 4, 0, 1, 1, 0})},
      {"input phase", CLS_DSP, 34, bytes({0, 5, 7, 7, 1}), 34, bytes({0, 5, 7, 7}), bytes({0, 5, 7, 7, 1})},
      {"input eq", CLS_DSP, 35, bytes({0, 1, 2, 3, 3, 0x00, 0x64, 1, 4, 0x18, 5}), 35, bytes({0, 1, 2, 3, 3}),
       bytes({0, 1, 2, 3, 3, 0x00, 0x64, 1, 40, 0x18, 5})},
      {"input mix trim", CLS_DSP, 36, bytes({0, 1, 2, 4, 5, 0xFE, 0x03}), 36, bytes({0, 1, 2, 4, 5}),
       bytes({0, 1, 2, 4, 5, 0xFE, 0x03})},
      {"input mix trim by input", CLS_DSP, 40, bytes({0, 1, 2, 3, 7, 0xFC, 0xFD}), 36, bytes({0, 1, 3, 7, 7}),
       bytes({0, 1, 3, 7, 7, 0xFD})},
      {"mix type", CLS_DSP, 54, bytes({0, 3, 2}), 54, bytes({0, 3}), bytes({0, 3, 2})},
      {"mix type 2", CLS_DSP, 0x83, bytes({0, 3, 1}), 0x83, bytes({0, 3}), bytes({0, 3, 1})},
      {"cross-source mix", CLS_DSP, 71, bytes({0, 1, 2, 3, 4, 5}), 71, bytes({0, 1, 2, 0, 0, 0}),
       bytes({0, 1, 2, 3, 4, 5})},
      {"cross-source mix, second form", CLS_DSP, 77, bytes({0, 1, 3, 4, 2}), 77, bytes({0, 1, 0, 0, 2}),
       bytes({0, 1, 3, 4, 2})},
      {"memory word, little-endian", CLS_DSP, 66, bytes({0x10, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}), 66,
       bytes({0x10, 0, 0, 0, 0, 0, 0, 0}), bytes({0x10, 0, 0, 0, 0x78, 0x56, 0x34, 0x12})},
      // Device-wide values.
      {"main volume", CLS_DSP, 2, bytes({16}), 2, {}, bytes({0xF6})},  // attenuation 16 -> -10 dB
      {"subwoofer volume", CLS_DSP, 3, bytes({0xFB}), 3, {}, bytes({0xFB})},
      {"main mute", CLS_DSP, 4, bytes({1}), 4, {}, bytes({1})},
      {"amp mute", CLS_DSP, 63, bytes({1}), 63, {}, bytes({1})},
      {"source", CLS_DSP, 1, bytes({0x55}), 1, {}, bytes({0x55})},
      {"input threshold", CLS_DSP, 38, bytes({0xC4}), 38, bytes({0, 0}), bytes({0xC4})},
      {"remote channel", CLS_DSP, 50, bytes({0x01, 0x02}), 50, {}, bytes({0x01, 0x02})},
      {"speaker config", CLS_DSP, 53, bytes({3}), 53, {}, bytes({3})},
      {"factory preset mode", CLS_DSP, 57, bytes({2}), 57, {}, bytes({2})},
      {"setup mode", CLS_DSP, 58, bytes({1}), 58, {}, bytes({1})},
      {"dsp effects", CLS_DSP, 59, bytes({0, 0}), 59, {}, bytes({0})},
      {"mix source", CLS_DSP, 68, bytes({0x57}), 68, {}, bytes({0x57})},
      {"remote outputs", CLS_DSP, 69, bytes({0, 1}), 69, {}, bytes({0, 1})},
      {"impedance", CLS_DSP, 75, bytes({1}), 75, {}, bytes({1})},
      {"noise gate", CLS_DSP, 78, bytes({1}), 78, {}, bytes({1})},
      {"power-off delay", CLS_MCU, 0x91, bytes({0x05, 0xDC}), 0x91, {}, bytes({0x05, 0xDC})},
      {"acc delay", CLS_MCU, 0x92, bytes({0xFD}), 0x92, {}, bytes({0xFD})},
      {"usb power pin", CLS_MCU, 0x95, bytes({1}), 0x95, {}, bytes({1})},
      {"password", CLS_MCU, 0x0D, bytes({2, 'a', 'b', 1, 'r'}), 0x0D, {}, bytes({2, 'a', 'b', 1, 'r'})},
      {"karaoke echo delay", CLS_KTV, 5, bytes({0x01, 0x2C}), 5, {}, bytes({0x01, 0x2C})},
      {"karaoke bass", CLS_KTV, 9, bytes({0xFD}), 9, {}, bytes({0xFD})},
      {"karaoke mic volume", CLS_KTV, 1, bytes({77}), 1, {}, bytes({77})},
  };
  // The function-local static is built once, on first use, and every caller shares it.
  return table;
}

// gtest prints a failing case by its name instead of by its raw bytes.
void PrintTo(const SetGetCase& c, std::ostream* os) { *os << c.name; }

class SetThenGet : public ::testing::TestWithParam<SetGetCase> {};

TEST_P(SetThenGet, RequestReturnsWhatTheSetterStored) {
  const SetGetCase& c = GetParam();
  // Each case gets its own clock, amplifier and host, so no earlier set leaks into its factory
  // read.
  ManualClock clock;
  VirtualAmplifier amp(clock, fast_options());
  RawHost host(amp);
  ASSERT_TRUE(host.open());

  const Frame before = host.ask(c.cls, c.get_sub, OPC_GET, c.get_payload);
  ASSERT_EQ(before.op, OPC_UPDATE);
  // Without this check, a setter that did nothing would still pass whenever the factory value
  // already matched.
  ASSERT_NE(hex(before.payload), hex(c.expected_reply)) << "factory value already equals the test value";

  const Frame ackf = host.ask(c.cls, c.set_sub, OPC_SET, c.set_payload);
  EXPECT_EQ(ackf.cls, c.cls);
  EXPECT_EQ(ackf.sub, c.set_sub);
  EXPECT_EQ(ackf.op, OPC_ACK);
  EXPECT_EQ(hex(ackf.payload), hex({STATUS_READY}));

  const Frame reply = host.ask(c.cls, c.get_sub, OPC_GET, c.get_payload);
  EXPECT_EQ(reply.cls, c.cls);
  EXPECT_EQ(reply.sub, c.get_sub);
  EXPECT_EQ(reply.op, OPC_UPDATE);
  EXPECT_EQ(hex(reply.payload), hex(c.expected_reply));
}

// Case names become test names by turning every non-alphanumeric character into '_', so "eq
// bypass" becomes eq_bypass. gtest needs these names unique, so two case names differing only in
// punctuation would clash.
INSTANTIATE_TEST_SUITE_P(EveryKind, SetThenGet, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<SetGetCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A value set for one scene slot or source is read back there and nowhere else.
TEST(SceneAddressing, SlotAndSourceAreKeptApart) {
  ManualClock clock;
  VirtualAmplifier amp(clock, fast_options());
  RawHost host(amp);
  ASSERT_TRUE(host.open());
  // First byte 0 is the live slot, read before anything is written to slot 4.
  const Frame live_before = host.ask(CLS_DSP, 8, OPC_GET, bytes({0, 0, 0, 0}));
  host.ask(CLS_DSP, 8, OPC_SET, bytes({4, 0, 0, 0, 0x0F}));  // attenuation 15, reported as -15
  EXPECT_EQ(hex(host.ask(CLS_DSP, 8, OPC_GET, bytes({4, 0, 0, 0})).payload), hex(bytes({4, 0, 0, 0, 0xF1})));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 8, OPC_GET, bytes({0, 0, 0, 0})).payload), hex(live_before.payload));

  // Source 0's mix mask for channel 3 is read before source 2's mask is written.
  const Frame other_source = host.ask(CLS_DSP, 11, OPC_GET, bytes({0, 0, 3, 3}));
  host.ask(CLS_DSP, 11, OPC_SET, bytes({0, 2, 3, 3, 0x02, 0x01}));
  // Writing source 2 leaves source 0's reply unchanged.
  EXPECT_EQ(hex(host.ask(CLS_DSP, 11, OPC_GET, bytes({0, 0, 3, 3})).payload), hex(other_source.payload));
}

}  // namespace
}  // namespace rm::sim::test
