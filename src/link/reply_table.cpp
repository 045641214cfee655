#include "link/reply_table.h"

#include <array>

#include "link/dsp_reply_decoders.h"
#include "link/dsp_subcommands.h"

namespace rm {

namespace {

using U = ReplyUse;
namespace d = dsp_reply;

// A CMD_DSP update and how the model takes it.
constexpr ReplyRow dsp(uint8_t sub, U use, uint8_t header, ReplyDecodeFn decode, const char* ack_line = nullptr) {
  return {CMD_DSP, sub, use, header, decode, ack_line};
}
// A CMD_DSP reply the program knows but that carries nothing to decode.
constexpr ReplyRow dsp_known(uint8_t sub) { return {CMD_DSP, sub, U::Nothing, 0, nullptr, nullptr}; }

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
};

// Direct index of the CMD_DSP rows by subcommand, so a reply finds its row in one step.
constexpr std::array<const ReplyRow*, 256> index_dsp_rows() {
  std::array<const ReplyRow*, 256> index{};
  for (const ReplyRow& row : ROWS) {
    if (row.cls == CMD_DSP) index[row.subcmd] = &row;
  }
  return index;
}

constexpr auto DSP_INDEX = index_dsp_rows();

}  // namespace

std::span<const ReplyRow> reply_table() { return ROWS; }

const ReplyRow* find_reply_row(uint8_t cls, uint8_t subcmd) {
  if (cls == CMD_DSP) return DSP_INDEX[subcmd];
  for (const ReplyRow& row : ROWS) {
    if (row.cls == cls && row.subcmd == subcmd) return &row;
  }
  return nullptr;
}

}  // namespace rm
