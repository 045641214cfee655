// Scenes in flash: save, load, select, delete, names, current scene and valid mask.
#include <gtest/gtest.h>

#include "raw_host.h"

namespace rm::sim::test {
namespace {

// The helpers work on outputs 0 and 1 of the trim command, with scene byte 0 addressing the live
// settings. valid_mask joins two payload bytes big-endian. at() turns a short reply into a failed
// test rather than a read past the end.
class AmpScenes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.open()); }
  std::vector<uint8_t> live_trim() { return host.ask(CLS_DSP, 8, OPC_GET, bytes({0, 0, 0, 1})).payload; }
  void set_live_trim(int a, int b) { host.ask(CLS_DSP, 8, OPC_SET, bytes({0, 0, 0, 1, a, b})); }
  uint16_t valid_mask() {
    const auto p = host.ask(CLS_FLASH, 0x0F, OPC_GET).payload;
    return static_cast<uint16_t>(p.at(0) << 8 | p.at(1));
  }
  int current_scene() { return host.ask(CLS_FLASH, 0x0E, OPC_GET).payload.at(0); }

  ManualClock clock;
  VirtualAmplifier amp{clock, fast_options()};
  RawHost host{amp};
};

// Saving with second byte 0 copies live into slot 3 and acknowledges with READY and the slot
// number. It also sets bit slot - 1 of the valid mask (bit 2 for slot 3) and makes 3 the current
// scene. A read with scene byte 3 returns the saved trims, and slot 4 stays different from live.
TEST_F(AmpScenes, SaveCopiesLiveIntoSlotAndAcknowledgesWithSlot) {
  set_live_trim(3, 6);  // attenuations, read back as gains FD FA
  const Frame ackf = host.ask(CLS_FLASH, 0x08, OPC_SET, bytes({3, 0}));
  EXPECT_EQ(ackf.op, OPC_ACK);
  EXPECT_EQ(hex(ackf.payload), hex(bytes({STATUS_READY, 3})));
  EXPECT_EQ(valid_mask(), 1u << 2);
  EXPECT_EQ(current_scene(), 3);
  EXPECT_EQ(hex(host.ask(CLS_DSP, 8, OPC_GET, bytes({3, 0, 0, 1})).payload), hex(bytes({3, 0, 0, 1, 0xFD, 0xFA})));
  EXPECT_TRUE(amp.with_device([](AmpDevice& d) { return d.slot(3) == d.live() && !(d.slot(4) == d.live()); }));
}

// With second byte 1, the save marks slot 6 valid (bit 5) but keeps the values written straight
// into it, FD FA. It does not copy the live 0x10 and 0x0F, which still read F0 F1.
TEST_F(AmpScenes, ImmediateSaveKeepsTheSlotAsWritten) {
  host.ask(CLS_DSP, 8, OPC_SET, bytes({6, 0, 0, 1, 3, 6}));  // written to slot 6 by its scene number
  set_live_trim(0x10, 0x0F);
  EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x08, OPC_SET, bytes({6, 1})).payload), hex(bytes({STATUS_READY, 6})));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 8, OPC_GET, bytes({6, 0, 0, 1})).payload), hex(bytes({6, 0, 0, 1, 0xFD, 0xFA})));
  EXPECT_EQ(hex(live_trim()), hex(bytes({0, 0, 0, 1, 0xF0, 0xF1})));
  EXPECT_EQ(valid_mask(), 1u << 5);
}

// Load with second byte 0 overwrites the zeroed live trims with slot 5's values and makes 5 the
// current scene. The ack has the same shape as save's: status, then slot.
TEST_F(AmpScenes, LoadCopiesSlotIntoLive) {
  set_live_trim(3, 6);  // attenuations, read back as gains FD FA
  host.ask(CLS_FLASH, 0x08, OPC_SET, bytes({5, 0}));
  set_live_trim(0x00, 0x00);
  EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x09, OPC_SET, bytes({5, 0})).payload), hex(bytes({STATUS_READY, 5})));
  EXPECT_EQ(hex(live_trim()), hex(bytes({0, 0, 0, 1, 0xFD, 0xFA})));
  EXPECT_EQ(current_scene(), 5);
}

// Load with second byte FF only selects slot 2. The live trims keep the values set after the save,
// and a DSP read with scene byte FF is routed to the selected slot.
TEST_F(AmpScenes, SelectLeavesLiveAloneAndRoutesReadsToTheSlot) {
  set_live_trim(3, 6);  // attenuations, read back as gains FD FA
  host.ask(CLS_FLASH, 0x08, OPC_SET, bytes({2, 0}));
  set_live_trim(0x10, 0x0F);
  host.ask(CLS_FLASH, 0x09, OPC_SET, bytes({2, 0xFF}));
  EXPECT_EQ(amp.with_device([](AmpDevice& d) { return d.selected_slot(); }), 2);
  EXPECT_EQ(hex(live_trim()), hex(bytes({0, 0, 0, 1, 0xF0, 0xF1})));
  EXPECT_EQ(hex(host.ask(CLS_DSP, 8, OPC_GET, bytes({0xFF, 0, 0, 1})).payload),
            hex(bytes({0xFF, 0, 0, 1, 0xFD, 0xFA})));
}

// Delete clears the slot's mask bit and drops the current scene from 4 to 0. It also returns the
// name to 16 bytes of FF, the unwritten pattern, not the zeros an empty name stores.
TEST_F(AmpScenes, DeleteErasesSlotAndName) {
  host.ask(CLS_FLASH, 0x0B, OPC_SET, bytes({4, 3, 'C', 'a', 'r'}));
  host.ask(CLS_FLASH, 0x08, OPC_SET, bytes({4, 0}));
  ASSERT_EQ(valid_mask(), 1u << 3);
  const Frame ackf = host.ask(CLS_FLASH, 0x0A, OPC_SET, bytes({4}));
  EXPECT_EQ(hex(ackf.payload), hex(bytes({STATUS_READY, 4})));
  EXPECT_EQ(valid_mask(), 0u);
  EXPECT_EQ(current_scene(), 0);
  const auto name = host.ask(CLS_FLASH, 0x0B, OPC_GET, bytes({4})).payload;
  EXPECT_EQ(hex(name), hex(std::vector<uint8_t>{4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The name payload is the slot, the length, then the characters. Stored names are 16 bytes:
// shorter ones are padded with zeros, an empty one becomes 16 zeros, and a 26-character name keeps
// its first 16.
TEST_F(AmpScenes, NamesAreStoredPaddedAndCut) {
  struct Case {
    uint8_t slot;
    std::string name;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {1, "", std::string(16, '\0')},
      {2, "Test", std::string("Test") + std::string(12, '\0')},
      {10, "A name longer than sixteen", "A name longer th"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> payload = {c.slot, static_cast<uint8_t>(c.name.size())};
    payload.insert(payload.end(), c.name.begin(), c.name.end());
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x0B, OPC_SET, payload).payload), hex({STATUS_READY}));
    std::vector<uint8_t> expected = {c.slot};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x0B, OPC_GET, bytes({c.slot})).payload), hex(expected)) << c.name;
  }
}

// Slots 0, 11 and FF are refused by both save and delete, each answering not-ready with the slot
// echoed, and none sets a mask bit. FF is still accepted as a DSP scene byte, where it addresses
// the selected slot.
TEST_F(AmpScenes, SlotNumbersOutsideOneToTenAreRefused) {
  for (uint8_t slot : {0, 11, 0xFF}) {
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x08, OPC_SET, bytes({slot, 0})).payload), hex(bytes({STATUS_NOT_READY, slot})));
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x0A, OPC_SET, bytes({slot})).payload), hex(bytes({STATUS_NOT_READY, slot})));
  }
  EXPECT_EQ(valid_mask(), 0u);
}

// Slot 7 was never saved, yet loading it is not refused: live takes the factory trims, which read
// back as 0 0.
TEST_F(AmpScenes, LoadingAnErasedSlotGivesFactorySettings) {
  set_live_trim(0xF0, 0xF1);
  host.ask(CLS_FLASH, 0x09, OPC_SET, bytes({7, 0}));
  EXPECT_EQ(hex(live_trim()), hex(bytes({0, 0, 0, 1, 0, 0})));
}

}  // namespace
}  // namespace rm::sim::test
