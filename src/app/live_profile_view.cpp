/*
 * Reads the manager's live profile and device state and writes them into controls looked up by
 * name in a ui::Window. For names with "%d", the index is given with the lookup. The focused
 * output index comes from the device state and decides which crossover, EQ rows, speaker highlight
 * and curve appear. Only show_live_profile changes the manager: it recomputes every channel curve
 * before show_equalizer reads them. Texts of the form "${key}" are handed to the controls as key
 * references.
 */
#include "app/live_profile_view.h"

#include "app/speaker_map.h"

#include <QAbstractSlider>
#include <vector>

#include "model/acc_value.h"
#include "model/delay_units.h"
#include "model/equalizer_manager.h"
#include "model/main_volume.h"
#include "model/output_gain.h"
#include "model/output_roles.h"
#include "model/record_apply.h"
#include "model/source_table.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/window.h"

namespace rm::app {
namespace {

constexpr uint32_t kOnColour = 0xFFFFFFFF;
constexpr uint32_t kOffColour = 0xFFFF0000;

// Wraps a role name as a key reference: "output_item_empty" becomes "${output_item_empty}".
QString key_text(std::string_view key) {
  return QLatin1String("${") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('}');
}

QString from_std(const std::string& text) { return QString::fromStdString(text); }

// Type and slope go to set_current as they are stored; the corner frequencies become text, so fs
// 80 shows "80Hz".
void show_crossover(ui::Window& w, const ChannelSettings& ch) {
  const FilterConfig& hp = ch.crossover.hp;
  const FilterConfig& lp = ch.crossover.lp;
  w.control(QStringLiteral("hp_type")).set_current(hp.type);
  w.control(QStringLiteral("hp_slop")).set_current(hp.slope);
  w.control(QStringLiteral("hp_freq")).set_text(QStringLiteral("%1Hz").arg(hp.fs));
  w.control(QStringLiteral("lp_type")).set_current(lp.type);
  w.control(QStringLiteral("lp_slop")).set_current(lp.slope);
  w.control(QStringLiteral("lp_freq")).set_text(QStringLiteral("%1Hz").arg(lp.fs));
}

// Walks all kMaxBandCount rows. Rows at or past the channel's BandCount get a null band, are
// disabled and show "0". Frequency and Q are editable only when the row has a band and PEQ mode is
// on.
void show_bands(ui::Window& w, const SceneProfile& p, int c, bool peq_mode) {
  const ChannelSettings& ch = *p.outputs.at(c);
  const int count = p.BandCount(c);
  for (int i = 0; i < kMaxBandCount; ++i) {
    const EqBand* band = i < count ? p.Band(c, i) : nullptr;
    // A band counts as active only when it exists, is enabled and the channel is not bypassed;
    // inactive bands are shown and slid at gain 0.
    const bool active = band && !ch.bypass && band->enable;
    const float gain = active ? band->eqGain : 0.0f;
    w.control(QStringLiteral("eq_container_%d"), i).set_enabled(band != nullptr);
    w.control(QStringLiteral("eq_freq_%d"), i).set_enabled(band && peq_mode);
    w.control(QStringLiteral("eq_q_%d"), i).set_enabled(band && peq_mode);
    w.control(QStringLiteral("eq_freq_%d"), i).set_text(band ? QString::number(band->freq) : QStringLiteral("0"));
    w.control(QStringLiteral("eq_q_%d"), i).set_text(band ? QString::number(band->eqFactor, 'f', 2) : QStringLiteral("0"));
    w.control(QStringLiteral("eq_gain_%d"), i).set_text(QString::number(gain, 'f', 1));
    // The slider works in tenths of the gain: 3.5 gives 35. The cast truncates toward zero, so
    // -0.25 gives -2.
    w.control(QStringLiteral("eq_slider_%d"), i).set_value(static_cast<int>(gain * 10.0f));
    // Lit only for an active band with non-zero gain, so an enabled band at exactly 0 shows unlit.
    w.control(QStringLiteral("pt_enable_%d"), i).set_selected(active && gain != 0.0f);
  }
}

// A two-state button: checked with white text when on, unchecked with red text when off.
void show_switch(ui::Window& w, const char* name, bool on, const char* on_key, const char* off_key) {
  ui::Control button = w.control(QLatin1String(name));
  button.set_text(QLatin1String(on ? on_key : off_key));
  button.set_selected(on);
  button.set_text_color(on ? kOnColour : kOffColour);
}

}  // namespace

void show_source(ui::Window& w, const EqualizerManager& manager) {
  // The full output redraw that follows reads currentSource again for each output's input buttons.
  w.control(QStringLiteral("btn_input_source")).set_current(manager.LiveProfile().currentSource);
  // The input buttons follow the current source's mix masks.
  show_outputs(w, manager);
}

void show_main_volume(ui::Window& w, const EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  w.control(QStringLiteral("slider_main_volume")).set_value(p.mainVolume);
  w.control(QStringLiteral("edit_main_volume")).set_text(from_std(FormatMainVolume(p.mainVolume)));
  // Any non-zero mainMute shows the mute button selected.
  w.control(QStringLiteral("main_mute")).set_selected(p.mainMute != 0);
}

void show_acc(ui::Window& w, const EqualizerManager& manager) {
  ui::Control slider = w.control(QStringLiteral("slider_acc"));
  // The ACC text depends on the slider's minimum; when the control is not a QAbstractSlider, 0 is
  // used instead.
  const int minimum = slider.as<QAbstractSlider>() ? slider.as<QAbstractSlider>()->minimum() : 0;
  slider.set_value(manager.LiveProfile().acc);
  w.control(QStringLiteral("edit_acc")).set_text(from_std(FormatAcc(manager.LiveProfile().acc, minimum)));
}

void show_output(ui::Window& w, const EqualizerManager& manager, int c) {
  // Indices outside 0..kOutputCount-1 return without touching any control.
  if (c < 0 || c >= kOutputCount) return;
  const SceneProfile& p = manager.LiveProfile();
  const int source = p.currentSource;
  const ChannelSettings& ch = *p.outputs.at(c);
  const int role = *p.outputRole.at(c);
  // A role RoleName has no name for shows the "output_item_empty" key.
  w.control(QStringLiteral("ch_output_btn_%d"), c).set_text(key_text(RoleName(role).value_or("output_item_empty")));
  // The gain is converted to the slider scale once, and both the slider and its text use that one
  // value.
  const int gain_slider = OutputGainToSlider(ch.gain);
  w.control(QStringLiteral("slider_ch_volume_%d"), c).set_value(gain_slider);
  w.control(QStringLiteral("edit_ch_volume_%d"), c).set_text(from_std(FormatOutputGain(gain_slider)));
  // The text is formatted in milliseconds while the slider is set through the microsecond
  // conversion.
  w.control(QStringLiteral("edit_ch_delay_%d"), c).set_text(from_std(FormatDelay(ch.delay, DelayUnit::kMilliseconds)));
  w.control(QStringLiteral("slider_ch_delay_%d"), c).set_value(DelayToSliderMicroseconds(ch.delay));
  w.control(QStringLiteral("ch_mute_%d"), c).set_selected(ch.mute != 0);
  w.control(QStringLiteral("ch_solo_%d"), c).set_selected(ch.solo != 0);
  w.control(QStringLiteral("ch_phase_%d"), c).set_selected(ch.phase != 0);
  w.control(QStringLiteral("ch_phase_%d"), c)
      .set_text(ch.phase ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
  w.control(QStringLiteral("ch_show_%d"), c).set_selected(*p.curveShown.at(c) != 0);
  // The mask belongs to the current source and this output. When it is null, no input button is
  // selected.
  const uint32_t* mask = p.mixMask.at(source, c);
  // Input buttons count from 1 and bit k-1 of the mask selects button k: mask 0b101 selects in1
  // and in3. Buttons the source does not offer are hidden, disabled and unselected.
  for (int k = 1; k <= kMaxInputsPerSource; ++k) {
    // The name is built in two steps: arg fills k, then the lookup fills %d with c, so k 2 and c 3
    // give "option_ch_in2_3".
    ui::Control input = w.control(QStringLiteral("option_ch_in%1_%d").arg(k), c);
    const bool enabled = IsInputButtonEnabled(source, k);
    input.set_visible(enabled);
    input.set_enabled(enabled);
    input.set_selected(enabled && mask && (*mask >> (k - 1)) & 1u);
  }
}

void show_outputs(ui::Window& w, const EqualizerManager& manager) {
  for (int c = 0; c < kOutputCount; ++c) show_output(w, manager, c);
}

void show_focused_output(ui::Window& w, const EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  // The focused index from the device state is used directly with .at() on the profile's outputs.
  const int c = manager.Device().focusedOutput;
  const ChannelSettings& focused = *p.outputs.at(c);
  // The label is 1-based: output 0 shows "CH1".
  w.control(QStringLiteral("label_channel_name")).set_text(QStringLiteral("CH%1").arg(c + 1));
  const int gain_slider = OutputGainToSlider(focused.gain);
  w.control(QStringLiteral("slider_ch_volume")).set_value(gain_slider);
  w.control(QStringLiteral("edit_ch_volume")).set_text(from_std(FormatOutputGain(gain_slider)));
  w.control(QStringLiteral("ch_mute")).set_selected(focused.mute != 0);
  show_crossover(w, focused);
  // PEQ mode is taken from the btn_arg_eq control's selected state, not from the model.
  const bool peq_mode = w.control(QStringLiteral("btn_arg_eq")).selected();
  show_bands(w, p, c, peq_mode);
  // The button names the action it would take: "${restore_eq}" while bypassed, "${bypass_eq}"
  // otherwise.
  w.control(QStringLiteral("btn_bypass")).set_text(focused.bypass ? QStringLiteral("${restore_eq}") : QStringLiteral("${bypass_eq}"));
}

// Each speaker position lights for the focused output's role and shows the delay of the first
// output that drives it.
void show_speakers(ui::Window& w, const EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  const int role = *p.outputRole.at(manager.Device().focusedOutput);
  for (int n = 1; n <= kSpeakerCount; ++n) {
    // Positions run 1..kSpeakerCount, matching role values; a focused role outside that range
    // lights no position.
    w.control(QStringLiteral("speaker_%d"), n).set_selected(n == role);
    QString delay;
    // Outputs are scanned in index order and the first one with this role wins. A delay of 1.5
    // shows as "1.500", and a position no output drives gets empty text.
    for (int out = 0; out < kOutputCount; ++out) {
      if (*p.outputRole.at(out) == n) {
        delay = QString::number(p.outputs.at(out)->delay, 'f', 3);
        break;
      }
    }
    w.control(QStringLiteral("spk_delay_%d"), n).set_text(delay);
  }
}

// Every icon is first deselected and hidden, so positions no longer driven disappear. Roles
// outside 1..kSpeakerCount show no icon. show_speakers then sets the highlight and the delays.
void show_speaker_icons(ui::Window& w, const EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  for (int n = 1; n <= kSpeakerCount; ++n) {
    ui::Control icon = w.control(QStringLiteral("speaker_%d"), n);
    icon.set_selected(false);
    icon.set_visible(false);
  }
  for (int c = 0; c < kOutputCount; ++c) {
    const int role = *p.outputRole.at(c);
    if (role >= 1 && role <= kSpeakerCount) w.control(QStringLiteral("speaker_%d"), role).set_visible(true);
  }
  show_speakers(w, manager);
}

// Link on: both buttons checked and the per-output group and role buttons disabled. Link off: the
// role buttons follow the lock.
void show_link_and_lock(ui::Window& w, const EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  const bool link = p.linkOn != 0;
  // Link implies lock: with linkOn set, the lock button shows checked and role buttons are
  // disabled even when lockOn is 0.
  const bool lock = link || p.lockOn != 0;
  w.control(QStringLiteral("btn_link_output")).set_selected(link);
  w.control(QStringLiteral("btn_lock_output")).set_selected(lock);
  for (int c = 0; c < kOutputCount; ++c) {
    w.control(QStringLiteral("ch_synchronize_%d"), c).set_enabled(!link);
    w.control(QStringLiteral("delay_link_%d"), c).set_enabled(!link);
    w.control(QStringLiteral("ch_output_btn_%d"), c).set_enabled(!lock);
  }
}

void show_bridges(ui::Window& w, const EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  for (int k = 0; k < kBridgePairCount; ++k) {
    // One checkbox per bridge pair, numbered from 0; any non-zero value checks it.
    w.control(QStringLiteral("bridge_checkbox_%d"), k).set_selected(*p.bridge.at(k) != 0);
  }
}

void show_device_switches(ui::Window& w, const EqualizerManager& manager) {
  const DeviceState& d = manager.Device();
  show_switch(w, "btn_amp_onoff", d.ampOn, "${amp_on}", "${amp_off}");
  show_switch(w, "btn_rem_out1_onoff", d.remoteOut1, "${rem_out1_on}", "${rem_out1_off}");
  show_switch(w, "btn_rem_out2_onoff", d.remoteOut2, "${rem_out2_on}", "${rem_out2_off}");
  show_switch(w, "btn_noise_gate", d.noiseGate, "${btn_noise_gate_on}", "${btn_noise_gate_off}");
  // Only kImpedance2Ohm selects the button; any other impedance value shows the 4-ohm text.
  const bool two_ohm = d.speakerImpedance == kImpedance2Ohm;
  ui::Control impedance = w.control(QStringLiteral("btn_2ohm_spk"));
  impedance.set_text(two_ohm ? QStringLiteral("${btn_2ohm_spk}") : QStringLiteral("${btn_4ohm_spk}"));
  impedance.set_selected(two_ohm);
}

void show_effect_switch(ui::Window& w, const DeviceReports& reports) {
  ui::Control effect = w.control(QStringLiteral("option_dsp_onoff"));
  effect.set_selected(reports.dspEffectOn != 0);
  // Any non-zero dspEffectOn counts as on, for both the selection and the text.
  effect.set_text(reports.dspEffectOn != 0 ? QStringLiteral("DSP ON") : QStringLiteral("DSP OFF"));
}

void show_equalizer(ui::Window& w, const EqualizerManager& manager) {
  auto* curve = w.control(QStringLiteral("equalizer")).as<ui::UIEqualizer>();
  // Returns without drawing when the "equalizer" control is not a UIEqualizer.
  if (!curve) return;
  const SceneProfile& p = manager.LiveProfile();
  const int c = manager.Device().focusedOutput;
  std::vector<ui::EqualizerBand> bands;
  const int count = p.BandCount(c);
  const bool bypass = p.outputs.at(c)->bypass != 0;
  for (int i = 0; i < count; ++i) {
    const EqBand* band = p.Band(c, i);
    // Bypassed channels and disabled bands are passed at gain 0 but keep their frequency, Q,
    // enable flag and type.
    bands.push_back({band->freq, bypass || !band->enable ? 0.0f : band->eqGain, band->eqFactor, band->enable, band->type});
  }
  curve->setBands(bands, count, -1);
  curve->setCurEqHpLp(p.outputs.at(c)->crossover.hp.fs, p.outputs.at(c)->crossover.lp.fs);
  for (int ch = 0; ch < kOutputCount; ++ch) {
    // Only channels the manager holds a curve for get curve data and a shown flag; the others are
    // skipped.
    if (const ChannelCurve* data = manager.Curve(ch)) {
      curve->setChannelCurve(ch, data->freq, data->magnitude, data->phase);
      curve->setChannelShown(ch, *p.curveShown.at(ch) != 0);
    }
  }
  // The current channel is set after all channel curves are handed over.
  curve->setCurrentChannel(c);
  curve->update();
}

// Draws the parts in a fixed order, recomputing the curves just before show_equalizer, which only
// reads them. The device switches and the effect switch are not drawn here.
void show_live_profile(ui::Window& w, EqualizerManager& manager) {
  show_source(w, manager);
  show_main_volume(w, manager);
  show_acc(w, manager);
  show_focused_output(w, manager);
  show_speakers(w, manager);
  show_link_and_lock(w, manager);
  show_bridges(w, manager);
  manager.UpdateAllChannelCurves();
  show_equalizer(w, manager);
}

}  // namespace rm::app
