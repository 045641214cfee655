#pragma once
// The amplifier's firmware as seen over USB: it takes one parsed command and returns the frames
// it answers with, keeping the complete device state (live settings, ten flash scenes, names,
// system settings, calibration, firmware transfer). No threads and no timing here; the
// transport side (virtual_amplifier.h) adds those.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/amp_options.h"
#include "sim/amp_profile.h"
#include "sim/amp_protocol.h"
#include "sim/calibration_run.h"
#include "sim/device_settings.h"
#include "sim/firmware_receiver.h"
#include "sim/live_readings.h"

namespace rm::sim {

enum class AmpMode : uint8_t { Normal, Upgrade };

// The answer to one command.
struct Outcome {
  std::vector<Reply> replies;
  // A second acknowledgement that follows after a busy period (ACK_NOT_READY, then ACK_READY).
  std::vector<Reply> late_replies;
  // The device leaves the bus after answering (upgrade mode entry, reboot, end of an MCU transfer).
  bool reenumerate = false;
};

class AmpDevice {
 public:
  explicit AmpDevice(const AmpOptions& options);

  Outcome handle(const Request& request);

  // Called when the device comes back on the bus after leaving it.
  void on_reenumerated();
  // Power loss: the firmware restarts in normal mode; the transfer in progress is lost.
  void on_unplugged();

  // Fault switches the transport side sets.
  void set_refuse_upgrade_start(bool refuse) { refuse_upgrade_start_ = refuse; }
  void set_calibration_plan(const CalibrationPlan& plan) { options_.calibration = plan; }
  const CalibrationRun& calibration() const { return calibration_; }
  void set_abnormal_handshake(bool abnormal) { options_.abnormal_handshake = abnormal; }
  // The next command is answered ACK_NOT_READY: a firmware piece gets `answers` of them, one per
  // busy period, and then its ACK_READY; any other command is not applied.
  void answer_next_not_ready(int answers = 1) { not_ready_ = answers; }
  // The next firmware piece is filed as out of order and refused.
  void misorder_next_piece() { misorder_ = true; }

  // State, for tests and the demo. Slots and names are numbered 1 … 10 as the device counts them.
  Profile& live() { return live_; }
  Profile& slot(int n) { return slots_[static_cast<size_t>(n - 1)]; }
  std::array<uint8_t, SCENE_NAME_SIZE>& name(int n) { return names_[static_cast<size_t>(n - 1)]; }
  uint16_t valid_mask() const { return valid_mask_; }
  uint8_t current_scene() const { return current_scene_; }
  uint8_t selected_slot() const { return selected_slot_; }
  // Restores the scene bookkeeping of a saved state (amp_state_file.h).
  void restore_scenes(uint16_t valid_mask, uint8_t current_scene, uint8_t selected_slot) {
    valid_mask_ = valid_mask;
    current_scene_ = current_scene;
    selected_slot_ = selected_slot;
  }
  // Firmware versions the handshake reports (changed by an installed transfer, or a saved state).
  uint8_t master_version() const { return options_.master_version; }
  uint8_t slave_version() const { return options_.slave_version; }
  void set_versions(uint8_t master, uint8_t slave) {
    options_.master_version = master;
    options_.slave_version = slave;
  }
  DeviceSettings& settings() { return settings_; }
  AmpMode mode() const { return mode_; }
  bool pc_connected() const { return pc_connected_; }
  const FirmwareReceiver& firmware() const { return firmware_; }
  const TransferRecord& last_transfer() const { return last_transfer_; }
  size_t unsupported_commands() const { return unsupported_; }

 private:
  using Handler = void (AmpDevice::*)(const Request&, Outcome&);
  struct Route {
    uint8_t cls;
    uint8_t sub;
    uint8_t op;
    Handler handler;
  };
  static const std::vector<Route>& routes();
  bool allowed_in_upgrade_mode(const Request& r) const;

  // Scene byte → profile: 0 live, 1 … 10 a flash slot, 0xFF the slot selected by ReadScene;
  // anything else is answered from the live settings.
  Profile& scene_profile(uint8_t scene);

  void unsupported(const Request& r, Outcome& out);
  void channel_family_set(const Request& r, Outcome& out, const ChannelFamily& f);
  void channel_family_get(const Request& r, Outcome& out, const ChannelFamily& f);
  void scalar_set(const Request& r, Outcome& out, const ScalarSetting& s);
  void scalar_get(const Request& r, Outcome& out, const ScalarSetting& s);

  // CMD_DSP (dsp_commands.cpp)
  void dsp_source_config(const Request&, Outcome&);
  void dsp_filter_set(const Request&, Outcome&);
  void dsp_eq_set(const Request&, Outcome&);
  void dsp_eq_get(const Request&, Outcome&);
  void dsp_remap_set(const Request&, Outcome&);
  void dsp_link_set(const Request&, Outcome&);
  void dsp_link_get(const Request&, Outcome&);
  void dsp_lock_set(const Request&, Outcome&);
  void dsp_lock_get(const Request&, Outcome&);
  void dsp_bypass_set(const Request&, Outcome&);
  void dsp_bypass_get(const Request&, Outcome&);
  void dsp_eq_reset_set(const Request&, Outcome&);
  void dsp_eq_reset_get(const Request&, Outcome&);
  void dsp_input_eq_set(const Request&, Outcome&);
  void dsp_input_eq_get(const Request&, Outcome&);
  void dsp_mix_trim_set(const Request&, Outcome&);
  void dsp_mix_trim_get(const Request&, Outcome&);
  void dsp_mix_trim2_set(const Request&, Outcome&);
  void dsp_noise_get(const Request&, Outcome&);
  void dsp_mix_type_set(const Request&, Outcome&);
  void dsp_mix_type_get(const Request&, Outcome&);
  void dsp_effects_set(const Request&, Outcome&);
  void dsp_effects_get(const Request&, Outcome&);
  void dsp_irc_bypass_set(const Request&, Outcome&);
  void dsp_auto_setting_set(const Request&, Outcome&);
  void dsp_compressor_set(const Request&, Outcome&);
  void dsp_compressor_get(const Request&, Outcome&);
  void dsp_distort_get(const Request&, Outcome&);
  void dsp_memory_set(const Request&, Outcome&);
  void dsp_memory_get(const Request&, Outcome&);
  void dsp_cross_mix_set(const Request&, Outcome&);
  void dsp_cross_mix_get(const Request&, Outcome&);
  void dsp_cross_mix2_set(const Request&, Outcome&);
  void dsp_cross_mix2_get(const Request&, Outcome&);
  void dsp_bridge_set(const Request&, Outcome&);
  void dsp_bridge_get(const Request&, Outcome&);
  void dsp_irc_ctrl_set(const Request&, Outcome&);
  void dsp_irc_ctrl_get(const Request&, Outcome&);
  void dsp_irc_distance_get(const Request&, Outcome&);
  void dsp_irc_bytes_get(const Request&, Outcome&);
  void dsp_irc_curve_get(const Request&, Outcome&);
  void dsp_irc_ack(const Request&, Outcome&);

  // CMD_MCU, CMD_FLASH (system_commands.cpp)
  void mcu_handshake(const Request&, Outcome&);
  void mcu_pc_connect(const Request&, Outcome&);
  void mcu_ping(const Request&, Outcome&);
  void mcu_password_set(const Request&, Outcome&);
  void mcu_password_get(const Request&, Outcome&);
  void mcu_device_info_get(const Request&, Outcome&);
  void mcu_reboot(const Request&, Outcome&);
  void mcu_factory_default(const Request&, Outcome&);
  void mcu_enter_upgrade(const Request&, Outcome&);
  void mcu_upgrade_start(const Request&, Outcome&);
  void mcu_upgrade_block(const Request&, Outcome&);
  void mcu_upgrade_finish(const Request&, Outcome&);
  void flash_erase(const Request&, Outcome&);
  void flash_upgrade_start(const Request&, Outcome&);
  void flash_upgrade_chunk(const Request&, Outcome&);
  void flash_upgrade_finish(const Request&, Outcome&);
  void flash_save_scene(const Request&, Outcome&);
  void flash_read_scene(const Request&, Outcome&);
  void flash_delete_scene(const Request&, Outcome&);
  void flash_name_set(const Request&, Outcome&);
  void flash_name_get(const Request&, Outcome&);
  void flash_profile_set(const Request&, Outcome&);
  void flash_profile_get(const Request&, Outcome&);
  void flash_request_0d(const Request&, Outcome&);
  void flash_current_scene(const Request&, Outcome&);
  void flash_valid_scenes(const Request&, Outcome&);

  // Acknowledges a data piece, inserting the configured ACK_NOT_READY first when asked.
  void ack_piece(const Request& r, Outcome& out);
  // Refuses a piece the misorder fault hit; true when it did.
  bool refuse_misordered_piece(const Request& r, Outcome& out);
  // The mode after a restart: the bootloader when a failed transfer left it there.
  AmpMode mode_after_restart() const;

  AmpOptions options_;
  Profile live_;
  std::array<Profile, SCENE_SLOTS> slots_;
  std::array<std::array<uint8_t, SCENE_NAME_SIZE>, SCENE_SLOTS> names_{};
  uint16_t valid_mask_ = 0;
  uint8_t current_scene_ = 0;
  uint8_t selected_slot_ = 0;
  DeviceSettings settings_;
  AmpMode mode_ = AmpMode::Normal;
  bool pc_connected_ = false;
  bool refuse_upgrade_start_ = false;
  bool pending_mcu_install_ = false;
  bool misorder_ = false;
  // The last transfer ended without being installed (lost, broken or incomplete).
  bool transfer_failed_ = false;
  CalibrationRun calibration_;
  LiveReadings readings_;
  FirmwareReceiver firmware_;
  TransferRecord last_transfer_;
  size_t unsupported_ = 0;
  int not_ready_ = 0;  // ACK_NOT_READY answers the next command gets
};

}  // namespace rm::sim
