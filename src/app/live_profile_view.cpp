#include "app/live_profile_view.h"

#include "app/speaker_map.h"

#include <vector>

#include "model/delay_units.h"
#include "model/equalizer_manager.h"
#include "model/main_volume.h"
#include "model/output_gain.h"
#include "model/output_roles.h"
#include "model/source_table.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/window.h"

namespace rm::app {
namespace {

QString key_text(std::string_view key) {
  return QLatin1String("${") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('}');
}

QString from_std(const std::string& text) { return QString::fromStdString(text); }

void show_outputs(ui::Window& w, const SceneProfile& p) {
  const int source = p.currentSource;
  for (int c = 0; c < kOutputCount; ++c) {
    const ChannelSettings& ch = *p.outputs.at(c);
    const int role = *p.outputRole.at(c);
    w.control(QStringLiteral("ch_output_btn_%d"), c).set_text(key_text(RoleName(role).value_or("output_item_empty")));
    const int gain_slider = OutputGainToSlider(ch.gain);
    w.control(QStringLiteral("slider_ch_volume_%d"), c).set_value(gain_slider);
    w.control(QStringLiteral("edit_ch_volume_%d"), c).set_text(from_std(FormatOutputGain(gain_slider)));
    w.control(QStringLiteral("edit_ch_delay_%d"), c).set_text(from_std(FormatDelay(ch.delay, DelayUnit::kMilliseconds)));
    w.control(QStringLiteral("slider_ch_delay_%d"), c).set_value(DelayToSliderMicroseconds(ch.delay));
    w.control(QStringLiteral("ch_mute_%d"), c).set_selected(ch.mute != 0);
    w.control(QStringLiteral("ch_solo_%d"), c).set_selected(ch.solo != 0);
    w.control(QStringLiteral("ch_phase_%d"), c).set_selected(ch.phase != 0);
    w.control(QStringLiteral("ch_phase_%d"), c)
        .set_text(ch.phase ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
    w.control(QStringLiteral("ch_show_%d"), c).set_selected(*p.curveShown.at(c) != 0);
    const uint32_t* mask = p.mixMask.at(source, c);
    for (int k = 1; k <= kMaxInputsPerSource; ++k) {
      ui::Control input = w.control(QStringLiteral("option_ch_in%1_%d").arg(k), c);
      const bool enabled = IsInputButtonEnabled(source, k);
      input.set_visible(enabled);
      input.set_enabled(enabled);
      input.set_selected(enabled && mask && (*mask >> (k - 1)) & 1u);
    }
  }
}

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

void show_bands(ui::Window& w, const SceneProfile& p, int c, bool peq_mode) {
  const ChannelSettings& ch = *p.outputs.at(c);
  const int count = p.BandCount(c);
  for (int i = 0; i < kMaxBandCount; ++i) {
    const EqBand* band = i < count ? p.Band(c, i) : nullptr;
    const bool active = band && !ch.bypass && band->enable;
    const float gain = active ? band->eqGain : 0.0f;
    w.control(QStringLiteral("eq_container_%d"), i).set_enabled(band != nullptr);
    w.control(QStringLiteral("eq_freq_%d"), i).set_enabled(band && peq_mode);
    w.control(QStringLiteral("eq_q_%d"), i).set_enabled(band && peq_mode);
    w.control(QStringLiteral("eq_freq_%d"), i).set_text(band ? QString::number(band->freq) : QStringLiteral("0"));
    w.control(QStringLiteral("eq_q_%d"), i).set_text(band ? QString::number(band->eqFactor, 'f', 2) : QStringLiteral("0"));
    w.control(QStringLiteral("eq_gain_%d"), i).set_text(QString::number(gain, 'f', 1));
    w.control(QStringLiteral("eq_slider_%d"), i).set_value(static_cast<int>(gain * 10.0f));
    w.control(QStringLiteral("pt_enable_%d"), i).set_selected(active && gain != 0.0f);
  }
}

void show_curves(ui::Window& w, EqualizerManager& manager, int c) {
  auto* curve = w.control(QStringLiteral("equalizer")).as<ui::UIEqualizer>();
  if (!curve) return;
  const SceneProfile& p = manager.LiveProfile();
  manager.UpdateAllChannelCurves();
  std::vector<ui::EqualizerBand> bands;
  const int count = p.BandCount(c);
  const bool bypass = p.outputs.at(c)->bypass != 0;
  for (int i = 0; i < count; ++i) {
    const EqBand* band = p.Band(c, i);
    bands.push_back({band->freq, bypass || !band->enable ? 0.0f : band->eqGain, band->eqFactor, band->enable, band->type});
  }
  curve->setBands(bands, count, -1);
  curve->setCurEqHpLp(p.outputs.at(c)->crossover.hp.fs, p.outputs.at(c)->crossover.lp.fs);
  for (int ch = 0; ch < kOutputCount; ++ch) {
    if (const ChannelCurve* data = manager.Curve(ch)) {
      curve->setChannelCurve(ch, data->freq, data->magnitude, data->phase);
      curve->setChannelShown(ch, *p.curveShown.at(ch) != 0);
    }
  }
  curve->setCurrentChannel(c);
  curve->update();
}

}  // namespace

void show_live_profile(ui::Window& w, EqualizerManager& manager) {
  const SceneProfile& p = manager.LiveProfile();
  const int c = manager.Device().focusedOutput;
  const ChannelSettings& focused = *p.outputs.at(c);

  w.control(QStringLiteral("btn_input_source")).set_current(p.currentSource);
  w.control(QStringLiteral("slider_main_volume")).set_value(p.mainVolume);
  w.control(QStringLiteral("edit_main_volume")).set_text(from_std(FormatMainVolume(p.mainVolume)));
  w.control(QStringLiteral("main_mute")).set_selected(p.mainMute != 0);
  show_outputs(w, p);

  w.control(QStringLiteral("label_channel_name")).set_text(QStringLiteral("CH%1").arg(c + 1));
  const int gain_slider = OutputGainToSlider(focused.gain);
  w.control(QStringLiteral("slider_ch_volume")).set_value(gain_slider);
  w.control(QStringLiteral("edit_ch_volume")).set_text(from_std(FormatOutputGain(gain_slider)));
  w.control(QStringLiteral("ch_mute")).set_selected(focused.mute != 0);
  show_crossover(w, focused);
  const bool peq_mode = w.control(QStringLiteral("btn_arg_eq")).selected();
  show_bands(w, p, c, peq_mode);
  w.control(QStringLiteral("btn_bypass")).set_text(focused.bypass ? QStringLiteral("${restore_eq}") : QStringLiteral("${bypass_eq}"));

  // Each speaker position lights for the focused output's role and shows the delay of the first
  // output that drives it.
  const int role = *p.outputRole.at(c);
  for (int n = 1; n <= kSpeakerCount; ++n) {
    w.control(QStringLiteral("speaker_%d"), n).set_selected(n == role);
    QString delay;
    for (int out = 0; out < kOutputCount; ++out) {
      if (*p.outputRole.at(out) == n) {
        delay = QString::number(p.outputs.at(out)->delay, 'f', 3);
        break;
      }
    }
    w.control(QStringLiteral("spk_delay_%d"), n).set_text(delay);
  }
  show_curves(w, manager, c);
}

}  // namespace rm::app
