// The device side of the firmware transfer: upgrade mode and re-enumeration, MCU blocks from the
// end, flash chunks from the start, the checks on order, versions after an MCU image, refusals.
#include <gtest/gtest.h>

#include "raw_host.h"

namespace rm::sim::test {
namespace {

// Exercises the device side of firmware upload through a raw host. MCU sub 0x01 moves the
// amplifier into its bootloader, which re-enumerates and then accepts one of three kinds of image:
// an MCU image as 36-byte blocks sent from the image's end, a bootloader image the same way but
// without re-enumeration, or a flash image as offset-tagged chunks sent from its start. Each
// transfer runs start, then pieces, then an unacknowledged finish, after which the TransferRecord
// read through with_device shows whether it completed or broke. Fault plans and options inject
// NOT_READY replies, refused starts, misordered blocks and unplugs. The sub 0x08 handshake then
// shows which firmware runs. image() derives its deterministic bytes from each index and a salt.
std::vector<uint8_t> image(size_t size, uint8_t salt) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * 31 + salt) ^ (i >> 8));
  return out;
}

std::vector<uint8_t> be32(uint32_t v) {
  // Most significant byte first, so 64 gives 00 00 00 40.
  return bytes({int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
}

class AmpFirmware : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.open()); }

  // Upgrade mode entry and the reconnection after the device has enumerated anew.
  void enter_upgrade_mode() {
    EXPECT_EQ(hex(host.ask(CLS_MCU, 0x01, OPC_SET).payload), hex({STATUS_READY}));
    // One tick past the departure delay the device has left. The dead handle must be closed before
    // reopening after the re-enumeration gap.
    clock.advance(options.departure_delay_ms + 1);
    EXPECT_FALSE(amp.present());
    amp.close();
    clock.advance(options.reenumeration_gap_ms);
    ASSERT_TRUE(host.open());
    // The first handshake byte tells the bootloader from the application.
    EXPECT_EQ(host.ask(CLS_MCU, 0x08, OPC_SET).payload.at(0), HANDSHAKE_BOOTLOADER);
  }

  // Sends an MCU image block by block from its end, as the host does; returns each block's acks.
  std::vector<std::vector<Frame>> send_mcu(const std::vector<uint8_t>& img) {
    std::vector<std::vector<Frame>> acks;
    size_t remaining = img.size();
    while (remaining > 0) {
      // The first block sent is the tail remainder whenever the size is not a multiple of 32. For
      // example, 70 bytes go as 6 at offset 64, then 32 at 32, then 32 at 0, and 1000 bytes go as
      // 8 plus 31 full blocks, 32 in all.
      const size_t n = (remaining == img.size() && img.size() % 32) ? img.size() % 32 : 32;
      remaining -= n;
      std::vector<uint8_t> payload = be32(static_cast<uint32_t>(remaining));
      payload.insert(payload.end(), img.begin() + static_cast<long>(remaining),
                     img.begin() + static_cast<long>(remaining + n));
      // Every block, even a short tail, is zero-padded to four offset bytes plus 32 data bytes.
      payload.resize(36, 0);
      // A failed send ends the loop, so fewer acks than blocks means the device vanished
      // mid-transfer.
      if (!host.send(CLS_MCU, 0x03, OPC_SET, payload)) break;  // the device is gone
      acks.push_back(host.read());
    }
    return acks;
  }

  AmpOptions options = fast_options();
  ManualClock clock;
  VirtualAmplifier amp{clock, options};
  RawHost host{amp};
};

TEST_F(AmpFirmware, EnteringUpgradeModeReEnumerates) {
  std::vector<bool> events;
  amp.set_plug_listener([&](bool present) { events.push_back(present); });
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x01, OPC_SET).payload), hex({STATUS_READY}));
  clock.advance(options.departure_delay_ms + 1);
  // Once the device has departed, enumeration finds nothing and sends on the old handle fail.
  EXPECT_TRUE(amp.enumerate(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID).empty());
  EXPECT_FALSE(host.send(CLS_DSP, 2, OPC_GET));  // the old handle is dead
  clock.advance(options.reenumeration_gap_ms);
  EXPECT_EQ(amp.enumerate(VIRTUAL_VENDOR_ID, VIRTUAL_PRODUCT_ID).size(), 1u);
  // The listener sees exactly one departure and one arrival.
  EXPECT_EQ(events, (std::vector<bool>{false, true}));
  EXPECT_FALSE(host.send(CLS_DSP, 2, OPC_GET));  // still dead until reopened
  ASSERT_TRUE(host.open());
  EXPECT_EQ(host.ask(CLS_MCU, 0x08, OPC_SET).payload.at(0), HANDSHAKE_BOOTLOADER);
  // Ordinary commands are refused by the bootloader.
  EXPECT_EQ(hex(host.ask(CLS_DSP, 2, OPC_GET).payload), hex({STATUS_NOT_READY}));
}

TEST_F(AmpFirmware, McuImageEndsWithTheVersionsOfItsHead) {
  struct Case {
    size_t size;
    size_t blocks;
  };
  // The sizes cover a short tail block, an exact multiple of 32 and a long image. Each case
  // re-enters upgrade mode on the same fixture.
  for (const Case c : {Case{70, 3}, Case{96, 3}, Case{1000, 32}}) {
    enter_upgrade_mode();
    const auto img = image(c.size, static_cast<uint8_t>(c.size));
    // The first two start bytes, 1 and 30, reappear at the end of the handshake once the new image
    // runs.
    EXPECT_EQ(hex(host.ask(CLS_MCU, 0x02, OPC_SET, bytes({1, 30, 0xA5, 0x5A})).payload), hex({STATUS_READY}));
    const auto acks = send_mcu(img);
    ASSERT_EQ(acks.size(), c.blocks);
    for (const auto& a : acks) {
      ASSERT_EQ(a.size(), 1u);
      EXPECT_EQ(hex(a[0].payload), hex({STATUS_READY}));
      EXPECT_EQ(a[0].sub, 0x03);
    }
    ASSERT_TRUE(host.send(CLS_MCU, 0x04, OPC_SET));
    // The finish gets no reply, so the test waits briefly and expects nothing.
    EXPECT_TRUE(host.read(20).empty());  // the finish command is not acknowledged
    const TransferRecord rec = amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
    EXPECT_TRUE(rec.complete);
    EXPECT_FALSE(rec.broken) << rec.error;
    EXPECT_EQ(rec.pieces, c.blocks);
    // The stored image may extend past the sent size, so only the first c.size bytes are compared.
    ASSERT_GE(rec.image.size(), c.size);
    EXPECT_EQ(hex(std::vector<uint8_t>(rec.image.begin(), rec.image.begin() + static_cast<long>(c.size))), hex(img));
    // The device restarts by itself and comes back running the new firmware.
    clock.advance(options.departure_delay_ms + options.reenumeration_gap_ms + 1);
    amp.close();
    ASSERT_TRUE(host.open());
    // The old firmware reports 1, 28 here, as the tests below show.
    EXPECT_EQ(hex(host.ask(CLS_MCU, 0x08, OPC_SET).payload), hex(bytes({0x00, 94, 1, 30})));
  }
}

TEST_F(AmpFirmware, BootloaderImageNeedsNoReEnumeration) {
  // Sub 0xA0 starts a bootloader transfer without the device leaving, and it stays present across
  // both delays.
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0xA0, OPC_SET).payload), hex({STATUS_READY}));
  clock.advance(options.departure_delay_ms + options.reenumeration_gap_ms);
  EXPECT_TRUE(amp.present());
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0xA1, OPC_SET, bytes({3, 1, 0, 0})).payload), hex({STATUS_READY}));
  // Two blocks are sent from the end, offsets 32 then 0, each filled with offset + 1.
  for (uint32_t offset : {32u, 0u}) {
    std::vector<uint8_t> block = be32(offset);
    block.resize(36, static_cast<uint8_t>(offset + 1));
    const Frame a = host.ask(CLS_MCU, 0xA2, OPC_SET, block);
    EXPECT_EQ(a.sub, 0xA2);
    EXPECT_EQ(hex(a.payload), hex({STATUS_READY}));
  }
  ASSERT_TRUE(host.send(CLS_MCU, 0xA3, OPC_SET));
  EXPECT_TRUE(host.read(20).empty());
  const TransferRecord rec = amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_EQ(rec.kind, ImageKind::Bootloader);
  EXPECT_TRUE(rec.complete);
  clock.advance(options.departure_delay_ms + 1);
  EXPECT_TRUE(amp.present());
  // The device is still present after the departure delay and gives the normal handshake.
  EXPECT_EQ(host.ask(CLS_MCU, 0x08, OPC_SET).payload.at(0), HANDSHAKE_NORMAL);
}

TEST_F(AmpFirmware, BlockOutOfOrderBreaksTheTransferAndKeepsOldFirmware) {
  enter_upgrade_mode();
  host.ask(CLS_MCU, 0x02, OPC_SET, bytes({2, 0, 0, 0}));
  std::vector<uint8_t> block = be32(64);
  block.resize(36, 0x11);
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x03, OPC_SET, block).payload), hex({STATUS_READY}));
  // Both blocks are acknowledged READY. The skipped offset shows only in the record after the
  // finish.
  block = be32(0);  // skips offset 32
  block.resize(36, 0x22);
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x03, OPC_SET, block).payload), hex({STATUS_READY}));
  ASSERT_TRUE(host.send(CLS_MCU, 0x04, OPC_SET));
  const TransferRecord rec = amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_TRUE(rec.broken);
  EXPECT_FALSE(rec.error.empty());
  clock.advance(options.departure_delay_ms + options.reenumeration_gap_ms + 1);
  amp.close();
  ASSERT_TRUE(host.open());
  // The broken transfer leaves the old version, 1 and 28.
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x08, OPC_SET).payload), hex(bytes({0x00, 94, 1, 28})));
}

TEST_F(AmpFirmware, FlashImageArrivesInChunksByOffset) {
  enter_upgrade_mode();
  const auto img = image(1234, 9);
  EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x03, OPC_SET, bytes({9, 8, 7, 6})).payload), hex({STATUS_READY}));
  size_t sent = 0;
  size_t chunks = 0;
  while (sent < img.size()) {
    // Chunks of up to 50 bytes go from the start: 1234 bytes make 24 full chunks and one of 34, 25
    // in all.
    const size_t count = std::min<size_t>(50, img.size() - sent);
    // Each payload is a four-byte offset, one count byte, then the data.
    std::vector<uint8_t> payload = be32(static_cast<uint32_t>(sent));
    payload.push_back(static_cast<uint8_t>(count));
    payload.insert(payload.end(), img.begin() + static_cast<long>(sent), img.begin() + static_cast<long>(sent + count));
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x04, OPC_SET, payload).payload), hex({STATUS_READY}));
    sent += count;
    ++chunks;
  }
  ASSERT_TRUE(host.send(CLS_FLASH, 0x05, OPC_SET));
  EXPECT_TRUE(host.read(20).empty());
  const TransferRecord rec = amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_EQ(rec.kind, ImageKind::Flash);
  EXPECT_TRUE(rec.complete);
  EXPECT_FALSE(rec.broken);
  EXPECT_EQ(rec.pieces, chunks);
  // Unlike an MCU record, the flash record holds exactly the bytes sent.
  EXPECT_EQ(hex(rec.image), hex(img));
  // The host reboots the device after a flash image.
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x8F, OPC_SET).payload), hex({STATUS_READY}));
  clock.advance(options.departure_delay_ms + 1);
  EXPECT_FALSE(amp.present());
  clock.advance(options.reenumeration_gap_ms);
  EXPECT_TRUE(amp.present());
}

TEST_F(AmpFirmware, RepeatedFlashChunkBreaksTheTransfer) {
  enter_upgrade_mode();
  host.ask(CLS_FLASH, 0x03, OPC_SET, bytes({0, 0, 0, 0}));
  std::vector<uint8_t> chunk = be32(0);
  chunk.push_back(50);
  // Four offset bytes, a count of 50, then 50 bytes of 0x33, for 55 in all.
  chunk.resize(55, 0x33);
  host.ask(CLS_FLASH, 0x04, OPC_SET, chunk);
  // The same offset again breaks the transfer, so the finish cannot complete it.
  host.ask(CLS_FLASH, 0x04, OPC_SET, chunk);
  host.send(CLS_FLASH, 0x05, OPC_SET);
  const TransferRecord rec = amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_TRUE(rec.broken);
  EXPECT_FALSE(rec.complete);
}

TEST_F(AmpFirmware, NotReadyOnABlockIsFollowedByReady) {
  enter_upgrade_mode();
  host.ask(CLS_MCU, 0x02, OPC_SET, bytes({1, 29, 0, 0}));
  FaultPlan plan;
  // 64 bytes make exactly two full blocks, and this fault matches the second one.
  plan.not_ready = CommandMatch{CLS_MCU, 0x03, 1, 1};  // the second block
  amp.set_faults(plan);
  const auto acks = send_mcu(image(64, 1));
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_EQ(hex(acks[0].at(0).payload), hex({STATUS_READY}));
  EXPECT_EQ(hex(acks[1].at(0).payload), hex({STATUS_NOT_READY}));
  // After the NOT_READY, the same block is acknowledged READY late, once the busy time has passed.
  const auto late = host.read(options.not_ready_busy_ms + 10);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].sub, 0x03);
  EXPECT_EQ(hex(late[0].payload), hex({STATUS_READY}));
  EXPECT_TRUE(amp.with_device([](AmpDevice& d) { return d.firmware().record().complete; }));
}

TEST_F(AmpFirmware, StartIsRefusedWhenConfiguredOrOutsideUpgradeMode) {
  // Outside upgrade mode the start is refused even with no fault plan.
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x02, OPC_SET, bytes({1, 30, 0, 0})).payload), hex({STATUS_NOT_READY}));
  enter_upgrade_mode();
  FaultPlan plan;
  plan.refuse_upgrade_start = true;
  amp.set_faults(plan);
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x02, OPC_SET, bytes({1, 30, 0, 0})).payload), hex({STATUS_NOT_READY}));
  // The fault refuses both MCU and flash starts.
  EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x03, OPC_SET, bytes({1, 30, 0, 0})).payload), hex({STATUS_NOT_READY}));
}

TEST_F(AmpFirmware, UnplugMidTransferLosesItAndComesBackOnOldFirmware) {
  enter_upgrade_mode();
  host.ask(CLS_MCU, 0x02, OPC_SET, bytes({1, 30, 0, 0}));
  FaultPlan plan;
  // 320 bytes make ten blocks.
  plan.unplug_after_pieces = 5;
  amp.set_faults(plan);
  const auto acks = send_mcu(image(320, 3));
  // The fifth send succeeds but gets no reply because the device is gone. The sixth send fails and
  // ends send_mcu.
  ASSERT_EQ(acks.size(), 5u);  // the sixth write fails at once
  EXPECT_EQ(acks[3].size(), 1u);
  EXPECT_TRUE(acks[4].empty());  // gone on the fifth block
  EXPECT_FALSE(amp.present());
  const TransferRecord rec = amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  // Only four pieces reached the record, since the fifth was lost with the unplug.
  EXPECT_EQ(rec.pieces, 4u);
  EXPECT_FALSE(rec.complete);
  amp.plug_in();
  // The dead handle must be closed before reopening finds the old firmware.
  amp.close();
  ASSERT_TRUE(host.open());
  EXPECT_EQ(hex(host.ask(CLS_MCU, 0x08, OPC_SET).payload), hex(bytes({0x00, 94, 1, 28})));
}

TEST_F(AmpFirmware, MisorderedBlockIsRefusedWithNothingAfterIt) {
  enter_upgrade_mode();
  host.ask(CLS_MCU, 0x02, OPC_SET, bytes({1, 30, 0, 0}));
  FaultPlan plan;
  // Index 1 matches the second of the three blocks that 96 bytes make.
  plan.misorder_piece = CommandMatch{CLS_MCU, 0x03, 1};
  amp.set_faults(plan);
  const auto acks = send_mcu(image(96, 5));
  ASSERT_EQ(acks.size(), 3u);
  EXPECT_EQ(hex(acks[0].at(0).payload), hex({STATUS_READY}));
  ASSERT_EQ(acks[1].size(), 1u);
  EXPECT_EQ(hex(acks[1][0].payload), hex({STATUS_NOT_READY}));
  // All acks were collected during send_mcu. Advancing the clock gives any late READY for the
  // refused block time to arrive before the read below.
  clock.advance(options.not_ready_busy_ms + 100);
  EXPECT_EQ(acks[2].size(), 1u) << "the block after it is answered as any out-of-order block";
  EXPECT_TRUE(host.read().empty()) << "no late ACK_READY for the refused block";
  EXPECT_TRUE(amp.with_device([](AmpDevice& d) { return d.firmware().record().broken; }));
}

// With the bootloader option a transfer cut short leaves the device in its bootloader until one
// completes; without it the device comes back on its old firmware.
TEST(AmpFirmwareBootloader, InterruptedTransferComesBackInTheBootloaderUntilOneCompletes) {
  // Each pass builds its own clock, amplifier and host, so the option is in force from
  // construction.
  for (const bool stays : {true, false}) {
    ManualClock clock;
    AmpOptions options = fast_options();
    options.bootloader_after_interrupted_transfer = stays;
    VirtualAmplifier amp{clock, options};
    RawHost host{amp};
    ASSERT_TRUE(host.open());
    // The upgrade-mode reply goes unchecked. Waiting out both delays and reopening lands in the
    // bootloader.
    host.ask(CLS_MCU, 0x01, OPC_SET);
    clock.advance(options.departure_delay_ms + options.reenumeration_gap_ms + 1);
    amp.close();
    ASSERT_TRUE(host.open());
    host.ask(CLS_FLASH, 0x03, OPC_SET, bytes({1, 2, 3, 4}));
    std::vector<uint8_t> chunk = be32(0);
    chunk.push_back(50);
    chunk.resize(55, 0x5A);
    host.ask(CLS_FLASH, 0x04, OPC_SET, chunk);
    // One flash chunk is sent, then the device is unplugged before any finish.
    amp.plug_out();
    amp.plug_in();
    amp.close();
    ASSERT_TRUE(host.open());
    const uint8_t expected = stays ? HANDSHAKE_BOOTLOADER : HANDSHAKE_NORMAL;
    EXPECT_EQ(host.ask(CLS_MCU, 0x08, OPC_SET).payload.at(0), expected) << stays;
    if (!stays) continue;
    // A complete transfer and the reboot bring the application back.
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x03, OPC_SET, bytes({1, 2, 3, 4})).payload), hex({STATUS_READY}));
    EXPECT_EQ(hex(host.ask(CLS_FLASH, 0x04, OPC_SET, chunk).payload), hex({STATUS_READY}));
    ASSERT_TRUE(host.send(CLS_FLASH, 0x05, OPC_SET));
    // After the finish, sub 0x8F reboots the device into the application.
    host.ask(CLS_MCU, 0x8F, OPC_SET);
    clock.advance(options.departure_delay_ms + options.reenumeration_gap_ms + 1);
    amp.close();
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.ask(CLS_MCU, 0x08, OPC_SET).payload.at(0), HANDSHAKE_NORMAL);
  }
}

}  // namespace
}  // namespace rm::sim::test
