// Whole transfers on the virtual amplifier: the bytes of the packets, block order and sizes,
// progress, the MCU then DSP sequence through the worker loop, and the empty image.
#include <gtest/gtest.h>

#include "link/messages.h"
#include "support/hex.h"
#include "upgrade/transfer_run.h"
#include "upgrade_rig.h"

namespace rm::upgrade::test {
namespace {

using rm::test::hex;

// The frame of a written report (report id dropped): sync, length, length bytes, checksum.
Bytes frame_of(const Bytes& report) {
  // The length byte sits after the report id and the two sync bytes, so the frame is 3 header
  // bytes, that many body bytes and one checksum byte; for "AA55 03 03 01 BB 3E" the length is 3,
  // giving 3 + 3 + 1 = 7 bytes.
  const size_t length = report[3];
  return Bytes(report.begin() + 1, report.begin() + 1 + 3 + length + 1);
}

// The messages posted to the upgrade window (the link's own replies go elsewhere).
std::vector<PostedMessage> upgrade_messages(CollectingPoster& poster) {
  // take() drains the poster, so a second call sees only messages posted since the first.
  std::vector<PostedMessage> out;
  for (PostedMessage& m : poster.take())
    if (m.target == WindowSlot::Upgrade) out.push_back(std::move(m));
  return out;
}

// Byte 4 is the command class and byte 5 the sub-command, counting the report id at 0, the sync
// bytes at 1–2 and the length at 3.
std::vector<Bytes> reports_of(const std::vector<Bytes>& reports, uint8_t cls, uint8_t sub) {
  std::vector<Bytes> out;
  for (const Bytes& r : reports)
    if (r[4] == cls && r[5] == sub) out.push_back(r);
  return out;
}

// The four bytes after the 0xBB marker at index 6 are read big-endian; "00000040" gives 64.
uint32_t offset_of(const Bytes& report) {
  return static_cast<uint32_t>(report[7]) << 24 | static_cast<uint32_t>(report[8]) << 16 |
         static_cast<uint32_t>(report[9]) << 8 | report[10];
}

// Steps to the end; every result is kept.
std::vector<uint8_t> step_to_end(FirmwareUpgrade& u) {
  std::vector<uint8_t> results;
  // Stops at the first value above 100, which the tests treat as a final result; the guard only
  // bounds a step that never reports one.
  for (int guard = 0; guard < 1'000'000; ++guard) {
    results.push_back(u.UpgradeStep());
    if (results.back() > 100) break;
  }
  return results;
}

// The last entry must equal final_result, and every earlier entry must stay at or below 100 and
// never fall.
void expect_monotonic_then_final(const std::vector<uint8_t>& results, uint8_t final_result) {
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back(), final_result);
  for (size_t i = 0; i + 1 < results.size(); ++i) {
    EXPECT_LE(results[i], 100) << "at " << i;
    if (i > 0) { EXPECT_GE(results[i], results[i - 1]) << "at " << i; }
  }
}

// Waits (on the rig's clock) for the device to come back, then connects.
bool reconnect(UpgradeRig& rig) { return rig.wait_for_return() && rig.connect(); }

TEST(UpgradePackets, McuStartAndBlocksMatchTheirGoldenBytes) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  // Drops the handshake's reports so that only the upgrade's packets are compared.
  rig.recorder.take();
  ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file("MCU_UPG.bin", mcu_image(70, {0x01, 0x1C, 0xA5, 0x5A})), false),
            UPG_FILE_VALID);
  expect_monotonic_then_final(step_to_end(rig.upgrade), UPG_RESULT_FINISHED);
  const std::vector<Bytes> reports = rig.recorder.take();
  std::vector<std::pair<uint8_t, uint8_t>> sequence;
  for (const Bytes& r : reports) sequence.emplace_back(r[4], r[5]);
  // Start, version, three blocks for 70 bytes at offsets 64, 32 and 0, then end.
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {{3, 0x01}, {3, 0x02}, {3, 0x03},
                                                             {3, 0x03}, {3, 0x03}, {3, 0x04}};
  EXPECT_EQ(sequence, expected);
  ASSERT_EQ(reports.size(), expected.size());
  // The start packet carries no body beyond class, sub-command and the 0xBB marker, so its length
  // is 3.
  EXPECT_EQ(frame_of(reports[0]), hex("AA55 03 03 01 BB 3E"));
  EXPECT_EQ(frame_of(reports[1]), hex("AA55 07 03 02 BB 011CA55A 1D"));
  // 70 bytes go from the end: 6 bytes at offset 64, zero-padded to 32.
  EXPECT_EQ(frame_of(reports[2]), hex("AA55 27 03 03 BB 00000040 43505D6A7784" + std::string(52, '0') + " 83"));
  // Blocks go from the highest offset down.
  EXPECT_EQ(offset_of(reports[3]), 32u);
  EXPECT_EQ(offset_of(reports[4]), 0u);
  EXPECT_EQ(frame_of(reports[5]), hex("AA55 03 03 04 BB 3B"));
  // Byte 0 of every written report is the report id, which frame_of leaves out.
  EXPECT_EQ(reports[0][0], 0) << "report id";
}

// A 3-byte DSP image gives five reports. It starts with the MCU start packet. Then come the
// flash-class version, one chunk, and end. It closes with the MCU-class 0x8F packet.
TEST(UpgradePackets, FlashStartChunkAndRebootMatchTheirGoldenBytes) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  rig.recorder.take();
  ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file("FLASH_UPG.bin", dsp_image(3, {0x20, 0x26, 0x12, 0x13})), false),
            UPG_FILE_VALID);
  expect_monotonic_then_final(step_to_end(rig.upgrade), UPG_RESULT_FINISHED);
  const std::vector<Bytes> reports = rig.recorder.take();
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(frame_of(reports[0]), hex("AA55 03 03 01 BB 3E"));
  EXPECT_EQ(frame_of(reports[1]), hex("AA55 07 02 03 BB 20261213 CE"));
  // Length 0x0B is 3 header bytes, a 4-byte offset, a 1-byte count and the 3 data bytes.
  EXPECT_EQ(frame_of(reports[2]), hex("AA55 0B 02 04 BB 00000000 03 475461 35"));
  EXPECT_EQ(frame_of(reports[3]), hex("AA55 03 02 05 BB 3B"));
  EXPECT_EQ(frame_of(reports[4]), hex("AA55 03 03 8F BB B0"));
  EXPECT_EQ(rig.last_transfer().image, payload_of(3, 71));
}

TEST(UpgradeTransfer, McuThenDspThroughTheWorkerLoop) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  rig.recorder.take();
  // Never set, so run_upgrade_transfer runs each transfer to its end.
  std::atomic<bool> stop{false};
  const Bytes mcu = mcu_image(90819, {1, 29, 0, 0});
  TransferOutcome out = run_upgrade_transfer(rig.upgrade, rig.link, rig.file("RM-2260QPRO_MCU_UPG.bin", mcu),
                                             rig.poster, TransferAnnounce::Mcu, stop);
  EXPECT_EQ(out.start_status, UPG_FILE_VALID);
  EXPECT_EQ(out.result, UPG_RESULT_FINISHED);
  EXPECT_EQ(rig.upgrade.state(), UPG_IDLE);
  EXPECT_EQ(rig.upgrade.mcu_image_size(), 0u) << "image freed";

  // 90 819 bytes: one 3-byte block at 90 816, then 2 838 blocks of 32 bytes down to 0.
  const std::vector<Bytes> blocks = reports_of(rig.recorder.take(), CMD_MCU, 0x03);
  ASSERT_EQ(blocks.size(), 2839u);
  EXPECT_EQ(offset_of(blocks.front()), 90816u);
  // Each block after the first sits 32 bytes below the one before; block 1 is at 90 784.
  for (size_t i = 1; i < blocks.size(); ++i) ASSERT_EQ(offset_of(blocks[i]), 90816u - 32 * i);
  // Every block, the short first one included, has length 39 (3 header, 4 offset, 32 data),
  // because the short block is padded.
  for (const Bytes& b : blocks) ASSERT_EQ(b[3], 36 + 3);
  const sim::TransferRecord mcu_record = rig.last_transfer();
  EXPECT_TRUE(mcu_record.complete && !mcu_record.broken) << mcu_record.error;
  // Only the image's length is compared, since the padded first block leaves extra bytes past 90
  // 819 in the record.
  EXPECT_EQ(Bytes(mcu_record.image.begin(), mcu_record.image.begin() + 90819), payload_of(90819, 3));

  std::vector<PostedMessage> messages = upgrade_messages(rig.poster);
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front().id, WM_UPGRADE_MCU_STARTED);
  EXPECT_EQ(messages.back().id, WM_UPGRADE_FINISHED);
  // Starting below zero lets a first progress value of 0 pass the strictly-greater check.
  int64_t last = -1;
  // Everything between the started and finished messages must be a progress message that strictly
  // rises, and the last one must reach 100.
  for (size_t i = 1; i + 1 < messages.size(); ++i) {
    ASSERT_EQ(messages[i].id, WM_UPGRADE_PROGRESS);
    EXPECT_GT(static_cast<int64_t>(messages[i].wparam), last);
    EXPECT_LE(messages[i].wparam, 100u);
    last = static_cast<int64_t>(messages[i].wparam);
  }
  EXPECT_EQ(last, 100);

  // The MCU restarts on its new firmware; the DSP image follows on the next connection.
  ASSERT_TRUE(reconnect(rig));
  EXPECT_EQ(rig.mode(), sim::AmpMode::Normal);
  rig.recorder.take();
  out = run_upgrade_transfer(rig.upgrade, rig.link, rig.file("RM-2260QPRO_FLASH_UPG.bin", dsp_image(105524)),
                             rig.poster, TransferAnnounce::Dsp, stop);
  EXPECT_EQ(out.result, UPG_RESULT_FINISHED);
  const std::vector<Bytes> chunks = reports_of(rig.recorder.take(), CMD_FLASH, 0x04);
  // 105 524 bytes in 50-byte chunks: 2 110 full chunks (105 500 bytes) and one of 24, so 2 111 in
  // total.
  ASSERT_EQ(chunks.size(), 2111u);
  // DSP chunks go upward from offset 0, unlike the descending MCU blocks.
  for (size_t i = 0; i < chunks.size(); ++i) ASSERT_EQ(offset_of(chunks[i]), 50 * i);
  // Byte 11 is the count byte that follows the 4-byte offset.
  EXPECT_EQ(chunks.back()[11], 24) << "the last chunk carries the 24 bytes left";
  const sim::TransferRecord dsp_record = rig.last_transfer();
  EXPECT_TRUE(dsp_record.complete && !dsp_record.broken) << dsp_record.error;
  EXPECT_EQ(dsp_record.image, payload_of(105524, 71));
  messages = upgrade_messages(rig.poster);
  EXPECT_EQ(messages.front().id, WM_UPGRADE_DSP_STARTED);
  EXPECT_EQ(messages.back().id, WM_UPGRADE_FINISHED);
}

// 128 bytes is exactly four 32-byte blocks, so the first block sits at 96 rather than an empty
// block at 128.
TEST(UpgradeTransfer, ImageSizedInWholeBlocksStartsOneBlockBelowItsEnd) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  rig.recorder.take();
  ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file("MCU_UPG.bin", mcu_image(128)), false), UPG_FILE_VALID);
  expect_monotonic_then_final(step_to_end(rig.upgrade), UPG_RESULT_FINISHED);
  const std::vector<Bytes> blocks = reports_of(rig.recorder.take(), CMD_MCU, 0x03);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(offset_of(blocks.front()), 96u);
}

// Each name gets a fresh rig, so neither run sees state left by the other.
TEST(UpgradeTransfer, EmptyImagesFinishAtOnce) {
  for (const char* name : {"MCU_UPG.bin", "FLASH_UPG.bin"}) {
    UpgradeRig rig;
    ASSERT_TRUE(rig.connect());
    // The builder is picked by the file name's prefix so that each empty image has the matching
    // header.
    const Bytes image = std::string(name).starts_with("MCU") ? mcu_image(0) : dsp_image(0);
    ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file(name, image), false), UPG_FILE_VALID) << name;
    // With nothing to send, the first step already reports the end and returns the upgrade to
    // idle.
    EXPECT_EQ(rig.upgrade.UpgradeStep(), UPG_RESULT_FINISHED) << name;
    EXPECT_EQ(rig.upgrade.state(), UPG_IDLE) << name;
    EXPECT_EQ(rig.upgrade.UpgradeStep(), UPG_RESULT_FAILED) << "nothing running any more";
  }
}

// The merged file holds both images, but only its DSP payload reaches the device, and no MCU image
// stays loaded afterwards.
TEST(UpgradeTransfer, MergedImageSendsItsDspPart) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  const Bytes merged = merged_image({mcu_image(96), dsp_image(120)});
  ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file("amp_UPG_FW.bin", merged), false), UPG_FILE_VALID);
  expect_monotonic_then_final(step_to_end(rig.upgrade), UPG_RESULT_FINISHED);
  EXPECT_EQ(rig.last_transfer().kind, sim::ImageKind::Flash);
  EXPECT_EQ(rig.last_transfer().image, payload_of(120, 71));
  EXPECT_EQ(rig.upgrade.mcu_image_size(), 0u);
}

TEST(UpgradeTransfer, BootloaderImageGoesWithoutReEnumeration) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  rig.recorder.take();
  ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file("BL_UPG.bin", mcu_image(40)), false), UPG_FILE_VALID);
  expect_monotonic_then_final(step_to_end(rig.upgrade), UPG_RESULT_FINISHED);
  const auto sent = reports_of(rig.recorder.take(), CMD_MCU, 0xA2);
  // The 40-byte image gives two reports with sub-command 0xA2.
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(rig.last_transfer().kind, sim::ImageKind::Bootloader);
  EXPECT_TRUE(rig.last_transfer().complete);
}

}  // namespace
}  // namespace rm::upgrade::test
