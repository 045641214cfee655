// The main window's routing tables: every control notification, menu item and posted message the
// main screen handles, the handler that takes it and the operation that serves it. Entries whose
// handler is nullptr name controller operations that are not built yet; they are routed (and traced)
// but do nothing.
#include <QCloseEvent>

#include "app/main_window.h"
#include "link/messages.h"
#include "model/connection_controller.h"

namespace rm::app {

using W = CMainWnd;

const std::vector<NotifyRoute>& CMainWnd::notify_routes() {
  static const std::vector<NotifyRoute> routes = {
      // Buttons ("click").
      {"minbtn", "click", &W::on_minimize, "minimise"},
      {"web_btn_1", "click", &W::on_website, "open web page"},
      {"btnDpi", "click", &W::on_dpi_button, "set display scale"},
      {"ch_output_btn*", "click", &W::on_output_role_button, "output role menu"},
      {"btnConnect", "click", &W::on_connect, "Connect"},
      {"enableAutoSave", "click", &W::on_auto_save_toggle, "auto-save toggle"},
      {"autoSave*", "click", nullptr, "auto-save load"},
      {"btn_amp_onoff", "click", nullptr, "amplifier on/off"},
      {"btn_rem_out1_onoff", "click", nullptr, "remote output 1"},
      {"btn_rem_out2_onoff", "click", nullptr, "remote output 2"},
      {"btn_2ohm_spk", "click", nullptr, "speaker impedance"},
      {"btn_noise_gate", "click", nullptr, "noise gate"},
      {"option_dsp_onoff", "click", nullptr, "DSP effect on/off"},
      {"btn_option", "click", &W::on_option_menu, "option menu"},
      {"btn_scene", "click", &W::on_scene_menu, "scene menu"},
      {"btn_advance", "click", &W::on_advance_menu, "advanced menu"},
      {"btn_reset_eq", "click", nullptr, "SetOutputEqReset"},
      {"btn_bypass", "click", nullptr, "SetOutputBypass"},
      {"btn_reset_output", "click", nullptr, "SetOutputReset"},
      {"btn_lock_output", "click", nullptr, "SetOutpuLock"},
      {"btn_link_output", "click", nullptr, "SetOutputLink"},
      {"btn_reset_link", "click", nullptr, "link reset"},
      {"btn_arg_eq", "click", nullptr, "GEQ/PEQ mode"},
      {"ch_enable_*", "click", &W::on_channel_select, "SetCurChannelChange"},
      {"bridge_checkbox_*", "click", nullptr, "bridge"},
      {"speaker_*", "click", &W::on_speaker, "speaker click"},
      {"pt_enable_*", "click", nullptr, "OnEqEnable"},
      {"btn_delay_down", "click", nullptr, "SetChDelayUp"},
      {"btn_delay_up", "click", nullptr, "SetChDelayUp"},
      {"btn_debug", "click", nullptr, "debug memory window"},
      {"btn_irc", "click", nullptr, "automatic calibration dialog"},
      // Options and check boxes ("selectchanged").
      {"ch_show_%d", "selectchanged", nullptr, "show curve"},
      {"ch_mute", "selectchanged", &W::on_output_mute, "Mute"},
      {"ch_mute_%d", "selectchanged", &W::on_output_mute, "Mute"},
      {"ch_phase", "selectchanged", &W::on_output_phase, "Phase"},
      {"ch_phase_%d", "selectchanged", &W::on_output_phase, "Phase"},
      {"ch_solo_%d", "selectchanged", &W::on_output_solo, "Solo"},
      {"ch_synchronize_%d", "selectchanged", &W::on_synchronize_menu, "link group menu"},
      {"delay_link_%d", "selectchanged", &W::on_delay_link_menu, "delay link group menu"},
      {"main_mute", "selectchanged", nullptr, "main mute"},
      {"option_ch_in*", "selectchanged", nullptr, "SetInputIn"},
      // Sliders.
      {"eq_slider_%d", "valuechanged", nullptr, "band slider"},
      {"eq_slider_%d", "movevaluechanged", nullptr, "band slider"},
      {"slider_main_volume", "valuechanged", nullptr, "main volume"},
      {"slider_main_volume", "movevaluechanged", nullptr, "main volume"},
      {"slider_acc", "valuechanged", nullptr, "ACC"},
      {"slider_acc", "movevaluechanged", nullptr, "ACC"},
      {"slider_ch_volume", "valuechanged", &W::on_output_volume, "output volume"},
      {"slider_ch_volume", "movevaluechanged", &W::on_output_volume, "output volume"},
      {"slider_ch_volume_%d", "valuechanged", &W::on_output_volume, "output volume"},
      {"slider_ch_volume_%d", "movevaluechanged", &W::on_output_volume, "output volume"},
      {"slider_ch_delay_%d", "valuechanged", nullptr, "delay slider"},
      {"slider_ch_delay_%d", "movevaluechanged", nullptr, "delay slider"},
      // One step up or down of an edit's value.
      {"eq_freq_%d", "valuechangedup", nullptr, "SetEqFreqUp"},
      {"eq_freq_%d", "valuechangeddown", nullptr, "SetEqFreqUp"},
      {"eq_q_%d", "valuechangedup", nullptr, "SetEqQUp"},
      {"eq_q_%d", "valuechangeddown", nullptr, "SetEqQUp"},
      {"eq_gain_%d", "valuechangedup", nullptr, "SetEqGainUp"},
      {"eq_gain_%d", "valuechangeddown", nullptr, "SetEqGainUp"},
      {"hp_freq", "valuechangedup", nullptr, "SetHpFreqUp"},
      {"hp_freq", "valuechangeddown", nullptr, "SetHpFreqUp"},
      {"lp_freq", "valuechangedup", nullptr, "SetLpFreqUp"},
      {"lp_freq", "valuechangeddown", nullptr, "SetLpFreqUp"},
      {"edit_main_volume", "valuechangedup", nullptr, "SetMainVolumeUp"},
      {"edit_main_volume", "valuechangeddown", nullptr, "SetMainVolumeUp"},
      {"edit_acc", "valuechangedup", nullptr, "SetAccUp"},
      {"edit_acc", "valuechangeddown", nullptr, "SetAccUp"},
      {"edit_ch_volume", "valuechangedup", nullptr, "SetChVolumeUp"},
      {"edit_ch_volume", "valuechangeddown", nullptr, "SetChVolumeUp"},
      {"edit_ch_volume_%d", "valuechangedup", nullptr, "SetChVolumeUp"},
      {"edit_ch_volume_%d", "valuechangeddown", nullptr, "SetChVolumeUp"},
      {"edit_ch_delay_%d", "valuechangedup", nullptr, "SetChDelayUp"},
      {"edit_ch_delay_%d", "valuechangeddown", nullptr, "SetChDelayUp"},
      {"spk_delay_%d", "valuechangedup", nullptr, "SetChDelayUp"},
      {"spk_delay_%d", "valuechangeddown", nullptr, "SetChDelayUp"},
      // The left/right cycle over the edits.
      {"eq_freq_%d", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"eq_freq_%d", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"eq_q_%d", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"eq_q_%d", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"eq_gain_%d", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"eq_gain_%d", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"edit_ch_volume_%d", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"edit_ch_volume_%d", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"edit_ch_delay_%d", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"edit_ch_delay_%d", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"hp_freq", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"hp_freq", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"lp_freq", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"lp_freq", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      {"edit_main_volume", "valuechangedleft", &W::on_edit_cycle, "focus cycle"},
      {"edit_main_volume", "valuechangedright", &W::on_edit_cycle, "focus cycle"},
      // Return: main volume and ACC commit; the EQ edits move the focus along the band rows.
      {"edit_main_volume", "return", nullptr, "SetMainVolumeEdit"},
      {"edit_acc", "return", nullptr, "SetAccEdit"},
      {"eq_freq_%d", "return", &W::on_eq_return, "EQ row focus"},
      {"eq_q_%d", "return", &W::on_eq_return, "EQ row focus"},
      {"eq_gain_%d", "return", &W::on_eq_return, "EQ row focus"},
      {"hp_freq", "return", nullptr, "set HP freq"},
      {"lp_freq", "return", nullptr, "set LP freq"},
      {"edit_ch_volume", "return", nullptr, "output volume edit"},
      {"edit_ch_volume_%d", "return", nullptr, "output volume edit"},
      {"edit_ch_delay_%d", "return", nullptr, "SetChDelayEdit"},
      {"spk_delay_%d", "return", nullptr, "speaker delay edit"},
      // Leaving an edit commits its text.
      {"edit_main_volume", "killfocus", nullptr, "SetMainVolumeEdit"},
      {"edit_acc", "killfocus", nullptr, "SetAccEdit"},
      {"eq_freq_%d", "killfocus", nullptr, "SetChEqEdit"},
      {"eq_q_%d", "killfocus", nullptr, "SetChEqEdit"},
      {"eq_gain_%d", "killfocus", nullptr, "SetChEqEdit"},
      {"hp_freq", "killfocus", nullptr, "set HP freq"},
      {"lp_freq", "killfocus", nullptr, "set LP freq"},
      {"edit_ch_volume", "killfocus", nullptr, "output volume edit"},
      {"edit_ch_volume_%d", "killfocus", nullptr, "output volume edit"},
      {"edit_ch_delay_%d", "killfocus", nullptr, "SetChDelayEdit"},
      {"spk_delay_%d", "killfocus", nullptr, "speaker delay edit"},
      // Focus: the floating delay slider, the band on the curve, the current speaker and channel.
      {"*", "setfocus", &W::on_focus, "focus"},
      // Combo boxes.
      {"comb_ch_unit", "itemselect", nullptr, "delay unit change"},
      {"comb_eq_type", "itemselect", nullptr, "band type"},
      {"hp_type", "itemselect", nullptr, "set HP type"},
      {"lp_type", "itemselect", nullptr, "set LP type"},
      {"hp_slop", "itemselect", nullptr, "set HP slope"},
      {"lp_slop", "itemselect", nullptr, "set LP slope"},
      {"btn_input_source", "itemselect", nullptr, "SetInputSource"},
      // The curve control.
      {"equalizer", "equalizer_eq", nullptr, "EqualizerCallback"},
      {"equalizer", "equalizer_eq_release", nullptr, "EqualizerCallback"},
      {"equalizer", "equalizer_hp", nullptr, "EqualizerCallback"},
      {"equalizer", "equalizer_hp_release", nullptr, "EqualizerCallback"},
      {"equalizer", "equalizer_lp", nullptr, "EqualizerCallback"},
      {"equalizer", "equalizer_lp_release", nullptr, "EqualizerCallback"},
      {"equalizer", "windowsize", &W::on_curve_resize, "redraw curve"},
  };
  return routes;
}

const std::vector<MenuRoute>& CMainWnd::menu_routes() {
  static const std::vector<MenuRoute> routes = {
      {"output_menu*", nullptr, "SetOutputValue"},
      {"output_item*", nullptr, "SetOutputValue"},
      {"link_group_*", &W::on_synchronize_pick, "synchronize group"},
      {"delay_link_group_*", nullptr, "delay link group"},
      {"option_item_firmware_upgrade", nullptr, "firmware upgrade window"},
      {"option_item_reset_default", &W::on_factory_default, "ResetMcuFactoryDefault"},
      {"option_item_preference", nullptr, "preferences dialog"},
      {"option_item_about", &W::on_about, "about dialog"},
      {"option_item_language", &W::on_language, "language change"},
      {"option_item_language_en", &W::on_language, "language change"},
      {"option_item_language_cn", &W::on_language, "language change"},
      {"option_item_language_ru", &W::on_language, "language change"},
      {"scene_item_load_scene", nullptr, "LoadSenceConfigFromDSP"},
      {"scene_item_saveas_scene", nullptr, "SaveSenceConfigToDSP"},
      {"scene_item_delete_scene", nullptr, "DeleteDSPSenceConfig"},
      {"scene_item_load_file", nullptr, "scene file load"},
      {"scene_item_save_file", nullptr, "scene file save"},
      {"scene_item_load_whole", nullptr, "whole-configuration file load"},
      {"scene_item_save_whole", nullptr, "whole-configuration file save"},
      {"advance_item_autocal", nullptr, "automatic calibration dialog"},
      {"advance_item_mixer", nullptr, "input mixer dialog"},
      {"advance_item_noise_threshold", nullptr, "noise threshold dialog"},
      {"advance_item_compressors_on", nullptr, "compressor dialog"},
  };
  return routes;
}

const std::vector<MessageRoute>& CMainWnd::message_routes() {
  static const std::vector<MessageRoute> routes = {
      {WM_READ_DSP_VALUE, &W::on_controller_message, "ReadDspValueCallback"},
      {WM_READ_MCU_VALUE, &W::on_controller_message, "ReadMcuValueCallback"},
      {WM_READ_SCENE_VALUE, &W::on_controller_message, "ReadSenceValueCallback"},
      {WM_READ_KTV_VALUE, &W::on_controller_message, "ReadKtvValueCallback"},
      {WM_DEVICE_STATUS_ABNORMAL, &W::on_device_status_abnormal, "device status abnormal"},
      {WM_DEVICE_REBOOT, &W::on_controller_message, "device reboot"},
      {WM_CONNECT_FAIL, &W::on_controller_message, "connect fail"},
      {WM_CONNECT_DONE, &W::on_controller_message, "FinishConnect"},
      {WM_DISCONNECT, &W::on_controller_message, "Disconnect"},
      {WM_FORCE_UPDATE, &W::on_controller_message, "forced firmware upgrade"},
      {WM_DSP_FW_NEWER, &W::on_controller_message, "firmware newer notice"},
      {WM_SHOW_LOADING, &W::on_controller_message, "show loading window"},
      {WM_CLOSE_LOADING, &W::on_controller_message, "close loading window"},
      {WM_REFRESH_FROM_MODEL, &W::on_controller_message, "Refresh window from model"},
  };
  return routes;
}

}  // namespace rm::app
