#pragma once
// The command catalogue: one row per command the program sends (class, subcommand, op type,
// name, payload layout, dispatch path and read time-out). DeviceLink looks its rows up by id.
#include <cstdint>
#include <span>

#include "link/protocol.h"

namespace rm {

// How a command reaches the device.
enum class Dispatch : uint8_t {
  Flag,    // takes `direct`: sent and answered on the caller's thread, or queued, or dropped
  Direct,  // always sent on the caller's thread, then one reply read with the row's time-out
  NoRead,  // sent on the caller's thread; no reply is read
};

// Shape of the payload.
enum class Layout : uint8_t {
  None,          // no payload
  Fixed,         // a fixed list of argument bytes
  Channels,      // header naming first and last, then one entry per channel (header only if last < first)
  LinkPairs,     // scene, link, n, then n (from, to) channel pairs
  CountedList,   // header, count n, n bytes
  TrailingList,  // header, then any number of bytes with no count
  EqBand,        // one output EQ band: 10 bytes
  InputEqBands,  // header naming first and last band, then 6 bytes per band
  Block,         // a caller's block copied unchanged
  Strings,       // length-prefixed byte strings
  MemWords,      // two little-endian 32-bit words
};

// Encoding of one per-channel entry of the Channels layout.
enum class Entry : uint8_t {
  None,
  Byte,         // whole number, low 8 bits (signed values as two's complement)
  Word,         // whole number, 16 bits, high byte first
  Delay,        // whole ms, then the microseconds below it (16 bits)
  Trim,         // signed dB; a second byte of hundredths when the link's trim format is non-zero
  Mask,         // input mask: 2 bytes with 9 or more output channels, else the low byte
  Distance,     // distance x 100, 16 bits
  Compressor2,  // threshold, threshold tenths, attack (16 bits), release seconds and tenths
};

enum class CommandId : uint16_t {
  // Output channels
  Main_Volume_Ctrl,
  Subwoofer_Volume_Ctrl,
  Mute_Ctrl,
  Amp_Mute_Ctrl,
  Filter_Ctrl,
  EQ_Ctrl,
  Delay_Ctrl,
  Trim_Ctrl,
  Mute_Ch_Ctrl,
  Phase_Ctrl,
  CH_Type_Ctrl,
  CH_Link_Ctrl,
  CH_Lock_Ctrl,
  DSP_Bypass_Ctrl,
  PEQ_Reset_Ctrl,
  PEQ_Bypass_Ctrl,
  CH_Trim_Link_Ctrl,
  CH_Delay_Link_Ctrl,
  Solo_Ctrl,
  Spk_Config_Ctrl,
  HPF_Q_Fact_Ctrl,
  LPF_Q_Fact_Ctrl,
  Spk_Dist_Ctrl,
  Spk_Ohm_Ctrl,
  Output_Bridge_Ctrl,
  Compressor_Ctrl,
  Compressor_Ctrl2,
  Compressor_Ch_Ctrl,
  Get_Main_Volume,
  Get_Subwoofer_Volume,
  Get_Mute,
  Get_Amp_Mute,
  Get_Filter,
  Get_EQ,
  Get_Delay,
  Get_Trim,
  Get_Mute_Ch,
  Get_Phase,
  Get_CH_Type,
  Get_CH_Link,
  Get_CH_Lock,
  Get_All_Bypass,
  Get_PEQ_Reset,
  Get_PEQ_Bypass,
  Get_CH_Trim_Link,
  Get_CH_Delay_Link,
  Get_Ch_Solo,
  Get_Speaker_Config,
  Get_HPF_Q_Fact_Mode,
  Get_LPF_Q_Fact_Mode,
  Get_Compressor,
  Get_Compressor_Ch_On,
  Get_Compressor2,
  Get_OutDistort,
  Get_Spk_Dist,
  Get_Spk_Ohm,
  Get_Ouput_Bridge,
  // Sources, inputs and mixer
  Source_Switch_Ctrl,
  Mix_Ch_Ctrl,
  Remap_Ch_Ctrl,
  Input_Trim_Ctrl,
  Mute_Input_Ch_Ctrl,
  Input_Phase_Ctrl,
  Input_EQ_Ctrl,
  Input_Mix_Trim_Ctrl,
  Input_Ch_Threshold_Ctrl,
  Input_Mix_Trim_Ctrl2,
  Sel_Remote_CH_Ctrl,
  Remote_CH_Volume_Ctrl,
  Mix_Type_Ctrl,
  Mix_Type2_Ctrl,
  Mix_Source_Switch_Ctrl,
  Rem_Out_Ctrl,
  Cross_Source_Mix_Ctrl,
  Cross_Source_Mix_Ctrl_CS47048,
  Noise_Gate_Ctrl,
  Get_Source_Config,
  Get_Source,
  Get_Mix_Ch,
  Get_Remap_Ch,
  Get_Input_Trim,
  Get_Mute_Input_Ch,
  Get_Phase_Input_Ch,
  Get_Input_EQ,
  Get_Input_Mix_CH_Trim,
  Get_Input_Threshold,
  Get_Input_Noise,
  Get_Sel_Remote_CH,
  Get_Mix_Type,
  Get_Mix_Type2,
  Get_InDistort,
  Get_Mix_Source,
  Get_Rem_Out,
  Get_Mix_Source2,
  Get_Mix_Source2_CS47048,
  Get_Noise_Gate,
  // DSP-wide and calibration
  Factory_Preset_Ctrl,
  Get_Factory_Preset,
  Setup_Mode_Ctrl,
  Get_Setup_Mode,
  Auto_Effection_Ctrl,
  Get_AUTO_ON,
  IRC_Active_Bypass_Ctrl,
  CS_Auto_Setting_Ctrl,
  Set_MemData,
  Get_MemData,
  IRC_Ctrl,
  IRC_Get,
  IRC_Get_Distance,
  IRC_Get_Trim,
  IRC_Get_EQ,
  IRC_Get_Spk_Size,
  IRC_Get_Spk_Phase,
  IRC_Get_Spk_Level,
  IRC_Get_Spectrum,
  IRC_Get_Noise_Level,
  IRC_Get_RTA,
  IRC_Set_Test_Mic,
  IRC_Sel_Test_Module,
  // Microcontroller
  MCU_Enter_Upg_Mode,
  Hand_Connect,
  Get_Flash_Version,
  Get_Bootloader_Version,
  Get_Password,
  SetPWD,
  PC_Connect,
  Get_Device_Info,
  MCU_Reboot_Ctrl,
  Factory_Default,
  Get_Delay_Power_Off_Time,
  Set_Power_Off_Time,
  Get_Acc,
  Set_Acc,
  PingMsg,
  Get_Usb_Power_Pin,
  Set_Usb_Power_Pin,
  // Scenes in flash
  SaveScene,
  ReadScene,
  DeleteScene,
  SetSceneName,
  Get_Scene_Name,
  SetSceneProfile,
  GetSceneProfile,
  Get_Flash_Request_0D,
  Get_Current_Scene,
  Get_Valid_Scenes,
  // Karaoke
  KTV_Mic_Vol_Ctrl,
  KTV_Music_Vol_Ctrl,
  KTV_Howling_Ctrl,
  KTV_Echo_Level_Ctrl,
  KTV_Echo_Delay_Ctrl,
  KTV_Reverb_Level_Ctrl,
  KTV_Reverb_Time_Ctrl,
  KTV_Voice_Changer_Ctrl,
  KTV_Bass_Gain_Ctrl,
  KTV_Treble_Gain_Ctrl,
  KTV_Get_Mic_Vol,
  KTV_Get_Music_Vol,
  KTV_Get_Howling,
  KTV_Get_Echo_Level,
  KTV_Get_Echo_Delay,
  KTV_Get_Reverb_Level,
  KTV_Get_Reverb_Time,
  KTV_Get_Voice_Changer,
  KTV_Get_Bass_Gain,
  KTV_Get_Treble_Gain,
  Count
};

struct CommandRow {
  CommandId id;
  const char* name;
  uint8_t cls;
  uint8_t subcmd;
  uint8_t optype;
  Layout layout;
  Entry entry;  // Channels layout (and the value width of Fixed karaoke setters); None otherwise
  Dispatch dispatch;
  int timeout_ms;  // read time-out of the direct path
};

// Every row, in CommandId order.
std::span<const CommandRow> command_table();
const CommandRow& command_row(CommandId id);

}  // namespace rm
