/*
 * Builds the reply table as one constexpr array of rows, with a pointer index over it by class and
 * subcommand, so that find_reply_row is a single array lookup. Small helper constructors fill the
 * row fields for each kind: DSP updates, known kinds with nothing to decode, updates of other
 * classes, firmware-transfer acknowledgements and scene-store acknowledgements. The index is
 * computed during compilation from the rows, and a key given twice would leave the later row in
 * the index. Any class and subcommand pair without a row maps to nullptr, which the decoders log
 * as not supported.
 */
#include "link/reply_table.h"

#include <array>

#include "link/dsp_reply_decoders.h"
#include "link/dsp_subcommands.h"
#include "link/system_reply_decoders.h"
#include "link/system_subcommands.h"
#include "link/update_records.h"

namespace rm {

namespace {

using U = ReplyUse;
namespace d = dsp_reply;

// A CMD_DSP update and how the model takes it.
constexpr ReplyRow dsp(uint8_t sub, U use, uint8_t header, ReplyDecodeFn decode, const char* ack_line = nullptr) {
  // decodes_on defaults to Update and model_line to nullptr, so a DSP row decodes on OP_UPDATE. Of
  // these helpers, only dsp can set an ack line.
  return {CMD_DSP, sub, use, header, decode, ack_line};
}
// A CMD_DSP reply the program knows but that carries nothing to decode.
constexpr ReplyRow dsp_known(uint8_t sub) { return {CMD_DSP, sub, U::Nothing, 0, nullptr, nullptr}; }
// An update of another class.
constexpr ReplyRow update(uint8_t cls, uint8_t sub, U use, uint8_t header, ReplyDecodeFn decode,
                          const char* model_line = nullptr) {
  // Rows made here log no ack line. A model_line gives a LoggedOnly kind its own line in the
  // model's log, as the ping row does.
  return {cls, sub, use, header, decode, nullptr, ReplyOp::Update, model_line};
}
// A reply of another class the program knows and leaves alone.
constexpr ReplyRow silent(uint8_t cls, uint8_t sub) { return {cls, sub, U::Nothing, 0, nullptr, nullptr}; }
// A firmware-transfer acknowledgement: the upgrade's hook takes it whatever its op type.
constexpr ReplyRow transfer_ack(uint8_t cls, uint8_t sub) { return {cls, sub, U::Upgrade, 0, nullptr, nullptr}; }
// A scene store's acknowledgement the scene window waits for: status and scene number.
constexpr ReplyRow scene_ack(uint8_t sub) {
  // Decodes on OP_ACK rather than OP_UPDATE, with a two-byte header holding the status byte and
  // the scene number.
  return {CMD_FLASH, sub, U::Window, 2, flash_reply::scene_ready, nullptr, ReplyOp::Ack};
}

// Subcommands without a row (29-31, 37, 40-47, 51, 60, 61, 72 and any above 78 but 0x83) are
// logged as not supported.
constexpr std::array ROWS = {
    dsp(DSP_SOURCE_CONFIG, U::Nothing, 1, d::source_config),
    dsp(DSP_SOURCE_SWITCH, U::Applied, 1, d::value),
    dsp(DSP_VOLUME, U::Applied, 1, d::signed_value, "DSP_VOLUME OP_ACK\n"),
    dsp(DSP_SUBWOOFER_VOLUME, U::Ignored, 1, d::signed_value),
    dsp(DSP_MUTE, U::Applied, 1, d::value),
    dsp(DSP_FILTER_SET, U::Applied, 4, d::filter),
    dsp(DSP_EQ_CH, U::Applied, 5, d::eq_band),
    dsp(DSP_DELAY_CH, U::Applied, 4, d::delay),
    dsp(DSP_TRIM_CH, U::Applied, 4, d::trim),
    dsp(DSP_MUTE_CH, U::Applied, 4, d::channel_value),
    dsp(DSP_PHASE_CH, U::Applied, 4, d::channel_value),
    dsp(DSP_MIX_CH, U::Applied, 4, d::mix),
    dsp_known(DSP_REMAP_CH),
    dsp(DSP_CH_TYPE, U::Applied, 4, d::channel_value, "DSP_CH_TYPE OP_ACK\n"),
    dsp(DSP_CH_LINK, U::Applied, 2, d::link),
    dsp(DSP_CH_LOCK, U::Applied, 2, d::lock),
    dsp_known(DSP_BYPASS),
    dsp_known(DSP_EQ_RESET),  // the common log line says it all
    dsp(DSP_EQ_BYPASS, U::Applied, 4, d::channel_value),
    dsp(DSP_IRC_CTRL, U::Window, 0, d::calibration_status),
    dsp(DSP_IRC_DISTANCE, U::Window, 2, d::irc_distance),
    dsp(DSP_IRC_TRIM, U::Window, 2, d::irc_trim),
    dsp(DSP_IRC_EQ, U::Window, 3, d::irc_eq),
    dsp(DSP_IRC_SPK_SIZE, U::Window, 2, d::irc_small),
    dsp(DSP_IRC_SPK_PHASE, U::Window, 2, d::irc_small),
    dsp(DSP_IRC_SPK_LEVEL, U::Window, 2, d::irc_whole),
    dsp(DSP_IRC_SPECTRUM, U::Window, 3, d::irc_spectrum),
    dsp(DSP_IRC_NOISE_LEVEL, U::Window, 2, d::irc_whole),
    dsp_known(DSP_IRC_RTA),
    dsp(DSP_INPUT_TRIM_CH, U::Ignored, 4, d::input_block),
    dsp(DSP_INPUT_CH_MUTE, U::Ignored, 4, d::input_block),
    dsp(DSP_INPUT_CH_PHASE, U::Ignored, 4, d::input_block),
    dsp(DSP_INPUT_EQ_CH, U::Ignored, 5, d::input_eq),
    dsp(DSP_INPUT_MIX_CH_TRIM, U::Applied, 5, d::input_mix_trim),
    dsp(DSP_INPUT_THRESHOLD, U::Applied, 1, d::signed_value),
    // Goes to the noise threshold window unless the model's layout sends it to the main window.
    dsp(DSP_INPUT_NOISE, U::LoggedOnly, 2, d::input_noise),
    dsp(DSP_CH_TRIM_LINK, U::Ignored, 2, d::link),
    dsp(DSP_CH_DELAY_LINK, U::Ignored, 2, d::link),
    dsp(DSP_SEL_REMOTE_CH, U::Ignored, 2, d::word_value),
    dsp(DSP_CH_SOLO, U::Applied, 4, d::channel_value),
    dsp(DSP_SPK_CH_CONFIG, U::Ignored, 1, d::spk_config),
    dsp(DSP_MIX_TYPE, U::Ignored, 3, d::mix_type),
    dsp(DSP_HPF_Q_FACT_MODE, U::LoggedOnly, 4, d::q_fact),
    dsp(DSP_LPF_Q_FACT_MODE, U::LoggedOnly, 4, d::q_fact),
    dsp(DSP_FACTORY_PRESET, U::LoggedOnly, 1, d::value),
    dsp(DSP_SETUP_MODE, U::LoggedOnly, 1, d::value),
    dsp(DSP_AUTO_EFFECTION_ON_OFF_CONTROL, U::Applied, 1, d::value),
    dsp(DSP_COMPRESSOR_SETTING, U::Applied, 15, d::compressor),
    dsp(DSP_AMP_MUTE, U::Applied, 1, d::value),
    dsp(DSP_INPUT_CH_DISTORT, U::Applied, 3, d::input_distort),
    dsp(DSP_OUTPUT_CH_DISTORT, U::Applied, 3, d::output_distort),
    dsp(DSP_MEM_DATA, U::Window, 8, d::mem_data),
    dsp(DSP_SPK_DIST, U::Ignored, 4, d::spk_dist),
    dsp(DSP_MIX_SOURCE_SWITCH, U::Ignored, 1, d::value),
    dsp(DSP_REM_OUT, U::Applied, 2, d::rem_out),
    dsp(DSP_DSP_STATUS, U::Applied, 1, d::value),
    dsp(DSP_CROSS_SOURCE_MIX, U::Applied, 6, d::cross_mix),
    dsp(DSP_COMPRESSOR_ON_CH, U::Applied, 4, d::channel_value),
    dsp(DSP_COMPRESSOR_SETTING2, U::Applied, 4, d::compressor2),
    dsp(DSP_SPK_OHM, U::Applied, 1, d::value),
    dsp(DSP_OUPUT_BRIDGE, U::Applied, 3, d::bridge),
    dsp(DSP_CROSS_SOURCE_MIX_CS47048, U::Applied, 5, d::cross_mix_cs47048),
    dsp(DSP_NOISE_GATE, U::Applied, 1, d::value),
    dsp(DSP_MIX_TYPE2, U::Ignored, 3, d::mix_type),

    // The password, device information and power-off delay reach the main window, whose model
    // keeps none of them.
    transfer_ack(CMD_MCU, 0x01),
    transfer_ack(CMD_MCU, 0x02),
    transfer_ack(CMD_MCU, 0x03),
    transfer_ack(CMD_MCU, 0x04),
    silent(CMD_MCU, 0x05),
    silent(CMD_MCU, 0x06),
    silent(CMD_MCU, 0x07),
    update(CMD_MCU, MCU_HANDSHAKE, U::Applied, 1, mcu_reply::handshake),
    silent(CMD_MCU, 0x0A),
    update(CMD_MCU, MCU_FLASH_VERSION, U::Applied, 4, mcu_reply::flash_version),
    update(CMD_MCU, MCU_BOOTLOADER_VERSION, U::Nothing, 1, mcu_reply::bootloader_version),
    update(CMD_MCU, MCU_PASSWORD, U::Ignored, 1, mcu_reply::password),
    silent(CMD_MCU, 0x1F),
    update(CMD_MCU, MCU_DEVICE_INFO, U::Ignored, 1, mcu_reply::device_info),
    update(CMD_MCU, MCU_INIT, U::Nothing, 0, mcu_reply::init),
    silent(CMD_MCU, 0x8F),
    silent(CMD_MCU, 0x90),
    update(CMD_MCU, MCU_POWER_OFF_DELAY, U::Ignored, 2, mcu_reply::word_value),
    update(CMD_MCU, MCU_ACC, U::Applied, 1, mcu_reply::acc),
    update(CMD_MCU, MCU_PING, U::LoggedOnly, 0, mcu_reply::ping, "MCU_PING recved in ReadMcuValueCallback\n"),
    update(CMD_MCU, MCU_USB_POWER_PIN, U::Applied, 1, mcu_reply::usb_power_pin),
    transfer_ack(CMD_MCU, 0xA0),
    transfer_ack(CMD_MCU, 0xA1),
    transfer_ack(CMD_MCU, 0xA2),
    transfer_ack(CMD_MCU, 0xA3),

    transfer_ack(CMD_FLASH, 0x02),
    transfer_ack(CMD_FLASH, 0x03),
    transfer_ack(CMD_FLASH, 0x04),
    transfer_ack(CMD_FLASH, 0x05),
    scene_ack(FLASH_SCENE_SAVE),
    silent(CMD_FLASH, FLASH_SCENE_LOAD),
    scene_ack(FLASH_SCENE_DELETE),
    update(CMD_FLASH, FLASH_SCENE_NAME, U::Applied, 1 + SCENE_NAME_BYTES, flash_reply::scene_name),
    update(CMD_FLASH, FLASH_SCENE_ID, U::Window, 1, flash_reply::scene_id),
    update(CMD_FLASH, FLASH_SCENE_VALID, U::Applied, 2, flash_reply::scene_valid),

    update(CMD_KTV, 1, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, 2, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, 3, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, 4, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, KTV_ECHO_DELAY, U::Applied, 2, ktv_reply::value),
    update(CMD_KTV, 6, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, 7, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, 8, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, KTV_BASS, U::Applied, 1, ktv_reply::value),
    update(CMD_KTV, KTV_TREBLE, U::Applied, 1, ktv_reply::value),
};

// Direct index of the rows by class and subcommand, so a reply finds its row in one step. Classes
// are small numbers (protocol.h).
constexpr size_t kClasses = 8;
// Every class the rows use must be below kClasses to get a slot in the index.
static_assert(CMD_DSP < kClasses && CMD_MCU < kClasses && CMD_FLASH < kClasses && CMD_KTV < kClasses);

// Holds kClasses times 256 pointers, one for each class and every subcommand byte. The subcommand
// needs no bound, since a uint8_t always fits 256 slots.
constexpr std::array<std::array<const ReplyRow*, 256>, kClasses> index_rows() {
  // Value-initialised, so every key without a row starts as nullptr.
  std::array<std::array<const ReplyRow*, 256>, kClasses> index{};
  // Stores pointers into ROWS, which has static storage, so they never dangle. For example, the
  // row for CMD_FLASH and 0x0B lands at index[2][11].
  for (const ReplyRow& row : ROWS) index[row.cls][row.subcmd] = &row;
  return index;
}

// Built during compilation, so lookups need no initialisation at start-up and read only constant
// data.
constexpr auto INDEX = index_rows();

}  // namespace

// Returns the rows in declaration order, for checks that walk the whole table.
std::span<const ReplyRow> reply_table() { return ROWS; }

// Only cls needs a bound. For example, class 9 yields nullptr without touching the index, and
// class 5, which has no rows, finds only nullptr slots.
const ReplyRow* find_reply_row(uint8_t cls, uint8_t subcmd) { return cls < kClasses ? INDEX[cls][subcmd] : nullptr; }

}  // namespace rm
