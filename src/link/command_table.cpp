/*
 * Maps every CommandId to one constant row: its name, command class and subcommand, operation (get
 * or set), payload layout, entry kind, dispatch mode and read timeout. The rows live in a
 * constexpr array indexed by the id's numeric value, so command_row is a plain array lookup, and a
 * static_assert checks at compile time that the rows follow the enum order. Three helpers fill the
 * usual combinations; rows needing another combination are written out in full. DSP rows take
 * their subcommands from named constants, while the microcontroller, flash and karaoke rows give
 * literal subcommand numbers.
 */
#include "link/command_table.h"

#include <array>

#include "link/dsp_subcommands.h"

namespace rm {

namespace {

using C = CommandId;
using L = Layout;
using E = Entry;
using D = Dispatch;

// Short aliases of the read-timeout constants so each row fits on a line; a row gets T_DEFAULT
// unless it names another.
constexpr int T_DEFAULT = READ_TIMEOUT_DEFAULT;
// Used by the flash scene rows SaveScene, ReadScene, DeleteScene, SetSceneProfile and
// GetSceneProfile; SetSceneName keeps the default.
constexpr int T_SCENE = READ_TIMEOUT_SCENE;
// Used only by Get_Source_Config, Get_Flash_Version, Get_Bootloader_Version and
// Get_Delay_Power_Off_Time.
constexpr int T_SHORT = READ_TIMEOUT_SHORT;
// Used only by Factory_Preset_Ctrl and Setup_Mode_Ctrl.
constexpr int T_MODE = READ_TIMEOUT_MODE;
// Used only by Factory_Default.
constexpr int T_FACTORY = READ_TIMEOUT_FACTORY;

// Setter taking `direct` / request sent directly, for the common cases.
constexpr CommandRow set(C id, const char* name, uint8_t cls, uint8_t sub, L layout, E entry = E::None) {
  // An OP_SET request with Dispatch::Flag and the default timeout; the entry kind stays None
  // unless given, and every row with L::Channels layout and every karaoke setter gives one.
  return {id, name, cls, sub, OP_SET, layout, entry, D::Flag, T_DEFAULT};
}
// An OP_GET request with no entry kind and Dispatch::Direct; the timeout defaults to T_DEFAULT.
constexpr CommandRow get(C id, const char* name, uint8_t cls, uint8_t sub, L layout, int timeout = T_DEFAULT) {
  // A get row usually shares class and subcommand with its setter (Get_Main_Volume and
  // Main_Volume_Ctrl both use DSP_VOLUME), so only the operation tells the two apart.
  return {id, name, cls, sub, OP_GET, layout, E::None, D::Direct, timeout};
}
// Like set an OP_SET, but dispatched Direct and with a timeout the row must name; used for mode
// changes, upgrade and reboot commands, scene operations in flash and the string setters.
constexpr CommandRow action(C id, const char* name, uint8_t cls, uint8_t sub, L layout, int timeout) {
  // SetPWD and Get_Password share CMD_MCU 0x0D, and SetSceneName and Get_Scene_Name share
  // CMD_FLASH 0x0B: class and subcommand alone do not identify a row without the operation.
  return {id, name, cls, sub, OP_SET, layout, E::None, D::Direct, timeout};
}

// A row's position must equal its id's value. Written in full: Get_Input_Threshold,
// Get_Input_Noise and Get_Device_Info are OP_GET with Dispatch::Flag instead of Direct; PC_Connect
// and PingMsg are OP_SET with Dispatch::NoRead and timeout 0. A new command needs its enumerator
// and its row at the same position; more rows than Count does not compile.
constexpr std::array<CommandRow, static_cast<size_t>(C::Count)> ROWS = {{
    // Output channels
    set(C::Main_Volume_Ctrl, "Main_Volume_Ctrl", CMD_DSP, DSP_VOLUME, L::Fixed),
    set(C::Subwoofer_Volume_Ctrl, "Subwoofer_Volume_Ctrl", CMD_DSP, DSP_SUBWOOFER_VOLUME, L::Fixed),
    set(C::Mute_Ctrl, "Mute_Ctrl", CMD_DSP, DSP_MUTE, L::Fixed),
    set(C::Amp_Mute_Ctrl, "Amp_Mute_Ctrl", CMD_DSP, DSP_AMP_MUTE, L::Fixed),
    set(C::Filter_Ctrl, "Filter_Ctrl", CMD_DSP, DSP_FILTER_SET, L::Fixed),
    set(C::EQ_Ctrl, "EQ_Ctrl", CMD_DSP, DSP_EQ_CH, L::EqBand),
    set(C::Delay_Ctrl, "Delay_Ctrl", CMD_DSP, DSP_DELAY_CH, L::Channels, E::Delay),
    set(C::Trim_Ctrl, "Trim_Ctrl", CMD_DSP, DSP_TRIM_CH, L::Channels, E::Trim),
    set(C::Mute_Ch_Ctrl, "Mute_Ch_Ctrl", CMD_DSP, DSP_MUTE_CH, L::Channels, E::Byte),
    set(C::Phase_Ctrl, "Phase_Ctrl", CMD_DSP, DSP_PHASE_CH, L::Channels, E::Byte),
    set(C::CH_Type_Ctrl, "CH_Type_Ctrl", CMD_DSP, DSP_CH_TYPE, L::Channels, E::Byte),
    set(C::CH_Link_Ctrl, "CH_Link_Ctrl", CMD_DSP, DSP_CH_LINK, L::LinkPairs),
    set(C::CH_Lock_Ctrl, "CH_Lock_Ctrl", CMD_DSP, DSP_CH_LOCK, L::Fixed),
    set(C::DSP_Bypass_Ctrl, "DSP_Bypass_Ctrl", CMD_DSP, DSP_BYPASS, L::Fixed),
    set(C::PEQ_Reset_Ctrl, "PEQ_Reset_Ctrl", CMD_DSP, DSP_EQ_RESET, L::CountedList),
    set(C::PEQ_Bypass_Ctrl, "PEQ_Bypass_Ctrl", CMD_DSP, DSP_EQ_BYPASS, L::Channels, E::Byte),
    set(C::CH_Trim_Link_Ctrl, "CH_Trim_Link_Ctrl", CMD_DSP, DSP_CH_TRIM_LINK, L::LinkPairs),
    set(C::CH_Delay_Link_Ctrl, "CH_Delay_Link_Ctrl", CMD_DSP, DSP_CH_DELAY_LINK, L::LinkPairs),
    set(C::Solo_Ctrl, "Solo_Ctrl", CMD_DSP, DSP_CH_SOLO, L::Channels, E::Byte),
    set(C::Spk_Config_Ctrl, "Spk_Config_Ctrl", CMD_DSP, DSP_SPK_CH_CONFIG, L::Fixed),
    set(C::HPF_Q_Fact_Ctrl, "HPF_Q_Fact_Ctrl", CMD_DSP, DSP_HPF_Q_FACT_MODE, L::Channels, E::Byte),
    set(C::LPF_Q_Fact_Ctrl, "LPF_Q_Fact_Ctrl", CMD_DSP, DSP_LPF_Q_FACT_MODE, L::Channels, E::Byte),
    set(C::Spk_Dist_Ctrl, "Spk_Dist_Ctrl", CMD_DSP, DSP_SPK_DIST, L::Channels, E::Distance),
    set(C::Spk_Ohm_Ctrl, "Spk_Ohm_Ctrl", CMD_DSP, DSP_SPK_OHM, L::Fixed),
    set(C::Output_Bridge_Ctrl, "Output_Bridge_Ctrl", CMD_DSP, DSP_OUPUT_BRIDGE, L::CountedList),
    set(C::Compressor_Ctrl, "Compressor_Ctrl", CMD_DSP, DSP_COMPRESSOR_SETTING, L::Fixed),
    set(C::Compressor_Ctrl2, "Compressor_Ctrl2", CMD_DSP, DSP_COMPRESSOR_SETTING2, L::Channels, E::Compressor2),
    set(C::Compressor_Ch_Ctrl, "Compressor_Ch_Ctrl", CMD_DSP, DSP_COMPRESSOR_ON_CH, L::Channels, E::Byte),
    get(C::Get_Main_Volume, "Get_Main_Volume", CMD_DSP, DSP_VOLUME, L::None),
    get(C::Get_Subwoofer_Volume, "Get_Subwoofer_Volume", CMD_DSP, DSP_SUBWOOFER_VOLUME, L::None),
    get(C::Get_Mute, "Get_Mute", CMD_DSP, DSP_MUTE, L::None),
    get(C::Get_Amp_Mute, "Get_Amp_Mute", CMD_DSP, DSP_AMP_MUTE, L::None),
    get(C::Get_Filter, "Get_Filter", CMD_DSP, DSP_FILTER_SET, L::Fixed),
    get(C::Get_EQ, "Get_EQ", CMD_DSP, DSP_EQ_CH, L::Fixed),
    get(C::Get_Delay, "Get_Delay", CMD_DSP, DSP_DELAY_CH, L::Fixed),
    get(C::Get_Trim, "Get_Trim", CMD_DSP, DSP_TRIM_CH, L::Fixed),
    get(C::Get_Mute_Ch, "Get_Mute_Ch", CMD_DSP, DSP_MUTE_CH, L::Fixed),
    get(C::Get_Phase, "Get_Phase", CMD_DSP, DSP_PHASE_CH, L::Fixed),
    get(C::Get_CH_Type, "Get_CH_Type", CMD_DSP, DSP_CH_TYPE, L::Fixed),
    get(C::Get_CH_Link, "Get_CH_Link", CMD_DSP, DSP_CH_LINK, L::Fixed),
    get(C::Get_CH_Lock, "Get_CH_Lock", CMD_DSP, DSP_CH_LOCK, L::Fixed),
    get(C::Get_All_Bypass, "Get_All_Bypass", CMD_DSP, DSP_BYPASS, L::Fixed),
    get(C::Get_PEQ_Reset, "Get_PEQ_Reset", CMD_DSP, DSP_EQ_RESET, L::Fixed),
    get(C::Get_PEQ_Bypass, "Get_PEQ_Bypass", CMD_DSP, DSP_EQ_BYPASS, L::Fixed),
    get(C::Get_CH_Trim_Link, "Get_CH_Trim_Link", CMD_DSP, DSP_CH_TRIM_LINK, L::Fixed),
    get(C::Get_CH_Delay_Link, "Get_CH_Delay_Link", CMD_DSP, DSP_CH_DELAY_LINK, L::Fixed),
    get(C::Get_Ch_Solo, "Get_Ch_Solo", CMD_DSP, DSP_CH_SOLO, L::Fixed),
    get(C::Get_Speaker_Config, "Get_Speaker_Config", CMD_DSP, DSP_SPK_CH_CONFIG, L::None),
    get(C::Get_HPF_Q_Fact_Mode, "Get_HPF_Q_Fact_Mode", CMD_DSP, DSP_HPF_Q_FACT_MODE, L::Fixed),
    get(C::Get_LPF_Q_Fact_Mode, "Get_LPF_Q_Fact_Mode", CMD_DSP, DSP_LPF_Q_FACT_MODE, L::Fixed),
    get(C::Get_Compressor, "Get_Compressor", CMD_DSP, DSP_COMPRESSOR_SETTING, L::Fixed),
    get(C::Get_Compressor_Ch_On, "Get_Compressor_Ch_On", CMD_DSP, DSP_COMPRESSOR_ON_CH, L::Fixed),
    get(C::Get_Compressor2, "Get_Compressor2", CMD_DSP, DSP_COMPRESSOR_SETTING2, L::Fixed),
    get(C::Get_OutDistort, "Get_OutDistort", CMD_DSP, DSP_OUTPUT_CH_DISTORT, L::Fixed),
    get(C::Get_Spk_Dist, "Get_Spk_Dist", CMD_DSP, DSP_SPK_DIST, L::Fixed),
    get(C::Get_Spk_Ohm, "Get_Spk_Ohm", CMD_DSP, DSP_SPK_OHM, L::None),
    get(C::Get_Ouput_Bridge, "Get_Ouput_Bridge", CMD_DSP, DSP_OUPUT_BRIDGE, L::Fixed),
    // Sources, inputs and mixer
    set(C::Source_Switch_Ctrl, "Source_Switch_Ctrl", CMD_DSP, DSP_SOURCE_SWITCH, L::Fixed),
    set(C::Mix_Ch_Ctrl, "Mix_Ch_Ctrl", CMD_DSP, DSP_MIX_CH, L::Channels, E::Mask),
    set(C::Remap_Ch_Ctrl, "Remap_Ch_Ctrl", CMD_DSP, DSP_REMAP_CH, L::TrailingList),
    set(C::Input_Trim_Ctrl, "Input_Trim_Ctrl", CMD_DSP, DSP_INPUT_TRIM_CH, L::Channels, E::Byte),
    set(C::Mute_Input_Ch_Ctrl, "Mute_Input_Ch_Ctrl", CMD_DSP, DSP_INPUT_CH_MUTE, L::Channels, E::Byte),
    set(C::Input_Phase_Ctrl, "Input_Phase_Ctrl", CMD_DSP, DSP_INPUT_CH_PHASE, L::Channels, E::Byte),
    set(C::Input_EQ_Ctrl, "Input_EQ_Ctrl", CMD_DSP, DSP_INPUT_EQ_CH, L::InputEqBands),
    set(C::Input_Mix_Trim_Ctrl, "Input_Mix_Trim_Ctrl", CMD_DSP, DSP_INPUT_MIX_CH_TRIM, L::Channels, E::Byte),
    set(C::Input_Ch_Threshold_Ctrl, "Input_Ch_Threshold_Ctrl", CMD_DSP, DSP_INPUT_THRESHOLD, L::Fixed),
    set(C::Input_Mix_Trim_Ctrl2, "Input_Mix_Trim_Ctrl2", CMD_DSP, DSP_INPUT_MIX_CH_TRIM2, L::Channels, E::Byte),
    set(C::Sel_Remote_CH_Ctrl, "Sel_Remote_CH_Ctrl", CMD_DSP, DSP_SEL_REMOTE_CH, L::Fixed),
    set(C::Remote_CH_Volume_Ctrl, "Remote_CH_Volume_Ctrl", CMD_DSP, DSP_REMOTE_CH_VOLUME, L::Fixed),
    set(C::Mix_Type_Ctrl, "Mix_Type_Ctrl", CMD_DSP, DSP_MIX_TYPE, L::Fixed),
    set(C::Mix_Type2_Ctrl, "Mix_Type2_Ctrl", CMD_DSP, DSP_MIX_TYPE2, L::Fixed),
    set(C::Mix_Source_Switch_Ctrl, "Mix_Source_Switch_Ctrl", CMD_DSP, DSP_MIX_SOURCE_SWITCH, L::Fixed),
    set(C::Rem_Out_Ctrl, "Rem_Out_Ctrl", CMD_DSP, DSP_REM_OUT, L::Fixed),
    set(C::Cross_Source_Mix_Ctrl, "Cross_Source_Mix_Ctrl", CMD_DSP, DSP_CROSS_SOURCE_MIX, L::Fixed),
    set(C::Cross_Source_Mix_Ctrl_CS47048, "Cross_Source_Mix_Ctrl_CS47048", CMD_DSP, DSP_CROSS_SOURCE_MIX_CS47048,
        L::Fixed),
    set(C::Noise_Gate_Ctrl, "Noise_Gate_Ctrl", CMD_DSP, DSP_NOISE_GATE, L::Fixed),
    get(C::Get_Source_Config, "Get_Source_Config", CMD_DSP, DSP_SOURCE_CONFIG, L::None, T_SHORT),
    get(C::Get_Source, "Get_Source", CMD_DSP, DSP_SOURCE_SWITCH, L::None),
    get(C::Get_Mix_Ch, "Get_Mix_Ch", CMD_DSP, DSP_MIX_CH, L::Fixed),
    get(C::Get_Remap_Ch, "Get_Remap_Ch", CMD_DSP, DSP_REMAP_CH, L::Fixed),
    get(C::Get_Input_Trim, "Get_Input_Trim", CMD_DSP, DSP_INPUT_TRIM_CH, L::Fixed),
    get(C::Get_Mute_Input_Ch, "Get_Mute_Input_Ch", CMD_DSP, DSP_INPUT_CH_MUTE, L::Fixed),
    get(C::Get_Phase_Input_Ch, "Get_Phase_Input_Ch", CMD_DSP, DSP_INPUT_CH_PHASE, L::Fixed),
    get(C::Get_Input_EQ, "Get_Input_EQ", CMD_DSP, DSP_INPUT_EQ_CH, L::Fixed),
    get(C::Get_Input_Mix_CH_Trim, "Get_Input_Mix_CH_Trim", CMD_DSP, DSP_INPUT_MIX_CH_TRIM, L::Fixed),
    {C::Get_Input_Threshold, "Get_Input_Threshold", CMD_DSP, DSP_INPUT_THRESHOLD, OP_GET, L::Fixed, E::None, D::Flag,
     T_DEFAULT},
    {C::Get_Input_Noise, "Get_Input_Noise", CMD_DSP, DSP_INPUT_NOISE, OP_GET, L::Fixed, E::None, D::Flag, T_DEFAULT},
    get(C::Get_Sel_Remote_CH, "Get_Sel_Remote_CH", CMD_DSP, DSP_SEL_REMOTE_CH, L::None),
    get(C::Get_Mix_Type, "Get_Mix_Type", CMD_DSP, DSP_MIX_TYPE, L::Fixed),
    get(C::Get_Mix_Type2, "Get_Mix_Type2", CMD_DSP, DSP_MIX_TYPE2, L::Fixed),
    get(C::Get_InDistort, "Get_InDistort", CMD_DSP, DSP_INPUT_CH_DISTORT, L::Fixed),
    get(C::Get_Mix_Source, "Get_Mix_Source", CMD_DSP, DSP_MIX_SOURCE_SWITCH, L::None),
    get(C::Get_Rem_Out, "Get_Rem_Out", CMD_DSP, DSP_REM_OUT, L::None),
    get(C::Get_Mix_Source2, "Get_Mix_Source2", CMD_DSP, DSP_CROSS_SOURCE_MIX, L::Fixed),
    get(C::Get_Mix_Source2_CS47048, "Get_Mix_Source2_CS47048", CMD_DSP, DSP_CROSS_SOURCE_MIX_CS47048, L::Fixed),
    get(C::Get_Noise_Gate, "Get_Noise_Gate", CMD_DSP, DSP_NOISE_GATE, L::None),
    // DSP-wide and calibration
    action(C::Factory_Preset_Ctrl, "Factory_Preset_Ctrl", CMD_DSP, DSP_FACTORY_PRESET, L::Fixed, T_MODE),
    get(C::Get_Factory_Preset, "Get_Factory_Preset", CMD_DSP, DSP_FACTORY_PRESET, L::None),
    action(C::Setup_Mode_Ctrl, "Setup_Mode_Ctrl", CMD_DSP, DSP_SETUP_MODE, L::Fixed, T_MODE),
    get(C::Get_Setup_Mode, "Get_Setup_Mode", CMD_DSP, DSP_SETUP_MODE, L::None),
    set(C::Auto_Effection_Ctrl, "Auto_Effection_Ctrl", CMD_DSP, DSP_AUTO_EFFECTION_ON_OFF_CONTROL, L::Fixed),
    get(C::Get_AUTO_ON, "Get_AUTO_ON", CMD_DSP, DSP_AUTO_EFFECTION_ON_OFF_CONTROL, L::None),
    set(C::IRC_Active_Bypass_Ctrl, "IRC_Active_Bypass_Ctrl", CMD_DSP, DSP_IRC_ACTIVE_BYPASS_CONTROL, L::Fixed),
    set(C::CS_Auto_Setting_Ctrl, "CS_Auto_Setting_Ctrl", CMD_DSP, DSP_CS_AUTO_SETTING, L::Block),
    set(C::Set_MemData, "Set_MemData", CMD_DSP, DSP_MEM_DATA, L::MemWords),
    get(C::Get_MemData, "Get_MemData", CMD_DSP, DSP_MEM_DATA, L::MemWords),
    set(C::IRC_Ctrl, "IRC_Ctrl", CMD_DSP, DSP_IRC_CTRL, L::Fixed),
    get(C::IRC_Get, "IRC_Get", CMD_DSP, DSP_IRC_CTRL, L::None),
    get(C::IRC_Get_Distance, "IRC_Get_Distance", CMD_DSP, DSP_IRC_DISTANCE, L::Fixed),
    get(C::IRC_Get_Trim, "IRC_Get_Trim", CMD_DSP, DSP_IRC_TRIM, L::Fixed),
    get(C::IRC_Get_EQ, "IRC_Get_EQ", CMD_DSP, DSP_IRC_EQ, L::Fixed),
    get(C::IRC_Get_Spk_Size, "IRC_Get_Spk_Size", CMD_DSP, DSP_IRC_SPK_SIZE, L::Fixed),
    get(C::IRC_Get_Spk_Phase, "IRC_Get_Spk_Phase", CMD_DSP, DSP_IRC_SPK_PHASE, L::Fixed),
    get(C::IRC_Get_Spk_Level, "IRC_Get_Spk_Level", CMD_DSP, DSP_IRC_SPK_LEVEL, L::Fixed),
    get(C::IRC_Get_Spectrum, "IRC_Get_Spectrum", CMD_DSP, DSP_IRC_SPECTRUM, L::Fixed),
    get(C::IRC_Get_Noise_Level, "IRC_Get_Noise_Level", CMD_DSP, DSP_IRC_NOISE_LEVEL, L::Fixed),
    get(C::IRC_Get_RTA, "IRC_Get_RTA", CMD_DSP, DSP_IRC_RTA, L::None),
    set(C::IRC_Set_Test_Mic, "IRC_Set_Test_Mic", CMD_DSP, DSP_IRC_TEST_MIC, L::Fixed),
    set(C::IRC_Sel_Test_Module, "IRC_Sel_Test_Module", CMD_DSP, DSP_IRC_SEL_TEST_MODULE, L::Fixed),
    // Microcontroller
    action(C::MCU_Enter_Upg_Mode, "MCU_Enter_Upg_Mode", CMD_MCU, 0x01, L::None, T_DEFAULT),
    action(C::Hand_Connect, "Hand_Connect", CMD_MCU, 0x08, L::None, T_DEFAULT),
    get(C::Get_Flash_Version, "Get_Flash_Version", CMD_MCU, 0x0B, L::None, T_SHORT),
    get(C::Get_Bootloader_Version, "Get_Bootloader_Version", CMD_MCU, 0x0C, L::None, T_SHORT),
    get(C::Get_Password, "Get_Password", CMD_MCU, 0x0D, L::None),
    action(C::SetPWD, "SetPWD", CMD_MCU, 0x0D, L::Strings, T_DEFAULT),
    {C::PC_Connect, "PC_Connect", CMD_MCU, 0x1F, OP_SET, L::Fixed, E::None, D::NoRead, 0},
    {C::Get_Device_Info, "Get_Device_Info", CMD_MCU, 0x41, OP_GET, L::None, E::None, D::Flag, T_DEFAULT},
    action(C::MCU_Reboot_Ctrl, "MCU_Reboot_Ctrl", CMD_MCU, 0x8F, L::None, T_DEFAULT),
    action(C::Factory_Default, "Factory_Default", CMD_MCU, 0x90, L::None, T_FACTORY),
    get(C::Get_Delay_Power_Off_Time, "Get_Delay_Power_Off_Time", CMD_MCU, 0x91, L::None, T_SHORT),
    set(C::Set_Power_Off_Time, "Set_Power_Off_Time", CMD_MCU, 0x91, L::Fixed),
    get(C::Get_Acc, "Get_Acc", CMD_MCU, 0x92, L::None),
    set(C::Set_Acc, "Set_Acc", CMD_MCU, 0x92, L::Fixed),
    {C::PingMsg, "PingMsg", CMD_MCU, 0x93, OP_SET, L::None, E::None, D::NoRead, 0},
    get(C::Get_Usb_Power_Pin, "Get_Usb_Power_Pin", CMD_MCU, 0x95, L::None),
    set(C::Set_Usb_Power_Pin, "Set_Usb_Power_Pin", CMD_MCU, 0x95, L::Fixed),
    // Scenes in flash
    action(C::SaveScene, "SaveScene", CMD_FLASH, 0x08, L::Fixed, T_SCENE),
    action(C::ReadScene, "ReadScene", CMD_FLASH, 0x09, L::Fixed, T_SCENE),
    action(C::DeleteScene, "DeleteScene", CMD_FLASH, 0x0A, L::Fixed, T_SCENE),
    action(C::SetSceneName, "SetSceneName", CMD_FLASH, 0x0B, L::Strings, T_DEFAULT),
    get(C::Get_Scene_Name, "Get_Scene_Name", CMD_FLASH, 0x0B, L::Fixed),
    action(C::SetSceneProfile, "SetSceneProfile", CMD_FLASH, 0x0C, L::CountedList, T_SCENE),
    get(C::GetSceneProfile, "GetSceneProfile", CMD_FLASH, 0x0C, L::Fixed, T_SCENE),
    get(C::Get_Flash_Request_0D, "Get_Flash_Request_0D", CMD_FLASH, 0x0D, L::Fixed),
    get(C::Get_Current_Scene, "Get_Current_Scene", CMD_FLASH, 0x0E, L::None),
    get(C::Get_Valid_Scenes, "Get_Valid_Scenes", CMD_FLASH, 0x0F, L::None),
    // Karaoke
    set(C::KTV_Mic_Vol_Ctrl, "KTV_Mic_Vol_Ctrl", CMD_KTV, 1, L::Fixed, E::Byte),
    set(C::KTV_Music_Vol_Ctrl, "KTV_Music_Vol_Ctrl", CMD_KTV, 2, L::Fixed, E::Byte),
    set(C::KTV_Howling_Ctrl, "KTV_Howling_Ctrl", CMD_KTV, 3, L::Fixed, E::Byte),
    set(C::KTV_Echo_Level_Ctrl, "KTV_Echo_Level_Ctrl", CMD_KTV, 4, L::Fixed, E::Byte),
    set(C::KTV_Echo_Delay_Ctrl, "KTV_Echo_Delay_Ctrl", CMD_KTV, 5, L::Fixed, E::Word),
    set(C::KTV_Reverb_Level_Ctrl, "KTV_Reverb_Level_Ctrl", CMD_KTV, 6, L::Fixed, E::Byte),
    set(C::KTV_Reverb_Time_Ctrl, "KTV_Reverb_Time_Ctrl", CMD_KTV, 7, L::Fixed, E::Byte),
    set(C::KTV_Voice_Changer_Ctrl, "KTV_Voice_Changer_Ctrl", CMD_KTV, 8, L::Fixed, E::Byte),
    set(C::KTV_Bass_Gain_Ctrl, "KTV_Bass_Gain_Ctrl", CMD_KTV, 9, L::Fixed, E::Byte),
    set(C::KTV_Treble_Gain_Ctrl, "KTV_Treble_Gain_Ctrl", CMD_KTV, 10, L::Fixed, E::Byte),
    get(C::KTV_Get_Mic_Vol, "KTV_Get_Mic_Vol", CMD_KTV, 1, L::None),
    get(C::KTV_Get_Music_Vol, "KTV_Get_Music_Vol", CMD_KTV, 2, L::None),
    get(C::KTV_Get_Howling, "KTV_Get_Howling", CMD_KTV, 3, L::None),
    get(C::KTV_Get_Echo_Level, "KTV_Get_Echo_Level", CMD_KTV, 4, L::None),
    get(C::KTV_Get_Echo_Delay, "KTV_Get_Echo_Delay", CMD_KTV, 5, L::None),
    get(C::KTV_Get_Reverb_Level, "KTV_Get_Reverb_Level", CMD_KTV, 6, L::None),
    get(C::KTV_Get_Reverb_Time, "KTV_Get_Reverb_Time", CMD_KTV, 7, L::None),
    get(C::KTV_Get_Voice_Changer, "KTV_Get_Voice_Changer", CMD_KTV, 8, L::None),
    get(C::KTV_Get_Bass_Gain, "KTV_Get_Bass_Gain", CMD_KTV, 9, L::None),
    get(C::KTV_Get_Treble_Gain, "KTV_Get_Treble_Gain", CMD_KTV, 10, L::None),
}};

// Runs at compile time for the static_assert below and returns false at the first row whose id
// differs from its index. It checks ids only, not the name strings or any other field.
constexpr bool rows_in_id_order() {
  for (size_t i = 0; i < ROWS.size(); ++i) {
    // Swapping two rows makes both mismatch, so the earlier of the two stops the loop.
    if (static_cast<size_t>(ROWS[i].id) != i) return false;
  }
  return true;
}
// Without it, a row out of order would make command_row hand back a different command's row with
// no error.
static_assert(rows_in_id_order(), "command rows must follow the CommandId order");

}  // namespace

// The whole table in id order; the span refers to the static array, so it stays valid for the
// program's lifetime.
std::span<const CommandRow> command_table() { return ROWS; }

// Indexes with no bounds check: id must be a real command, below CommandId::Count. The reference
// is to static storage.
const CommandRow& command_row(CommandId id) { return ROWS[static_cast<size_t>(id)]; }

}  // namespace rm
