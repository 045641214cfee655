/*
 * Drives one firmware upgrade over a DeviceLink as a step machine. UpgradeStart chooses a parser
 * from the file name, keeps the payload and its 4-byte head, and puts the device into upgrade
 * mode. It then reopens the link when needed and sends the start command carrying the head. The
 * caller then calls UpgradeStep repeatedly: each block or chunk takes a send, a progress-only call
 * and one or more acknowledgement reads, until clean_up returns a finished or failed result.
 * Acknowledgements reach the code through a hook on the link that writes the link's upgrade_state
 * and the shared wait_further flag.
 */
#include "upgrade/firmware_upgrade.h"

#include <algorithm>

#include "base/log.h"
#include "upgrade/firmware_image.h"
#include "upgrade/image_file.h"
#include "upgrade/image_name.h"
#include "upgrade/upgrade_ack.h"
#include "upgrade/upgrade_packets.h"

namespace rm::upgrade {

FirmwareUpgrade::FirmwareUpgrade(DeviceLink& link) : link_(link), ack_(std::make_shared<AckState>()) {
  // The hook lives in the link's decoder; it holds the flag it sets, so it never outlives it.
  std::shared_ptr<AckState> ack = ack_;
  std::atomic<int32_t>* state = &link.upgrade_state;
  link.set_upgrade_ack_hook([ack, state](uint8_t cls, uint8_t sub, uint8_t op, const uint8_t* p, size_t n) {
    // Every upgrade acknowledgement the decoder hands over is applied to the link's upgrade_state
    // and to the shared wait_further flag.
    apply_upgrade_ack(AckEffects{*state, ack->wait_further}, cls, sub, op, p, n);
  });
}

// ---- Image parsers ----

int FirmwareUpgrade::refuse_file(const std::filesystem::path& path, const char* operation, int location,
                                 std::string why) {
  // Logs the path, the calling operation and a location code (1 file read, 2 parse, 3 and 4 file
  // name), then keeps the reason for the caller.
  logf("return UPG_FILE_INVALID %s %s %d (%s)\n", path.string().c_str(), operation, location, why.c_str());
  problem_ = std::move(why);
  return UPG_FILE_INVALID;
}

int FirmwareUpgrade::CopyFileToBuffer(const std::filesystem::path& path) {
  logf("CopyFileToBuffer\n");
  // Cleared first, so a refused file leaves no payload from an earlier parse.
  mcu_image_.clear();
  FileRead file = read_image_file(path, MAX_SINGLE_IMAGE_FILE);
  if (file.status == UPG_FILE_OPEN_ERROR) {
    problem_ = "the file could not be opened";
    return UPG_FILE_OPEN_ERROR;
  }
  if (file.status != UPG_FILE_VALID) return refuse_file(path, "CopyFileToBuffer", 1, "larger than 1 MiB");
  logf("Open file %s success!\n", path.string().c_str());
  // Only an MCU-kind image (fw_id 1) is accepted, also on the bootloader path.
  ImageParse parse = parse_single_image(file.bytes, ImageRules{FW_ID_MCU, pc_model_id_, no_check_id_});
  // The ids are stored even for a refused image, so the log shows what the file claimed.
  fw_id_ = parse.image.fw_id;
  fw_model_id_ = parse.image.model_id;
  logf("cal MCU encrypt_checksum=0x%x!\n", parse.image.computed_checksum);
  logf("encrypt_checksum=0x%x!\n", parse.image.stored_checksum);
  logf("noCheckID=false, FW_ID=0x%x, FW_MODEL_ID=0x%x, pc_model_id=0x%x\n", fw_id_, fw_model_id_, pc_model_id_);
  if (parse.status != UPG_FILE_VALID) return refuse_file(path, "CopyFileToBuffer", 2, parse.problem);
  mcu_image_ = std::move(parse.image.payload);
  // mcu_remaining_ counts down from the payload size as blocks go out, and progress() derives the
  // percentage from it.
  mcu_remaining_ = static_cast<uint32_t>(mcu_image_.size());
  mcu_head_ = parse.image.head;
  problem_.clear();
  logf("UPG_FILE_VALID\n");
  return UPG_FILE_VALID;
}

int FirmwareUpgrade::mcu_parse(const std::filesystem::path& path, uint8_t target, const char* name) {
  logf("%s!\n", name);
  // Set even when the call then fails; UpgradeStart returns the state to UPG_IDLE on any failure.
  target_ = target;
  set_state(UPG_ENTER);
  if (!link_.is_open()) {
    logf("%s return UPG_CONNECT_FAIL!\n", name);
    problem_ = "the amplifier is not connected";
    return UPG_CONNECT_FAIL;
  }
  const int status = CopyFileToBuffer(path);
  if (status != UPG_FILE_VALID) {
    logf("%s return as failed in CopyFileToBuffer!\n", name);
    return status;
  }
  logf("%s return  ok!\n", name);
  return UPG_FILE_VALID;
}

int FirmwareUpgrade::MCUUpgParsingFile(const std::filesystem::path& path) {
  return mcu_parse(path, UPG_TARGET_MCU, "MCUUpgParsingFile");
}

int FirmwareUpgrade::MCUUpgBLParsingFile(const std::filesystem::path& path) {
  return mcu_parse(path, UPG_TARGET_BOOTLOADER, "MCUUpgBLParsingFile");
}

int FirmwareUpgrade::FlashUpgParsingFile(const std::filesystem::path& path) {
  logf("FlashUpgParsingFile!\n");
  if (!link_.is_open()) {
    logf("FlashUpgParsingFile return USB disconnected!\n");
    problem_ = "the amplifier is not connected";
    return UPG_CONNECT_FAIL;
  }
  target_ = UPG_TARGET_FLASH;
  // Unlike the MCU parsers, which set UPG_ENTER, this sets UPG_START directly; UpgradeStart
  // requires UPG_START after entering upgrade mode.
  set_state(UPG_START);
  flash_image_.clear();
  FileRead file = read_image_file(path, MAX_SINGLE_IMAGE_FILE);
  if (file.status == UPG_FILE_OPEN_ERROR) {
    logf("Error: Open file %s error!\n", path.string().c_str());
    problem_ = "the file could not be opened";
    return UPG_FILE_OPEN_ERROR;
  }
  if (file.status != UPG_FILE_VALID) return refuse_file(path, "FlashUpgParsingFile", 1, "larger than 1 MiB");
  logf("Open file %s success!\n", path.string().c_str());
  link_.reset_receive();
  logf("%s file size is %ld\n", path.string().c_str(), static_cast<long>(file.bytes.size()));
  // -1 skips the kind check, so a flash file may carry any fw_id.
  ImageParse parse = parse_single_image(file.bytes, ImageRules{-1, pc_model_id_, no_check_id_});
  fw_id_ = parse.image.fw_id;
  fw_model_id_ = parse.image.model_id;
  logf("cal FLASH checksum=0x%x!\n", parse.image.computed_checksum);
  logf("encrypt_checksum=0x%x!\n", parse.image.stored_checksum);
  if (parse.status != UPG_FILE_VALID) return refuse_file(path, "FlashUpgParsingFile", 2, parse.problem);
  flash_image_ = std::move(parse.image.payload);
  // Flash progress counts up from 0 in flash_sent_, while MCU progress counts mcu_remaining_ down.
  flash_sent_ = 0;
  flash_head_ = parse.image.head;
  problem_.clear();
  logf("FlashUpgParsingFile return ok!\n");
  return UPG_FILE_VALID;
}

int FirmwareUpgrade::ParsingUpgFWFile(const std::filesystem::path& path) {
  mcu_image_.clear();
  flash_image_.clear();
  FileRead file = read_image_file(path, MAX_MERGED_IMAGE_FILE);
  if (file.status != UPG_FILE_VALID) {
    // Here an unopenable file is also returned as UPG_FILE_INVALID, with its own reason.
    return refuse_file(path, "ParsingUpgFWFile", 1,
                       file.status == UPG_FILE_OPEN_ERROR ? "the file could not be opened" : "larger than 2 MiB");
  }
  logf("Open file %s success!\n", path.string().c_str());
  MergedParse merged = parse_merged_image(file.bytes, pc_model_id_, no_check_id_);
  if (merged.status != UPG_FILE_VALID) return refuse_file(path, "ParsingUpgFWFile", 2, merged.problem);
  logf("MCU imgfilesize=0x%x\n", static_cast<unsigned>(merged.mcu.payload.size()));
  logf("dspsize=0x%x\n", static_cast<unsigned>(merged.dsp.payload.size()));
  // For a merged file, the DSP part's ids are the ones kept.
  fw_id_ = merged.dsp.fw_id;
  fw_model_id_ = merged.dsp.model_id;
  mcu_image_ = std::move(merged.mcu.payload);
  mcu_remaining_ = static_cast<uint32_t>(mcu_image_.size());
  mcu_head_ = merged.mcu.head;
  flash_image_ = std::move(merged.dsp.payload);
  flash_sent_ = 0;
  flash_head_ = merged.dsp.head;
  // With the flash target, send_start uses flash_head_ and the steps send flash_image_.
  target_ = UPG_TARGET_FLASH;
  problem_.clear();
  return UPG_FILE_VALID;
}

// ---- Start ----

bool FirmwareUpgrade::command(uint8_t cls, uint8_t subcmd, const std::vector<uint8_t>& payload) {
  // Every upgrade command goes out as OP_SET; the result is whether the link sent it.
  return link_.SendCtrlCommand(cls, subcmd, OP_SET, payload.data(), static_cast<uint8_t>(payload.size()));
}

bool FirmwareUpgrade::enter_upgrade_mode(bool erase_first) {
  switch (target_) {
    case UPG_TARGET_BOOTLOADER:
      logf("MCU_Enter_BL_Upg_Mode\n");
      command(CMD_MCU, MCU_ENTER_BL_UPG_MODE, {});
      // The reply read's result is not used here: UpgradeStart checks the state afterwards.
      link_.ReadReply(UPG_READ_TIMEOUT_MS);
      return true;
    case UPG_TARGET_MCU: link_.MCU_Enter_Upg_Mode(); return true;
    case UPG_TARGET_FLASH:
      if (erase_first) {
        // A refused erase is not fatal here: the upgrade mode decides.
        command(CMD_FLASH, FLASH_CHIP_ERASE, {});
        link_.ReadReply(UPG_READ_TIMEOUT_MS);
      }
      link_.MCU_Enter_Upg_Mode();
      return true;
    default: logf("unknown upg_device: 0x%0x\n", target_); return false;
  }
}

bool FirmwareUpgrade::reconnect() {
  // The application hands over to its bootloader, which enumerates anew: the old handle is dead.
  if (link_.mcu_normal_mode.load() != 0 && target_ != UPG_TARGET_BOOTLOADER) {
    link_.close(false);
    link_.clock().sleep_ms(UPG_REENUMERATION_PAUSE_MS);
    // Up to UPG_REOPEN_ATTEMPTS opens, with a pause after each failure; the caller learns the
    // outcome from is_open() below.
    for (int i = 0; i < UPG_REOPEN_ATTEMPTS; ++i) {
      if (link_.open().opened) break;
      link_.clock().sleep_ms(UPG_REOPEN_PAUSE_MS);
    }
  }
  // Reset whether or not the link was reopened.
  link_.bootloader_version = 0;
  return link_.is_open();
}

int FirmwareUpgrade::send_start() {
  link_.reset_receive();
  // Flash uses the DSP/flash head; MCU and bootloader both use the MCU head.
  const std::vector<uint8_t> head = target_ == UPG_TARGET_FLASH
                                        ? std::vector<uint8_t>(flash_head_.begin(), flash_head_.end())
                                        : std::vector<uint8_t>(mcu_head_.begin(), mcu_head_.end());
  const uint8_t cls = target_ == UPG_TARGET_FLASH ? CMD_FLASH : CMD_MCU;
  const uint8_t sub = target_ == UPG_TARGET_FLASH        ? FLASH_UPG_START
                      : target_ == UPG_TARGET_BOOTLOADER ? BL_UPG_START
                                                         : MCU_UPG_START;
  if (!command(cls, sub, head)) {
    problem_ = "the start command could not be sent";
    return UPG_START_FAIL;
  }
  // A start left unanswered would leave the state at UPG_START, where no step reads again: the
  // acknowledgement is read once more, then the start counts as failed.
  for (int i = 0; i < UPG_START_READ_ATTEMPTS && state() == UPG_START; ++i) link_.ReadReply(UPG_READ_TIMEOUT_MS);
  if (state() == UPG_START) {
    logf("UpgradeStart: the start command was not acknowledged\n");
    problem_ = "the amplifier did not acknowledge the start";
    return UPG_START_FAIL;
  }
  // A refused bootloader start surfaces as 255 from the first step.
  if (state() == UPG_FAIL && target_ != UPG_TARGET_BOOTLOADER) {
    problem_ = "the amplifier refused the start";
    return UPG_START_FAIL;
  }
  // UPG_FILE_VALID doubles as the success code for the start.
  return UPG_FILE_VALID;
}

int FirmwareUpgrade::UpgradeStart(const std::filesystem::path& path, bool erase_first) {
  const std::string text = path.string();
  // Counters are reset before parsing; step_ 3 sends an early UpgradeStep to the state switch.
  mcu_remaining_ = 0;
  flash_sent_ = 0;
  last_progress_ = 0;
  step_ = 3;
  // The kind is chosen from the path text alone.
  const ImageFileKind kind = recognise_image_name(text);
  int status = UPG_FILE_INVALID;
  switch (kind) {
    case ImageFileKind::Bootloader:
      logf("before MCUUpgBLParsingFile\n");
      status = MCUUpgBLParsingFile(path);
      break;
    case ImageFileKind::Flash:
      logf("before FlashUpgParsingFile\n");
      status = FlashUpgParsingFile(path);
      break;
    case ImageFileKind::Mcu:
      logf("before MCUUpgParsingFile\n");
      status = MCUUpgParsingFile(path);
      break;
    case ImageFileKind::Merged:
      logf("before ParsingUpgFWFile\n");
      status = ParsingUpgFWFile(path);
      break;
    case ImageFileKind::DownloadTool:
      // The script of an external download tool: there is nothing here to send it to, and an
      // upgrade that sends nothing must not report success.
      status = refuse_file(path, "UpgradeStart", 3, "DOWNLOAD.BAT belongs to an external download tool, not supported");
      break;
    case ImageFileKind::Unknown:
      logf("UpgradeStart UPG_FILE_INVALID\n");
      status = refuse_file(path, "UpgradeStart", 4, "the file name names no firmware image");
      break;
  }
  logf("Parsing return 0x%0x\n", status);
  // Every failure path frees the images and leaves UPG_IDLE, so a later UpgradeStep returns
  // UPG_RESULT_FAILED without clean_up or a reboot.
  if (status != UPG_FILE_VALID) {
    free_images();
    set_state(UPG_IDLE);
    return status;
  }

  // enter_upgrade_mode returns false only for an unknown target; afterwards the state must read
  // UPG_START.
  if (!enter_upgrade_mode(erase_first) || state() != UPG_START) {
    problem_ = "the amplifier did not enter upgrade mode";
    free_images();
    set_state(UPG_IDLE);
    return UPG_START_FAIL;
  }
  if (!reconnect()) {
    logf("UpgradeStart Device not Connected\n");
    problem_ = "the amplifier did not come back in upgrade mode";
    free_images();
    set_state(UPG_IDLE);
    logf("UpgradeStart UPG_CONNECT_FAIL\n");
    return UPG_CONNECT_FAIL;
  }
  logf("UpgradeStart Device Connected\n");
  status = send_start();
  logf("UpgradeStart xxxStart return 0x%0x\n", status);
  if (status != UPG_FILE_VALID) {
    free_images();
    set_state(UPG_IDLE);
    return status;
  }
  // step_ 0 makes the next UpgradeStep go to the state switch, which sends the first block in
  // UPG_SEND_BIN_DATA.
  step_ = 0;
  missed_reads_ = 0;
  not_ready_answers_ = 0;
  problem_.clear();
  return UPG_FILE_VALID;
}

// ---- Transfer ----

uint8_t FirmwareUpgrade::progress() const {
  uint64_t done = 0;
  uint64_t size = 0;
  if (target_ == UPG_TARGET_FLASH) {
    size = flash_image_.size();
    done = flash_sent_;
  } else {
    size = mcu_image_.size();
    // The min guards against mcu_remaining_ exceeding the size: with a size of 1000 and 400
    // remaining, done is 600, giving 60%.
    done = size - std::min<uint64_t>(mcu_remaining_, size);
  }
  // An empty image counts as 100%.
  const uint64_t percent = size == 0 ? 100 : done * 100 / size;
  // Taking the maximum with last_progress_ keeps the reported value from going backwards.
  return static_cast<uint8_t>(std::max<uint64_t>(percent, last_progress_));
}

void FirmwareUpgrade::fail(const char* why) {
  logf("upgrade failed: %s\n", why);
  problem_ = why;
  // step_ 3 sends the next UpgradeStep to the switch, where UPG_FAIL runs clean_up.
  step_ = 3;
  set_state(UPG_FAIL);
}

void FirmwareUpgrade::read_acknowledgement() {
  if (!link_.is_open()) {
    fail("the amplifier went away");
    return;
  }
  // Cleared before the read, so only an answer arriving during this read can set it.
  ack_->wait_further = false;
  logf("begain to read data...\n");
  if (link_.ReadReply(UPG_READ_TIMEOUT_MS)) {
    logf("has send out %d dtata... \n", link_.last_read_length());
  } else {
    logf("read data error! %d\n", link_.last_read_length());
  }
  // Any state but waiting (an ack has moved it on) sets step_ 0, so the next call sends the next
  // block or finishes.
  if (state() != UPG_WAITING_BIN_DATA_ACK) {
    step_ = 0;
    return;
  }
  // The device asked to wait: step_ 1 makes the next call progress-only and the one after read
  // again. More than UPG_NOT_READY_LIMIT such answers for one block fail the upgrade.
  if (ack_->wait_further.load()) {
    if (++not_ready_answers_ > UPG_NOT_READY_LIMIT) {
      fail("the amplifier stayed busy with one block");
      return;
    }
    step_ = 1;
    return;
  }
  // Nothing that answers the block: read again on the next call, a bounded number of times.
  if (++missed_reads_ >= UPG_ACK_READ_ATTEMPTS) fail("a block was never acknowledged");
}

void FirmwareUpgrade::send_next_mcu_block() {
  const bool bootloader = target_ == UPG_TARGET_BOOTLOADER;
  const size_t size = mcu_image_.size();
  // Once everything is sent, the finish command goes out; step_ 3 with UPG_FINISH makes the next
  // call run clean_up.
  if (mcu_remaining_ == 0) {
    command(CMD_MCU, bootloader ? BL_UPG_FINISH : MCU_UPG_FINISH, {});
    step_ = 3;
    set_state(UPG_FINISH);
    logf(bootloader ? "upgrade mcu bootloader finished!\n" : "upgrade mcu finished!\n");
    return;
  }
  if (!link_.is_open()) {
    fail("the amplifier went away");
    return;
  }
  // The first block's size comes from first_mcu_block; later blocks use MCU_BLOCK_BYTES. The
  // remainder is reduced before the payload is built, so mcu_block_payload gets the count left
  // after this block.
  const size_t n = mcu_remaining_ == size ? first_mcu_block(size) : MCU_BLOCK_BYTES;
  mcu_remaining_ -= static_cast<uint32_t>(n);
  if (!command(CMD_MCU, bootloader ? BL_UPG_DATA : MCU_UPG_DATA, mcu_block_payload(mcu_image_, mcu_remaining_, n))) {
    fail("a block could not be sent");
    return;
  }
  // The next call only reports progress, and the one after reads the acknowledgement; the
  // per-block counters start again.
  set_state(UPG_WAITING_BIN_DATA_ACK);
  step_ = 1;
  missed_reads_ = 0;
  not_ready_answers_ = 0;
}

void FirmwareUpgrade::send_next_flash_chunk() {
  const size_t size = flash_image_.size();
  if (flash_sent_ >= size) {
    command(CMD_FLASH, FLASH_UPG_FINISH, {});
    step_ = 3;
    set_state(UPG_FINISH);
    logf("upgrade dsp finished!\n");
    return;
  }
  const uint32_t offset = flash_sent_;
  // When fewer than FLASH_CHUNK_BYTES are left, the chunk holds only the size - offset remaining
  // bytes.
  const size_t count = std::min(FLASH_CHUNK_BYTES, size - offset);
  // Advanced before the send, so progress already includes this chunk.
  flash_sent_ += static_cast<uint32_t>(count);
  logf("Total file len %ld; current read pos: %ld;  has read len %ld.\n", static_cast<long>(size),
       static_cast<long>(count), static_cast<long>(flash_sent_));
  if (!link_.is_open()) {
    fail("the amplifier went away");
    return;
  }
  if (!command(CMD_FLASH, FLASH_UPG_DATA, flash_chunk_payload(flash_image_, offset, count))) {
    fail("a chunk could not be sent");
    return;
  }
  set_state(UPG_WAITING_BIN_DATA_ACK);
  step_ = 1;
  missed_reads_ = 0;
  not_ready_answers_ = 0;
}

void FirmwareUpgrade::free_images() {
  // Assigning {} drops the vectors' storage as well as their contents.
  mcu_image_ = {};
  flash_image_ = {};
}

uint8_t FirmwareUpgrade::clean_up() {
  // Read before set_state(UPG_IDLE) below overwrites it.
  const bool finished = state() == UPG_FINISH;
  // After a flash transfer the MCU is told to restart; after an MCU transfer it restarts by itself.
  if (target_ == UPG_TARGET_FLASH) link_.MCU_Reboot_Ctrl();
  free_images();
  set_state(UPG_IDLE);
  step_ = 3;
  last_progress_ = 0;
  // After this the state is idle, so further steps return UPG_RESULT_FAILED until UpgradeStart
  // runs again.
  return finished ? UPG_RESULT_FINISHED : UPG_RESULT_FAILED;
}

uint8_t FirmwareUpgrade::UpgradeStep() {
  // Phase 1 does no I/O: it returns progress, giving the caller a turn between the send and the
  // read.
  if (step_ == 1) {
    step_ = 2;
    return last_progress_ = progress();
  }
  if (step_ == 2) {
    read_acknowledgement();
    return last_progress_ = progress();
  }
  switch (state()) {
    case UPG_SEND_BIN_DATA: {
      // Taken before sending, because sending moves the counters; an empty image finishes on its
      // first send.
      const bool empty = (target_ == UPG_TARGET_FLASH ? flash_image_.size() : mcu_image_.size()) == 0;
      if (target_ == UPG_TARGET_FLASH) send_next_flash_chunk();
      else send_next_mcu_block();
      // An empty image has nothing to count: it ends as soon as its finish command is out.
      if (empty && state() == UPG_FINISH) return clean_up();
      return last_progress_ = progress();
    }
    case UPG_FINISH:
    case UPG_FAIL: return clean_up();
    // Idle, entering and start states return the failed result without clean_up.
    default: logf("UpgradeStep: no upgrade running\n"); return UPG_RESULT_FAILED;
  }
}

// Only local state is reset; nothing is sent to the device, and target_ keeps its value.
void FirmwareUpgrade::UpgradeAbort() {
  logf("UpgradeAbort\n");
  free_images();
  set_state(UPG_IDLE);
  step_ = 3;
  last_progress_ = 0;
}

}  // namespace rm::upgrade
