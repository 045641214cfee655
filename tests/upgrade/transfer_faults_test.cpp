// Each fault of the amplifier ends the upgrade with a clear result and leaves it retryable: the
// same image then goes through on a new start.
#include <gtest/gtest.h>

#include "link/messages.h"
#include "upgrade/transfer_run.h"
#include "upgrade_rig.h"

namespace rm::upgrade::test {
namespace {

using sim::CommandMatch;
using sim::FaultPlan;

// Chooses the image builder and file name a case uses.
enum class Image { Mcu, Dsp };

struct FaultCase {
  const char* name;
  Image image;
  FaultPlan plan;
  int start_status;  // what UpgradeStart returns under the fault
  uint8_t result;    // the transfer's end, when it started
  bool unplugs;      // the device leaves the bus and is plugged in again
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// A plan with one command fault.
FaultPlan with(std::optional<CommandMatch> FaultPlan::*fault, CommandMatch match) {
  // The pointer to member picks which optional command fault to set; every other field keeps its
  // default.
  FaultPlan plan;
  plan.*fault = match;
  return plan;
}

std::vector<FaultCase> fault_cases() {
  FaultPlan refuse;
  refuse.refuse_upgrade_start = true;
  FaultPlan unplug_block;
  // The device leaves the bus after 40 pieces of the transfer.
  unplug_block.unplug_after_pieces = 40;
  FaultPlan late_start;
  late_start.delay_reply = CommandMatch{CMD_MCU, 0x02};
  // The reply to CMD_MCU 0x02 comes 15 s late, and the case still expects the start to succeed.
  late_start.delay_ms = 15000;
  // A block answered "not ready" `answers` times before its ACK_READY.
  auto busy = [](uint8_t cls, uint8_t sub, int answers) {
    FaultPlan plan = with(&FaultPlan::not_ready, CommandMatch{cls, sub, 5, 1});
    plan.not_ready_answers = answers;
    // The number of "not ready" answers; the table shows UPG_NOT_READY_LIMIT answers still finish
    // and one more fails.
    return plan;
  };
  // A block acknowledged only on the last read the host makes for it.
  FaultPlan late_block = with(&FaultPlan::delay_reply, CommandMatch{CMD_MCU, 0x03, 9});
  // The reply lands halfway into the last read window: with, say, 3 attempts of 1000 ms it comes
  // after 2500 ms, inside the third read from 2000 to 3000 ms.
  late_block.delay_ms = (UPG_ACK_READ_ATTEMPTS - 1) * UPG_READ_TIMEOUT_MS + UPG_READ_TIMEOUT_MS / 2;
  return {
      {"refused MCU start", Image::Mcu, refuse, UPG_START_FAIL, UPG_RESULT_FAILED, false},
      {"refused DSP start", Image::Dsp, refuse, UPG_START_FAIL, UPG_RESULT_FAILED, false},
      {"MCU start never acknowledged", Image::Mcu, with(&FaultPlan::drop_reply, CommandMatch{CMD_MCU, 0x02}),
       UPG_START_FAIL, UPG_RESULT_FAILED, false},
      {"DSP start never acknowledged", Image::Dsp, with(&FaultPlan::drop_reply, CommandMatch{CMD_FLASH, 0x03}),
       UPG_START_FAIL, UPG_RESULT_FAILED, false},
      {"MCU start acknowledged on the second read", Image::Mcu, late_start, UPG_FILE_VALID, UPG_RESULT_FINISHED, false},
      {"upgrade mode never confirmed", Image::Mcu, with(&FaultPlan::drop_reply, CommandMatch{CMD_MCU, 0x01}),
       UPG_START_FAIL, UPG_RESULT_FAILED, false},
      {"MCU block busy", Image::Mcu, with(&FaultPlan::not_ready, CommandMatch{CMD_MCU, 0x03, 5, 3}), UPG_FILE_VALID,
       UPG_RESULT_FINISHED, false},
      {"DSP chunk busy", Image::Dsp, with(&FaultPlan::not_ready, CommandMatch{CMD_FLASH, 0x04, 5, 3}), UPG_FILE_VALID,
       UPG_RESULT_FINISHED, false},
      {"MCU block out of order", Image::Mcu, with(&FaultPlan::misorder_piece, CommandMatch{CMD_MCU, 0x03, 7}),
       UPG_FILE_VALID, UPG_RESULT_FAILED, false},
      {"DSP chunk out of order", Image::Dsp, with(&FaultPlan::misorder_piece, CommandMatch{CMD_FLASH, 0x04, 7}),
       UPG_FILE_VALID, UPG_RESULT_FAILED, false},
      {"MCU block acknowledgement dropped", Image::Mcu, with(&FaultPlan::drop_reply, CommandMatch{CMD_MCU, 0x03, 9}),
       UPG_FILE_VALID, UPG_RESULT_FAILED, false},
      {"DSP chunk acknowledgement dropped", Image::Dsp, with(&FaultPlan::drop_reply, CommandMatch{CMD_FLASH, 0x04, 9}),
       UPG_FILE_VALID, UPG_RESULT_FAILED, false},
      {"MCU block busy up to the limit", Image::Mcu, busy(CMD_MCU, 0x03, UPG_NOT_READY_LIMIT), UPG_FILE_VALID,
       UPG_RESULT_FINISHED, false},
      {"MCU block busy past the limit", Image::Mcu, busy(CMD_MCU, 0x03, UPG_NOT_READY_LIMIT + 1), UPG_FILE_VALID,
       UPG_RESULT_FAILED, false},
      {"DSP chunk busy for ever", Image::Dsp, busy(CMD_FLASH, 0x04, 10 * UPG_NOT_READY_LIMIT), UPG_FILE_VALID,
       UPG_RESULT_FAILED, false},
      {"MCU block acknowledged on the last read", Image::Mcu, late_block, UPG_FILE_VALID, UPG_RESULT_FINISHED, false},
      {"unplugged during the MCU transfer", Image::Mcu, unplug_block, UPG_FILE_VALID, UPG_RESULT_FAILED, true},
      {"unplugged during the DSP transfer", Image::Dsp, unplug_block, UPG_FILE_VALID, UPG_RESULT_FAILED, true},
  };
}

// Each FaultCase runs as its own instance, named by the generator below.
class UpgradeFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(UpgradeFaults, EndClearlyAndTheRetryCompletes) {
  const FaultCase& c = GetParam();
  sim::AmpOptions options = UpgradeRig::fast_options();
  // Turns on the simulated behaviour the retry path below relies on.
  options.bootloader_after_interrupted_transfer = true;
  UpgradeRig rig(options);
  ASSERT_TRUE(rig.connect());
  const Bytes image = c.image == Image::Mcu ? mcu_image(4000, {1, 29, 0, 0}) : dsp_image(5000);
  const auto path = rig.file(c.image == Image::Mcu ? "MCU_UPG.bin" : "FLASH_UPG.bin", image);
  // Faults are set after connect, so the connection itself goes through unaffected.
  rig.amp.set_faults(c.plan);
  // Never set, so only the fault can cut the first run short.
  std::atomic<bool> stop{false};
  const TransferOutcome first =
      run_upgrade_transfer(rig.upgrade, rig.link, path, rig.poster, TransferAnnounce::None, stop);
  EXPECT_EQ(first.start_status, c.start_status);
  // A case whose start fails reaches no transfer result to compare.
  if (first.start_status == UPG_FILE_VALID) { EXPECT_EQ(first.result, c.result); }
  std::vector<PostedMessage> messages;
  // take() empties the poster; only messages for the upgrade window are kept.
  for (PostedMessage& m : rig.poster.take())
    if (m.target == WindowSlot::Upgrade) messages.push_back(std::move(m));
  ASSERT_FALSE(messages.empty());
  // A failed start must end in WM_UPGRADE_START_FAILED; otherwise the result decides between
  // finished and failed.
  const uint32_t expected_last = c.start_status != UPG_FILE_VALID  ? WM_UPGRADE_START_FAILED
                                 : c.result == UPG_RESULT_FINISHED ? WM_UPGRADE_FINISHED
                                                                   : WM_UPGRADE_FAILED;
  EXPECT_EQ(messages.back().id, expected_last);
  EXPECT_EQ(rig.upgrade.state(), UPG_IDLE);
  // Every end frees both images.
  EXPECT_EQ(rig.upgrade.mcu_image_size() + rig.upgrade.flash_image_size(), 0u) << "images freed";
  // Cases whose start failed carry UPG_RESULT_FAILED, so they also go on to the retry.
  if (c.result == UPG_RESULT_FINISHED) return;

  // A transfer cut short leaves the amplifier in its bootloader; the program offers it again.
  rig.amp.set_faults(FaultPlan{});
  // An unplugged device comes back on the bus still in upgrade mode and not reported in normal
  // mode; the others are awaited with wait_for_return before reconnecting.
  if (c.unplugs) {
    rig.amp.plug_in();
    ASSERT_TRUE(rig.connect());
    EXPECT_EQ(rig.mode(), sim::AmpMode::Upgrade);
    EXPECT_EQ(rig.link.mcu_normal_mode.load(), 0);
  } else {
    ASSERT_TRUE(rig.wait_for_return());
    ASSERT_TRUE(rig.connect());
  }
  const TransferOutcome retry =
      run_upgrade_transfer(rig.upgrade, rig.link, path, rig.poster, TransferAnnounce::None, stop);
  EXPECT_EQ(retry.start_status, UPG_FILE_VALID);
  EXPECT_EQ(retry.result, UPG_RESULT_FINISHED);
  // The simulator's record of the retry must be complete with no break.
  const sim::TransferRecord record = rig.last_transfer();
  EXPECT_TRUE(record.complete && !record.broken) << record.error;
}

INSTANTIATE_TEST_SUITE_P(Faults, UpgradeFaults, ::testing::ValuesIn(fault_cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           // gtest names allow only letters, digits and underscores, so the name
                           // keeps the letters and digits: "refused MCU start" becomes
                           // "refusedMCUstart".
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST(UpgradeStartRefusals, FilesThatCannotGoEndBeforeAnythingIsSent) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  // Clears what connect() recorded, so the final check sees only traffic caused by UpgradeStart.
  rig.recorder.take();
  const Bytes other_model = build_single_image(FW_ID_MCU, 0x5D, {}, payload_of(64, 0));
  Bytes bad_sum = mcu_image(64);
  bad_sum[10] ^= 1;
  const std::vector<std::pair<std::filesystem::path, int>> cases = {
      {rig.empty_file("MCU_UPG.bin"), UPG_FILE_INVALID},
      {rig.file("firmware.bin", mcu_image(64)), UPG_FILE_INVALID},
      {rig.file("x_MCU_UPG.bin", other_model), UPG_FILE_INVALID},
      {rig.file("y_FLASH_UPG.bin", bad_sum), UPG_FILE_INVALID},
      {rig.file("DOWNLOAD.BAT", Bytes{'@', 'e', 'c', 'h', 'o'}), UPG_FILE_INVALID},
      {rig.dir->path() / "absent_MCU_UPG.bin", UPG_FILE_OPEN_ERROR},
  };
  for (const auto& [path, status] : cases) {
    EXPECT_EQ(rig.upgrade.UpgradeStart(path, false), status) << path;
    EXPECT_EQ(rig.upgrade.state(), UPG_IDLE) << path;
    // Every refusal leaves an explanation, and the download tool's mentions "download tool".
    EXPECT_FALSE(rig.upgrade.last_problem().empty()) << path;
    if (path.filename() == "DOWNLOAD.BAT") {
      EXPECT_NE(rig.upgrade.last_problem().find("download tool"), std::string::npos);
    }
  }
  EXPECT_TRUE(rig.recorder.take().empty()) << "nothing sent";

  rig.link.close(false);
  // A valid file still fails with UPG_CONNECT_FAIL once the link is closed, and the state stays
  // idle.
  EXPECT_EQ(rig.upgrade.UpgradeStart(rig.file("z_MCU_UPG.bin", mcu_image(64)), false), UPG_CONNECT_FAIL);
  EXPECT_EQ(rig.upgrade.state(), UPG_IDLE);
}

TEST(UpgradeStartRefusals, RefusedBootloaderStartFailsOnTheFirstStep) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  FaultPlan plan;
  plan.refuse_upgrade_start = true;
  rig.amp.set_faults(plan);
  // UpgradeStart accepts the bootloader file; the refusal shows only on the first UpgradeStep.
  ASSERT_EQ(rig.upgrade.UpgradeStart(rig.file("BL_UPG.bin", mcu_image(64)), false), UPG_FILE_VALID);
  EXPECT_EQ(rig.upgrade.UpgradeStep(), UPG_RESULT_FAILED);
  EXPECT_EQ(rig.upgrade.state(), UPG_IDLE);
}

TEST(UpgradeStartRefusals, AmplifierThatNeverComesBackIsAConnectionFailure) {
  sim::AmpOptions options = UpgradeRig::fast_options();
  options.reenumeration_gap_ms = 60000;  // longer than the 8 s pause and ten reopen attempts
  UpgradeRig rig(options);
  ASSERT_TRUE(rig.connect());
  // The start gives up with UPG_CONNECT_FAIL and frees the loaded image.
  EXPECT_EQ(rig.upgrade.UpgradeStart(rig.file("MCU_UPG.bin", mcu_image(64)), false), UPG_CONNECT_FAIL);
  EXPECT_EQ(rig.upgrade.state(), UPG_IDLE);
  EXPECT_EQ(rig.upgrade.mcu_image_size(), 0u);
}

TEST(UpgradeStop, StoppedTransferIsDroppedAndCanStartAgain) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  // Set before the run, so the transfer reports stopped and its last message is WM_UPGRADE_FAILED.
  std::atomic<bool> stop{true};
  const auto path = rig.file("FLASH_UPG.bin", dsp_image(500));
  const TransferOutcome out =
      run_upgrade_transfer(rig.upgrade, rig.link, path, rig.poster, TransferAnnounce::Dsp, stop);
  EXPECT_TRUE(out.stopped);
  const std::vector<PostedMessage> messages = rig.poster.take();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().id, WM_UPGRADE_FAILED);
  EXPECT_EQ(rig.upgrade.state(), UPG_IDLE);
  // Clearing the flag lets the same file go through in full.
  stop = false;
  const TransferOutcome again =
      run_upgrade_transfer(rig.upgrade, rig.link, path, rig.poster, TransferAnnounce::Dsp, stop);
  EXPECT_EQ(again.result, UPG_RESULT_FINISHED);
}

}  // namespace
}  // namespace rm::upgrade::test
