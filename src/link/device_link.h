#pragma once
// The device link: the transport side of LinkCore plus one operation per device command and the
// reply decoders. Setters take a last `direct` flag (sent and answered on the caller's thread when
// set; otherwise queued while command sending is enabled, dropped while it is disabled); requests
// are sent on the caller's thread and read one reply with their row's time-out. Every operation
// returns the dispatch result; one whose arguments cannot form a valid frame sends nothing and
// returns false.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "link/command_table.h"
#include "link/link_core.h"
#include "link/payload_layouts.h"
#include "link/reply_decoder.h"

namespace rm {

// Karaoke effects by subcommand number.
enum class KtvEffect : uint8_t {
  MicVolume = 1,
  MusicVolume = 2,
  Howling = 3,
  EchoLevel = 4,
  EchoDelay = 5,  // 16-bit
  ReverbLevel = 6,
  ReverbTime = 7,
  VoiceChanger = 8,
  BassGain = 9,     // signed
  TrebleGain = 10,  // signed
};

// Size of the speaker auto-setting block, sent unchanged.
inline constexpr size_t SPEAKER_SETTING_BLOCK = 52;

class DeviceLink : public LinkCore {
 public:
  DeviceLink(HidTransport& transport, MessagePoster& poster, Clock& clock = steady_clock());

  // Receives the firmware-transfer acknowledgements; set before traffic starts.
  void set_upgrade_ack_hook(ReplyDecoder::UpgradeAckHook hook);

  // ---- Output channels: setters ----
  bool Main_Volume_Ctrl(float gain, bool direct);
  bool Subwoofer_Volume_Ctrl(int8_t value, bool direct);
  bool Mute_Ctrl(uint8_t mute, bool direct);
  bool Amp_Mute_Ctrl(uint8_t t_mute, bool direct);
  bool Filter_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t iFilter, uint16_t freq, uint8_t slope,
                   uint8_t type, bool direct);
  bool EQ_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t freq, float q, float gain,
               uint8_t type, bool direct);
  // Per-channel setters: values[k] belongs to channel first + k.
  bool Delay_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const float> delays_ms,
                  bool direct);
  bool Trim_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const float> trims_db,
                 bool direct);
  bool Mute_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> mutes,
                    bool direct);
  bool Phase_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> phases,
                  bool direct);
  bool CH_Type_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> types,
                    bool direct);
  bool CH_Link_Ctrl(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct);
  bool CH_Lock_Ctrl(uint8_t scene, uint8_t lock, bool direct);
  // The channel is only logged; the device bypasses per scene and source.
  bool DSP_Bypass_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t bypass, bool direct);
  bool PEQ_Reset_Ctrl(uint8_t scene, uint8_t source, std::span<const uint8_t> channels, bool direct);
  bool PEQ_Bypass_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> bypass,
                       bool direct);
  bool CH_Trim_Link_Ctrl(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct);
  bool CH_Delay_Link_Ctrl(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct);
  bool Solo_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> solo,
                 bool direct);
  bool Spk_Config_Ctrl(uint8_t config, bool direct);
  bool HPF_Q_Fact_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> modes,
                       bool direct);
  bool LPF_Q_Fact_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> modes,
                       bool direct);
  bool Spk_Dist_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const float> distances,
                     bool direct);
  bool Spk_Ohm_Ctrl(uint8_t ohm, bool direct);
  bool Output_Bridge_Ctrl(uint8_t scene, uint8_t source, std::span<const uint8_t> bridge, bool direct);
  bool Compressor_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t bypass, float noise, float ratio,
                       float soft_knee, uint16_t attack, uint16_t release, bool direct);
  bool Compressor_Ctrl2(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                        std::span<const CompressorEntry> entries, bool direct);
  bool Compressor_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> on,
                          bool direct);

  // ---- Output channels: requests ----
  bool Get_Main_Volume();
  bool Get_Subwoofer_Volume();
  bool Get_Mute();
  bool Get_Amp_Mute();
  bool Get_Filter(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t first_band, uint8_t last_band);
  bool Get_Delay(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Mute_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Phase(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_CH_Type(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_CH_Link(uint8_t scene);
  bool Get_CH_Lock(uint8_t scene);
  bool Get_All_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_PEQ_Reset(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_PEQ_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_CH_Trim_Link(uint8_t scene);
  bool Get_CH_Delay_Link(uint8_t scene);
  bool Get_Ch_Solo(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Speaker_Config();
  bool Get_HPF_Q_Fact_Mode(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_LPF_Q_Fact_Mode(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Compressor(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Compressor_Ch_On(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Compressor2(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_OutDistort(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Spk_Dist(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Spk_Ohm();
  bool Get_Ouput_Bridge(uint8_t scene, uint8_t source, uint8_t count);

  // ---- Sources, inputs and mixer: setters ----
  bool Source_Switch_Ctrl(uint8_t source, bool direct);
  bool Mix_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> masks,
                   bool direct);
  bool Remap_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t output_channel, std::span<const uint8_t> inputs,
                     bool direct);
  bool Input_Trim_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> gains,
                       bool direct);
  bool Mute_Input_Ch_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> mutes,
                          bool direct);
  bool Input_Phase_Ctrl(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const int32_t> phases,
                        bool direct);
  // bands[k] belongs to band first_band + k.
  bool Input_EQ_Ctrl(uint8_t scene, uint8_t source, uint8_t channel, uint8_t first_band, uint8_t last_band,
                     std::span<const InputEqBand> bands, bool direct);
  bool Input_Mix_Trim_Ctrl(uint8_t scene, uint8_t source, uint8_t input_channel, uint8_t first_output,
                           uint8_t last_output, std::span<const int32_t> trims, bool direct);
  bool Input_Ch_Threshold_Ctrl(int8_t threshold, bool direct);
  bool Input_Mix_Trim_Ctrl2(uint8_t scene, uint8_t source, uint8_t first_input, uint8_t last_input,
                            uint8_t output_channel, std::span<const int32_t> trims, bool direct);
  bool Sel_Remote_CH_Ctrl(uint16_t sel_ch, bool direct);
  bool Remote_CH_Volume_Ctrl(uint8_t value, bool direct);
  bool Mix_Type_Ctrl(uint8_t scene, uint8_t source, uint8_t type, bool direct);
  bool Mix_Type2_Ctrl(uint8_t scene, uint8_t source, uint8_t type, bool direct);
  bool Mix_Source_Switch_Ctrl(uint8_t source, bool direct);
  bool Rem_Out_Ctrl(uint8_t remOut1, uint8_t remOut2, bool direct);
  bool Cross_Source_Mix_Ctrl(uint8_t scene, uint8_t source, uint8_t ch, uint8_t vice_source, uint8_t vice_ch,
                             uint8_t vice_gain, bool direct);
  bool Cross_Source_Mix_Ctrl_CS47048(uint8_t scene, uint8_t source, uint8_t ch, uint8_t vice_source, uint8_t vice_ch,
                                     bool direct);
  bool Noise_Gate_Ctrl(uint8_t onoff, bool direct);

  // ---- Sources, inputs and mixer: requests ----
  bool Get_Source_Config();
  bool Get_Source();
  bool Get_Mix_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Remap_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Input_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Mute_Input_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Phase_Input_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Input_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t first_band, uint8_t last_band);
  bool Get_Input_Mix_CH_Trim(uint8_t scene, uint8_t source, uint8_t input_channel, uint8_t first_output,
                             uint8_t last_output);
  bool Get_Input_Threshold(uint8_t scene, uint8_t source, bool direct);
  bool Get_Input_Noise(uint8_t first, uint8_t last, bool direct);
  bool Get_Sel_Remote_CH();
  bool Get_Mix_Type(uint8_t scene, uint8_t source);
  bool Get_Mix_Type2(uint8_t scene, uint8_t source);
  bool Get_InDistort(uint8_t scene, uint8_t source, uint8_t first, uint8_t last);
  bool Get_Mix_Source();
  bool Get_Rem_Out();
  bool Get_Mix_Source2(uint8_t scene, uint8_t source, uint8_t ch);
  bool Get_Mix_Source2_CS47048(uint8_t scene, uint8_t source, uint8_t ch);
  bool Get_Noise_Gate();

  // ---- DSP-wide ----
  bool Factory_Preset_Ctrl(uint8_t mode);
  bool Get_Factory_Preset();
  bool Setup_Mode_Ctrl(uint8_t mode);
  bool Get_Setup_Mode();
  bool Auto_Effection_Ctrl(uint8_t scene, uint8_t on, bool direct);
  bool Get_AUTO_ON();
  bool IRC_Active_Bypass_Ctrl(uint8_t scene, uint8_t value, bool direct);
  // Exactly SPEAKER_SETTING_BLOCK bytes; any other size sends nothing.
  bool CS_Auto_Setting_Ctrl(std::span<const uint8_t> block, bool direct);
  bool Set_MemData(uint32_t address, uint32_t data, bool direct);
  bool Get_MemData(uint32_t address);

  // ---- Calibration ----
  bool IRC_Ctrl(uint8_t on, uint16_t ircch, uint8_t irc_eqmode, bool direct);
  bool IRC_Get();
  bool IRC_Get_Distance(uint8_t first, uint8_t last);
  bool IRC_Get_Trim(uint8_t first, uint8_t last);
  bool IRC_Get_EQ(uint8_t channel, uint8_t first_band, uint8_t last_band);
  bool IRC_Get_Spk_Size(uint8_t first, uint8_t last);
  bool IRC_Get_Spk_Phase(uint8_t first, uint8_t last);
  bool IRC_Get_Spk_Level(uint8_t first, uint8_t last);
  bool IRC_Get_Spectrum(uint8_t channel, uint8_t first_band, uint8_t last_band);
  bool IRC_Get_Noise_Level(uint8_t first, uint8_t last);
  bool IRC_Get_RTA();
  bool IRC_Set_Test_Mic(uint8_t on, bool direct);
  bool IRC_Sel_Test_Module(uint8_t module, bool direct);

  // ---- Microcontroller (Hand_Connect, PC_Connect and PingMsg are LinkCore's) ----
  bool MCU_Enter_Upg_Mode();
  bool Get_Flash_Version();
  bool Get_Bootloader_Version();
  bool Get_Password();
  // Password up to 12 bytes and remark up to 20 (what the reply can carry back). Only lengths are logged.
  bool SetPWD(std::string_view pwd, std::string_view remark);
  bool Get_Device_Info(bool direct);
  bool MCU_Reboot_Ctrl();
  bool Factory_Default();
  bool Get_Delay_Power_Off_Time();
  bool Set_Power_Off_Time(uint16_t delay_ms, bool direct);
  bool Get_Acc();
  bool Set_Acc(uint8_t delay, bool direct);
  bool Get_Usb_Power_Pin();
  bool Set_Usb_Power_Pin(uint8_t value, bool direct);

  // ---- Scenes in flash ----
  bool SaveScene(uint8_t scene, uint8_t immediately);
  bool ReadScene(uint8_t from_scene, uint8_t to_scene);
  bool DeleteScene(uint8_t scene);
  bool SetSceneName(uint8_t scene, std::string_view name);
  // scene as the device counts it.
  bool Get_Scene_Name(uint8_t scene);
  // offset is the byte offset of the piece; at most 53 data bytes.
  bool SetSceneProfile(uint8_t scene, uint16_t offset, std::span<const uint8_t> data);
  bool GetSceneProfile(uint8_t scene, uint16_t start, uint8_t data_len);
  bool Get_Flash_Request_0D(uint8_t value);
  bool Get_Current_Scene();
  bool Get_Valid_Scenes();

  // ---- Karaoke ----
  bool KTV_Ctrl(KtvEffect effect, int32_t value, bool direct);
  bool KTV_Get(KtvEffect effect);

 private:
  // Sends a built payload as its row says.
  bool send(CommandId id, Payload payload, bool direct = true);
  // A request whose payload is the given bytes.
  bool request(CommandId id, Payload payload = {}) { return send(id, std::move(payload)); }
  // Per-channel setters: header (naming first and last), then the entries of first ... last.
  template <class T>
  bool send_channels(CommandId id, Payload header, uint8_t first, uint8_t last, std::span<const T> values, bool direct);
  bool send_link_pairs(CommandId id, uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs, bool direct);

  // Shared with the registered decoder functions, which LinkCore keeps until its thread has ended.
  std::shared_ptr<ReplyDecoder> decoder_;
};

}  // namespace rm
