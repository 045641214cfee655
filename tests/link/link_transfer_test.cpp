// Firmware transfers of generated images driven through SendCtrlCommand and ReadReply, in the
// order the upgrade uses: upgrade mode, reconnection, start with HEAD, blocks or chunks, finish.
#include <gtest/gtest.h>

#include "link_rig.h"

namespace rm::sim::test {
namespace {

struct Ack {
  uint8_t cls, sub, status;
};

class LinkTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.link.set_upgrade_ack_hook([this](uint8_t cls, uint8_t sub, uint8_t op, const uint8_t* p, size_t n) {
      if (op == OP_ACK && n > 0) acks.push_back(Ack{cls, sub, p[0]});
    });
    ASSERT_TRUE(rig.connect());
  }

  static std::vector<uint8_t> image(size_t size, uint8_t salt) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 7 + salt);
    return out;
  }

  bool send(uint8_t cls, uint8_t sub, const std::vector<uint8_t>& payload) {
    return rig.link.SendCtrlCommand(cls, sub, OP_SET, payload.data(), static_cast<uint8_t>(payload.size()));
  }

  // Reads acknowledgements until one that is not ACK_NOT_READY, as the upgrade step does.
  bool await_ack() {
    for (int i = 0; i < 3; ++i) {
      const size_t before = acks.size();
      if (!rig.link.ReadReply(READ_TIMEOUT_DEFAULT)) return false;
      if (acks.size() > before && acks.back().status != ACK_NOT_READY) return true;
    }
    return false;
  }

  // Upgrade mode, then the reconnection after the device has enumerated anew.
  void enter_upgrade_mode() {
    ASSERT_TRUE(rig.link.MCU_Enter_Upg_Mode());
    ASSERT_FALSE(acks.empty());
    EXPECT_EQ(acks.back().status, ACK_READY);
    rig.link.close(false);
    rig.clock.advance(8000);
    ASSERT_TRUE(rig.connect());
  }

  static std::vector<uint8_t> offset_bytes(size_t offset) {
    return {static_cast<uint8_t>(offset >> 24), static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8),
            static_cast<uint8_t>(offset)};
  }

  // Sends the MCU image from its end to its start; false when a block went unacknowledged.
  bool send_mcu_blocks(const std::vector<uint8_t>& img) {
    size_t remaining = img.size();
    while (remaining > 0) {
      const size_t n = (remaining == img.size() && img.size() % 32) ? img.size() % 32 : 32;
      remaining -= n;
      std::vector<uint8_t> payload = offset_bytes(remaining);
      payload.insert(payload.end(), img.begin() + static_cast<long>(remaining),
                     img.begin() + static_cast<long>(remaining + n));
      payload.resize(36, 0);
      if (!send(CMD_MCU, 0x03, payload) || !await_ack()) return false;
    }
    return true;
  }

  // The link's idle thread moves the manual clock while the test thread reads. The amplifier leaves
  // the bus a while after acknowledging upgrade mode; on a slow (sanitized) run a short while could
  // pass before the acknowledgement is read, and the departure would take it along.
  static AmpOptions rig_options() {
    AmpOptions o = LinkRig::fast_rig_options();
    o.departure_delay_ms = 2000;
    return o;
  }

  LinkRig rig{rig_options()};
  std::vector<Ack> acks;
};

TEST_F(LinkTransfer, McuImageWithANotReadyBlockInstallsItsVersions) {
  enter_upgrade_mode();
  FaultPlan plan;
  plan.not_ready = CommandMatch{CMD_MCU, 0x03, 2, 1};
  rig.amp.set_faults(plan);
  const auto img = image(1000, 3);
  ASSERT_TRUE(send(CMD_MCU, 0x02, {1, 30, 0x12, 0x34}));
  ASSERT_TRUE(await_ack());
  EXPECT_EQ(acks.back().sub, 0x02);
  acks.clear();
  ASSERT_TRUE(send_mcu_blocks(img));
  ASSERT_TRUE(send(CMD_MCU, 0x04, {}));

  size_t not_ready = 0;
  for (const Ack& a : acks) not_ready += a.status == ACK_NOT_READY;
  EXPECT_EQ(not_ready, 1u);
  EXPECT_EQ(acks.size(), 32u + 1);  // one per block plus the extra NOT_READY
  const TransferRecord rec = rig.amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_TRUE(rec.complete);
  EXPECT_FALSE(rec.broken) << rec.error;
  EXPECT_EQ(std::vector<uint8_t>(rec.image.begin(), rec.image.begin() + 1000), img);

  // The device restarts by itself and reports the versions of the image's HEAD.
  rig.link.close(false);
  rig.clock.advance(8000);
  ASSERT_TRUE(rig.connect());
  rig.take();
  ASSERT_TRUE(rig.link.Hand_Connect());
  const auto msgs = rig.take();
  const auto info = records<McuInfo>(msgs, WM_READ_MCU_VALUE, 0x08);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0]->master_version, 1u);
  EXPECT_EQ(info[0]->slave_version, 30u);
}

TEST_F(LinkTransfer, FlashImageInChunksThenReboot) {
  enter_upgrade_mode();
  const auto img = image(2024, 11);
  ASSERT_TRUE(send(CMD_FLASH, 0x03, {2, 0, 0, 1}));
  ASSERT_TRUE(await_ack());
  size_t sent = 0;
  while (sent < img.size()) {
    const size_t count = std::min<size_t>(50, img.size() - sent);
    std::vector<uint8_t> payload = offset_bytes(sent);
    payload.push_back(static_cast<uint8_t>(count));
    payload.insert(payload.end(), img.begin() + static_cast<long>(sent), img.begin() + static_cast<long>(sent + count));
    ASSERT_TRUE(send(CMD_FLASH, 0x04, payload));
    ASSERT_TRUE(await_ack());
    EXPECT_EQ(acks.back().sub, 0x04);
    sent += count;
  }
  ASSERT_TRUE(send(CMD_FLASH, 0x05, {}));
  ASSERT_TRUE(rig.link.MCU_Reboot_Ctrl());
  const TransferRecord rec = rig.amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_EQ(rec.kind, ImageKind::Flash);
  EXPECT_TRUE(rec.complete);
  EXPECT_EQ(rec.pieces, 41u);
  EXPECT_EQ(rec.image, img);
}

TEST_F(LinkTransfer, UnplugInTheMiddleOfATransfer) {
  enter_upgrade_mode();
  FaultPlan plan;
  plan.unplug_after_pieces = 3;
  rig.amp.set_faults(plan);
  ASSERT_TRUE(send(CMD_MCU, 0x02, {1, 30, 0, 0}));
  ASSERT_TRUE(await_ack());
  EXPECT_FALSE(send_mcu_blocks(image(320, 1)));
  EXPECT_FALSE(send(CMD_MCU, 0x03, std::vector<uint8_t>(36, 0)));  // the device is gone
  const TransferRecord rec = rig.amp.with_device([](AmpDevice& d) { return d.last_transfer(); });
  EXPECT_EQ(rec.pieces, 2u);
  EXPECT_FALSE(rec.complete);
  // Plugged back, it still runs the old firmware.
  rig.link.close(false);
  rig.amp.plug_in();
  ASSERT_TRUE(rig.connect());
  rig.take();
  ASSERT_TRUE(rig.link.Hand_Connect());
  const auto msgs = rig.take();
  const auto info = records<McuInfo>(msgs, WM_READ_MCU_VALUE, 0x08);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0]->slave_version, 28u);
}

TEST_F(LinkTransfer, RefusedStartIsNotReady) {
  enter_upgrade_mode();
  FaultPlan plan;
  plan.refuse_upgrade_start = true;
  rig.amp.set_faults(plan);
  ASSERT_TRUE(send(CMD_MCU, 0x02, {1, 30, 0, 0}));
  ASSERT_TRUE(rig.link.ReadReply(READ_TIMEOUT_DEFAULT));
  ASSERT_FALSE(acks.empty());
  EXPECT_EQ(acks.back().sub, 0x02);
  EXPECT_EQ(acks.back().status, ACK_NOT_READY);
}

}  // namespace
}  // namespace rm::sim::test
