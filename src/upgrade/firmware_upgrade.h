#pragma once
// The firmware upgrade on the device link: the image parsers fill the upgrade context, UpgradeStart
// puts the device into upgrade mode and has it accept the image's HEAD, and UpgradeStep moves the
// image one lock-step exchange further per call (send a block; then read its acknowledgement).
//
// Threads: the parsers, UpgradeStart, UpgradeStep and UpgradeAbort run on one worker thread, one
// upgrade at a time, with the link's queued commands disabled (DisableCmdCtrl) so that only the
// upgrade reads replies. The state lives in the link's upgrade_state, where the controller sees
// UPG_ENTER and UPG_START and ignores the plug events of the re-enumeration.
//
// Every wait is bounded: a block's acknowledgement is read at most UPG_ACK_READ_ATTEMPTS times
// without an answer and waited for through at most UPG_NOT_READY_LIMIT "not ready" answers; after
// that the upgrade fails (255) and a new UpgradeStart may follow.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "upgrade/upgrade_codes.h"

namespace rm::upgrade {

inline constexpr int UPG_READ_TIMEOUT_MS = 10000;
inline constexpr int64_t UPG_REENUMERATION_PAUSE_MS = 8000;
inline constexpr int UPG_REOPEN_ATTEMPTS = 10;
inline constexpr int64_t UPG_REOPEN_PAUSE_MS = 500;
// A start command's acknowledgement is read once more before the start counts as failed.
inline constexpr int UPG_START_READ_ATTEMPTS = 2;
inline constexpr int UPG_ACK_READ_ATTEMPTS = 3;
inline constexpr int UPG_NOT_READY_LIMIT = 16;

class FirmwareUpgrade {
 public:
  // Installs the link's upgrade acknowledgement hook: create it before traffic starts, one per link.
  explicit FirmwareUpgrade(DeviceLink& link);
  FirmwareUpgrade(const FirmwareUpgrade&) = delete;
  FirmwareUpgrade& operator=(const FirmwareUpgrade&) = delete;

  // ---- Image parsers: each returns an UpgradeStatus; a refused image leaves nothing loaded ----
  int CopyFileToBuffer(const std::filesystem::path& path);     // an MCU image into the MCU fields
  int MCUUpgParsingFile(const std::filesystem::path& path);    // MCU application image
  int MCUUpgBLParsingFile(const std::filesystem::path& path);  // MCU bootloader image
  int FlashUpgParsingFile(const std::filesystem::path& path);  // DSP image into the flash fields
  int ParsingUpgFWFile(const std::filesystem::path& path);     // merged image; its DSP part is sent

  // Recognises and loads the file, enters upgrade mode (closing and reopening the device around its
  // re-enumeration), sends the start command with HEAD. UPG_FILE_VALID: UpgradeStep may run.
  // Otherwise nothing is loaded and the state is UPG_IDLE.
  int UpgradeStart(const std::filesystem::path& path, bool erase_first);
  // 0 ... 100: progress, never lower than the call before; UPG_RESULT_FINISHED or UPG_RESULT_FAILED
  // once at the end (the state is then UPG_IDLE). With no upgrade running it returns
  // UPG_RESULT_FAILED at once, so a caller's loop always ends.
  uint8_t UpgradeStep();
  // Drops an upgrade that will not be stepped any further (its window went away): frees the images
  // and returns to UPG_IDLE without sending anything; the device waits in upgrade mode for a new start.
  void UpgradeAbort();

  int32_t state() const { return link_.upgrade_state.load(); }
  uint8_t target() const { return target_; }
  uint8_t progress() const;
  // Why the last refusal happened (log and detail text); empty after a success.
  const std::string& last_problem() const { return problem_; }

  // The upgrade context, for tests.
  size_t mcu_image_size() const { return mcu_image_.size(); }
  size_t flash_image_size() const { return flash_image_.size(); }
  uint32_t mcu_remaining() const { return mcu_remaining_; }
  const std::array<uint8_t, 4>& mcu_head() const { return mcu_head_; }

 private:
  struct AckState {
    std::atomic<bool> wait_further{false};
  };

  int mcu_parse(const std::filesystem::path& path, uint8_t target, const char* name);
  int refuse_file(const std::filesystem::path& path, const char* operation, int location, std::string why);
  bool enter_upgrade_mode(bool erase_first);
  bool reconnect();
  int send_start();
  bool command(uint8_t cls, uint8_t subcmd, const std::vector<uint8_t>& payload);
  void read_acknowledgement();
  void send_next_mcu_block();
  void send_next_flash_chunk();
  void fail(const char* why);
  uint8_t clean_up();
  void free_images();
  void set_state(int32_t s) { link_.upgrade_state = s; }

  DeviceLink& link_;
  std::shared_ptr<AckState> ack_;
  uint8_t pc_model_id_ = PC_MODEL_ID;
  bool no_check_id_ = false;

  uint8_t target_ = UPG_TARGET_NONE;
  uint16_t step_ = 3;
  std::vector<uint8_t> mcu_image_;
  uint32_t mcu_remaining_ = 0;
  std::array<uint8_t, 4> mcu_head_{};
  std::vector<uint8_t> flash_image_;
  uint32_t flash_sent_ = 0;
  std::array<uint8_t, 4> flash_head_{};
  uint8_t fw_id_ = 0;
  uint8_t fw_model_id_ = 0;
  int missed_reads_ = 0;
  int not_ready_answers_ = 0;
  uint8_t last_progress_ = 0;
  std::string problem_;
};

}  // namespace rm::upgrade
