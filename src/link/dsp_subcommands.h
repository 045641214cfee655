#pragma once
// CMD_DSP subcommand numbers and their protocol names, as used by the send and decoder logs.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rm {

inline constexpr uint8_t DSP_SOURCE_CONFIG = 0;
inline constexpr uint8_t DSP_SOURCE_SWITCH = 1;
inline constexpr uint8_t DSP_VOLUME = 2;
inline constexpr uint8_t DSP_SUBWOOFER_VOLUME = 3;
inline constexpr uint8_t DSP_MUTE = 4;
inline constexpr uint8_t DSP_FILTER_SET = 5;
inline constexpr uint8_t DSP_EQ_CH = 6;
inline constexpr uint8_t DSP_DELAY_CH = 7;
inline constexpr uint8_t DSP_TRIM_CH = 8;
inline constexpr uint8_t DSP_MUTE_CH = 9;
inline constexpr uint8_t DSP_PHASE_CH = 10;
inline constexpr uint8_t DSP_MIX_CH = 11;
inline constexpr uint8_t DSP_REMAP_CH = 12;
inline constexpr uint8_t DSP_CH_TYPE = 13;
inline constexpr uint8_t DSP_CH_LINK = 14;
inline constexpr uint8_t DSP_CH_LOCK = 15;
inline constexpr uint8_t DSP_BYPASS = 16;
inline constexpr uint8_t DSP_EQ_RESET = 17;
inline constexpr uint8_t DSP_EQ_BYPASS = 18;
inline constexpr uint8_t DSP_IRC_CTRL = 19;
inline constexpr uint8_t DSP_IRC_DISTANCE = 20;
inline constexpr uint8_t DSP_IRC_TRIM = 21;
inline constexpr uint8_t DSP_IRC_EQ = 22;
inline constexpr uint8_t DSP_IRC_SPK_SIZE = 23;
inline constexpr uint8_t DSP_IRC_SPK_PHASE = 24;
inline constexpr uint8_t DSP_IRC_SPK_LEVEL = 25;
inline constexpr uint8_t DSP_IRC_SPECTRUM = 26;
inline constexpr uint8_t DSP_IRC_NOISE_LEVEL = 27;
inline constexpr uint8_t DSP_IRC_RTA = 28;
inline constexpr uint8_t DSP_IRC_TEST_MIC = 29;
inline constexpr uint8_t DSP_IRC_SEL_TEST_MODULE = 30;
inline constexpr uint8_t DSP_INPUT_TRIM_CH = 32;
inline constexpr uint8_t DSP_INPUT_CH_MUTE = 33;
inline constexpr uint8_t DSP_INPUT_CH_PHASE = 34;
inline constexpr uint8_t DSP_INPUT_EQ_CH = 35;
inline constexpr uint8_t DSP_INPUT_MIX_CH_TRIM = 36;
inline constexpr uint8_t DSP_INPUT_MIX_CH_PHASE = 37;
inline constexpr uint8_t DSP_INPUT_THRESHOLD = 38;
inline constexpr uint8_t DSP_INPUT_NOISE = 39;
inline constexpr uint8_t DSP_INPUT_MIX_CH_TRIM2 = 40;
inline constexpr uint8_t DSP_CH_TRIM_LINK = 48;
inline constexpr uint8_t DSP_CH_DELAY_LINK = 49;
inline constexpr uint8_t DSP_SEL_REMOTE_CH = 50;
inline constexpr uint8_t DSP_REMOTE_CH_VOLUME = 51;
inline constexpr uint8_t DSP_CH_SOLO = 52;
inline constexpr uint8_t DSP_SPK_CH_CONFIG = 53;
inline constexpr uint8_t DSP_MIX_TYPE = 54;
inline constexpr uint8_t DSP_HPF_Q_FACT_MODE = 55;
inline constexpr uint8_t DSP_LPF_Q_FACT_MODE = 56;
inline constexpr uint8_t DSP_FACTORY_PRESET = 57;
inline constexpr uint8_t DSP_SETUP_MODE = 58;
inline constexpr uint8_t DSP_AUTO_EFFECTION_ON_OFF_CONTROL = 59;
inline constexpr uint8_t DSP_IRC_ACTIVE_BYPASS_CONTROL = 60;
inline constexpr uint8_t DSP_CS_AUTO_SETTING = 61;
inline constexpr uint8_t DSP_COMPRESSOR_SETTING = 62;
inline constexpr uint8_t DSP_AMP_MUTE = 63;
inline constexpr uint8_t DSP_INPUT_CH_DISTORT = 64;
inline constexpr uint8_t DSP_OUTPUT_CH_DISTORT = 65;
inline constexpr uint8_t DSP_MEM_DATA = 66;
inline constexpr uint8_t DSP_SPK_DIST = 67;
inline constexpr uint8_t DSP_MIX_SOURCE_SWITCH = 68;
inline constexpr uint8_t DSP_REM_OUT = 69;
inline constexpr uint8_t DSP_DSP_STATUS = 70;
inline constexpr uint8_t DSP_CROSS_SOURCE_MIX = 71;
inline constexpr uint8_t DSP_COMPRESSOR_ON_CH = 73;
inline constexpr uint8_t DSP_COMPRESSOR_SETTING2 = 74;
inline constexpr uint8_t DSP_SPK_OHM = 75;
inline constexpr uint8_t DSP_OUPUT_BRIDGE = 76;
inline constexpr uint8_t DSP_CROSS_SOURCE_MIX_CS47048 = 77;
inline constexpr uint8_t DSP_NOISE_GATE = 78;
// The second mix type lives outside the numbered range and outside the name table.
inline constexpr uint8_t DSP_MIX_TYPE2 = 0x83;

inline constexpr size_t DSP_SUBCOMMAND_COUNT = 79;

// Names indexed by subcommand number; numbers without a subcommand hold placeholder texts.
extern const std::array<const char*, DSP_SUBCOMMAND_COUNT> DSP_SUBCOMMAND_NAMES;

// Name written by the send and decoder logs: the table entry for 0 ... 77, "DSP_MIX_TYPE2" for 0x83,
// otherwise nullptr and the caller logs the number (78 included: both logs stop before the last entry).
const char* dsp_log_name(uint8_t subcmd);

}  // namespace rm
