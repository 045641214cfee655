#include "model/sync/record_apply.h"

#include <algorithm>
#include <string_view>

#include "base/log.h"
#include "link/dsp_subcommands.h"
#include "link/protocol.h"
#include "link/update_records.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"
#include "model/profile/profile_ops.h"
#include "model/profile/source_table.h"

namespace rm {

namespace {

constexpr uint8_t MCU_FLASH_VERSION = 0x0B;
constexpr uint8_t MCU_ACC = 0x92;
constexpr uint8_t MCU_PING = 0x93;
constexpr uint8_t MCU_USB_POWER_PIN = 0x95;
constexpr uint64_t SCENE_NAME_KIND = 11;
constexpr uint64_t SCENE_VALID_KIND = 15;
// The cross-source gain travels as gain + 32.
constexpr int32_t kViceGainOffset = 32;

// The profile a record's scene addresses (0 live, 1-10 a slot) and how the result is marked.
struct Target {
  SceneProfile* profile = nullptr;
  ApplyResult result;
  bool live() const { return result.scene == 0; }
  // A live change reports its own effect; a slot change only that a slot changed.
  void mark(uint32_t liveEffect) { result.effects |= live() ? liveEffect : kSceneSlotChanged; }
};

Target TargetOf(EqualizerManager& m, uint32_t scene) {
  Target t;
  t.result.scene = static_cast<int>(scene);
  t.profile = scene <= 10 ? m.Profile(static_cast<int>(scene)) : nullptr;
  return t;
}

ChannelSettings* Output(Target& t, uint32_t c) {
  if (!t.profile || c >= static_cast<uint32_t>(kOutputCount)) return nullptr;
  t.result.output = static_cast<int>(c);
  return t.profile->outputs.at(static_cast<int>(c));
}

void ApplyFilter(Target& t, const FilterUpdate& r) {
  ChannelSettings* ch = Output(t, r.channel);
  if (!ch) return;
  CrossoverConfig& x = ch->crossover;
  x.hp.type = static_cast<int32_t>(r.hp_type);
  x.hp.fs = static_cast<int32_t>(r.hp_freq);
  x.hp.slope = static_cast<int32_t>(r.hp_slope);
  x.lp.type = static_cast<int32_t>(r.lp_type);
  x.lp.fs = static_cast<int32_t>(r.lp_freq);
  x.lp.slope = static_cast<int32_t>(r.lp_slope);
  // A filter with slope 0 is off; the response curve reads that from its bypass flag.
  x.hp.bypass = x.hp.slope == 0 ? 1 : 0;
  x.lp.bypass = x.lp.slope == 0 ? 1 : 0;
  x.bpType = BpTypeFromSlopes(x.hp.slope, x.lp.slope);
  t.mark(kFilterChanged);
}

void ApplyEqBand(Target& t, const EqBandUpdate& r) {
  if (!Output(t, r.channel)) return;
  EqBand* band = t.profile->Band(static_cast<int>(r.channel), static_cast<int>(r.band));
  if (!band) return;
  band->freq = r.freq;
  band->eqFactor = r.Q;
  band->eqGain = r.gain;
  band->enable = 1;
  band->type = static_cast<uint8_t>(r.type);
  t.result.band = static_cast<int>(r.band);
  t.mark(kEqBandChanged);
}

void ApplyChannelValue(Target& t, uint8_t kind, const ChannelValueUpdate& r) {
  ChannelSettings* ch = Output(t, r.channel);
  if (!ch) return;
  const int c = static_cast<int>(r.channel);
  t.result.value = r.value;
  switch (kind) {
    case DSP_MUTE_CH:
      ch->mute = r.value;
      t.mark(kOutputMuteChanged);
      return;
    case DSP_PHASE_CH:
      ch->phase = static_cast<uint8_t>(r.value);
      t.mark(kOutputPhaseChanged);
      return;
    case DSP_CH_SOLO:
      ch->solo = static_cast<uint8_t>(r.value);
      t.mark(kOutputSoloChanged);
      return;
    case DSP_CH_TYPE:
      logf("DSP_CH_TYPE ch(%d), type(%d)\n", c, static_cast<int>(r.value));
      // The device's report is the role as assigned: bridging alone never reports one.
      t.profile->outputRole.set(c, static_cast<int32_t>(r.value));
      t.profile->assignedRole.set(c, static_cast<int32_t>(r.value));
      t.mark(kRolesChanged);
      return;
    case DSP_EQ_BYPASS:
      ch->bypass = static_cast<uint8_t>(r.value);
      t.mark(kEqBypassChanged);
      return;
    case DSP_COMPRESSOR_ON_CH:
      ch->compressorOn = static_cast<uint8_t>(r.value);
      t.mark(kStoredOnly);
      return;
    default: return;
  }
}

void ApplyLink(EqualizerManager& m, Target& t, const LinkUpdate& r) {
  if (!t.profile) return;
  SceneProfile& p = *t.profile;
  if (r.link != 0) {
    p.linkOn = 1;
    p.lockOn = 1;
    BuildLinkPartners(p);
  } else {
    p.linkOn = 0;
    ClearLinkPartners(p);
  }
  if (t.live()) m.RefreshFocusedPartner();
  t.result.value = r.link;
  t.mark(kLinkChanged);
}

void ApplyLock(EqualizerManager& m, Target& t, const LockUpdate& r) {
  if (!t.profile) return;
  SceneProfile& p = *t.profile;
  p.lockOn = r.lock != 0 ? 1 : 0;
  t.result.value = r.lock;
  t.mark(kLockChanged);
  if (r.lock == 0 && p.linkOn != 0) {
    // Unlocking a linked device drops the link too; the device is told so.
    p.linkOn = 0;
    ClearLinkPartners(p);
    if (t.live()) {
      m.RefreshFocusedPartner();
      t.result.effects |= kLinkChanged | kLinkDroppedByUnlock;
    }
  }
}

void ApplyMix(Target& t, const MixUpdate& r) {
  if (!t.profile || r.channel >= static_cast<uint32_t>(kOutputCount)) return;
  if (!t.profile->mixMask.set(static_cast<int>(r.source), static_cast<int>(r.channel), r.input_mask)) return;
  t.result.output = static_cast<int>(r.channel);
  t.result.source = static_cast<int>(r.source);
  t.mark(kMixChanged);
}

void ApplyInputMixTrim(Target& t, const InputMixTrimBlock& r) {
  if (!t.profile || r.last_output < r.first_output) return;
  auto* rows = t.profile->inputMix.level.at(static_cast<int>(r.source));
  if (!rows) return;
  bool any = false;
  for (uint32_t o = r.first_output; o <= r.last_output && o < static_cast<uint32_t>(kOutputCount); ++o) {
    const uint32_t k = o - r.first_output;
    if (k >= BLOCK_CHANNELS) break;
    any |= rows->set(static_cast<int>(r.input_channel), static_cast<int>(o), r.trims[k]);
  }
  if (any) t.mark(kStoredOnly);
}

void ApplyCrossMix(Target& t, uint8_t kind, const CrossMixUpdate& r) {
  if (!t.profile) return;
  InputMixSettings& mix = t.profile->inputMix;
  const int s = r.source;
  const int ch = r.ch;
  if (!mix.viceSource.set(s, ch, r.vice_source)) return;
  mix.viceChannel.set(s, ch, r.vice_ch);
  if (kind == DSP_CROSS_SOURCE_MIX) mix.viceGain.set(s, ch, static_cast<int32_t>(r.vice_gain) - kViceGainOffset);
  t.mark(kStoredOnly);
}

void ApplyCompressor(Target& t, uint8_t kind, const CompressorUpdate& r) {
  if (!t.profile || r.channel >= static_cast<uint32_t>(kOutputCount)) return;
  CompressorSettings* c = t.profile->compressor.at(static_cast<int>(r.channel));
  if (!c) return;
  c->threshold = r.threshold;
  c->attack = static_cast<int32_t>(r.attack);
  c->release = static_cast<int32_t>(r.release);
  if (kind == DSP_COMPRESSOR_SETTING) {
    c->bypass = r.bypass;
    c->noise = r.threshold;
    c->ratio = r.ratio;
    c->softKnee = r.soft_knee;
  }
  t.result.output = static_cast<int>(r.channel);
  t.mark(kStoredOnly);
}

void ApplyBridge(Target& t, const BridgeBlock& r) {
  if (!t.profile) return;
  const int count = std::min<int>(r.count, kBridgePairCount);
  for (int k = 0; k < count; ++k) t.profile->bridge.set(k, r.values[static_cast<size_t>(k)]);
  if (count > 0) t.mark(kBridgeChanged);
}

// Live clip readings: channel c's flag sits at index c; channels outside the range keep theirs.
void ApplyClipFlags(CheckedArray<int32_t, kClipChannels>& flags, uint32_t first, uint32_t last,
                    const std::array<uint8_t, BLOCK_CHANNELS>& values) {
  for (uint32_t c = first; c <= last && c < BLOCK_CHANNELS; ++c) flags.set(static_cast<int>(c), values[c]);
}

// Records of the DSP kinds; each record type names its own scene.
void ApplyDspRecord(EqualizerManager& m, uint8_t kind, const PostedMessage& msg, ApplyResult& out) {
  auto with = [&](auto* record, auto&& apply) {
    if (!record) return;
    Target t = TargetOf(m, record->scene);
    apply(t, *record);
    out = t.result;
  };
  switch (kind) {
    case DSP_FILTER_SET:
      with(msg.record<FilterUpdate>(), [](Target& t, const FilterUpdate& r) { ApplyFilter(t, r); });
      return;
    case DSP_EQ_CH:
      with(msg.record<EqBandUpdate>(), [](Target& t, const EqBandUpdate& r) { ApplyEqBand(t, r); });
      return;
    case DSP_DELAY_CH:
      with(msg.record<DelayUpdate>(), [](Target& t, const DelayUpdate& r) {
        ChannelSettings* ch = Output(t, r.channel);
        if (!ch) return;
        ch->delay = r.delay;
        logf("update UI ch_delay->ch = %d, Delay %.3f\n", static_cast<int>(r.channel), static_cast<double>(r.delay));
        t.mark(kDelayChanged);
      });
      return;
    case DSP_TRIM_CH:
      with(msg.record<TrimUpdate>(), [](Target& t, const TrimUpdate& r) {
        ChannelSettings* ch = Output(t, r.channel);
        if (!ch) return;
        // The gain goes through the slider's range, so the model never holds more than it can show.
        ch->gain = OutputGainFromSlider(OutputGainToSlider(r.trim));
        t.mark(kTrimChanged);
      });
      return;
    case DSP_MUTE_CH:
    case DSP_PHASE_CH:
    case DSP_CH_SOLO:
    case DSP_CH_TYPE:
    case DSP_EQ_BYPASS:
    case DSP_COMPRESSOR_ON_CH:
      with(msg.record<ChannelValueUpdate>(),
           [kind](Target& t, const ChannelValueUpdate& r) { ApplyChannelValue(t, kind, r); });
      return;
    case DSP_MIX_CH: with(msg.record<MixUpdate>(), [](Target& t, const MixUpdate& r) { ApplyMix(t, r); }); return;
    case DSP_CH_LINK:
      with(msg.record<LinkUpdate>(), [&m](Target& t, const LinkUpdate& r) { ApplyLink(m, t, r); });
      return;
    case DSP_CH_LOCK:
      with(msg.record<LockUpdate>(), [&m](Target& t, const LockUpdate& r) { ApplyLock(m, t, r); });
      return;
    case DSP_COMPRESSOR_SETTING:
    case DSP_COMPRESSOR_SETTING2:
      with(msg.record<CompressorUpdate>(),
           [kind](Target& t, const CompressorUpdate& r) { ApplyCompressor(t, kind, r); });
      return;
    case DSP_INPUT_MIX_CH_TRIM:
      with(msg.record<InputMixTrimBlock>(), [](Target& t, const InputMixTrimBlock& r) { ApplyInputMixTrim(t, r); });
      return;
    case DSP_CROSS_SOURCE_MIX:
    case DSP_CROSS_SOURCE_MIX_CS47048:
      with(msg.record<CrossMixUpdate>(), [kind](Target& t, const CrossMixUpdate& r) { ApplyCrossMix(t, kind, r); });
      return;
    case DSP_OUPUT_BRIDGE:
      with(msg.record<BridgeBlock>(), [](Target& t, const BridgeBlock& r) { ApplyBridge(t, r); });
      return;
    case DSP_INPUT_CH_DISTORT:
      if (const auto* r = msg.record<InputDistortBlock>()) {
        ApplyClipFlags(m.Device().inputClip, r->first, r->last, r->values);
        out.effects |= kStoredOnly;
      }
      return;
    case DSP_OUTPUT_CH_DISTORT:
      if (const auto* r = msg.record<OutputDistortBlock>()) {
        ApplyClipFlags(m.Device().outputClip, r->first, r->last, r->values);
        out.effects |= kStoredOnly;
      }
      return;
    case DSP_REM_OUT:
      if (const auto* r = msg.record<RemOutUpdate>()) {
        m.Device().remoteOut1 = r->rem_out1 != 0;
        m.Device().remoteOut2 = r->rem_out2 != 0;
        out.effects |= kRemoteOutChanged;
      }
      return;
    case DSP_HPF_Q_FACT_MODE:
    case DSP_LPF_Q_FACT_MODE:
    case DSP_INPUT_NOISE: logf("ReadDspValueCallback kind 0x%02x logged only\n", kind); return;
    default: return;
  }
}

// Kinds that arrive by value; none of them names a scene, so they address the live state.
void ApplyDspValue(EqualizerManager& m, DeviceReports& reports, uint8_t kind, int64_t v, ApplyResult& out) {
  SceneProfile& live = m.LiveProfile();
  DeviceState& dev = m.Device();
  out.value = v;
  switch (kind) {
    case DSP_SOURCE_SWITCH:
      live.currentSource = SourceFromCode(static_cast<uint32_t>(v));
      out.source = live.currentSource;
      out.effects |= kSourceChanged;
      return;
    case DSP_VOLUME:
      logf("DSP_VOLUME %d \n", static_cast<int>(v));
      live.mainVolume = MainVolumePositionFromDb(static_cast<double>(v));
      out.effects |= kMainVolumeChanged;
      return;
    case DSP_MUTE:
      live.mainMute = v != 0 ? 1 : 0;
      out.effects |= kMainMuteChanged;
      return;
    case DSP_INPUT_THRESHOLD:
      dev.inputThreshold = static_cast<int32_t>(v);
      out.effects |= kStoredOnly;
      return;
    case DSP_AUTO_EFFECTION_ON_OFF_CONTROL:
      reports.dspEffectOn = static_cast<int32_t>(v);
      out.effects |= kEffectSwitchChanged;
      return;
    case DSP_AMP_MUTE:
      dev.ampOn = v == 0;
      out.effects |= kAmpOnChanged;
      return;
    case DSP_SPK_OHM:
      dev.speakerImpedance = static_cast<int32_t>(v);
      out.effects |= kImpedanceChanged;
      return;
    case DSP_NOISE_GATE:
      dev.noiseGate = v != 0;
      out.effects |= kNoiseGateChanged;
      return;
    case DSP_DSP_STATUS:
      logf("DSP_DSP_STATUS on_off = %d\n", static_cast<int>(v));
      out.effects |= kDspStatusReport | (v == 0 ? kShowDspOff : kNoEffect);
      return;
    case DSP_FACTORY_PRESET:
    case DSP_SETUP_MODE:
      logf("ReadDspValueCallback kind 0x%02x value %d logged only\n", kind, static_cast<int>(v));
      return;
    default: return;
  }
}

}  // namespace

ApplyResult ReadDspValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  const auto kind = static_cast<uint8_t>(msg.wparam);
  logf("ReadDspValueCallback 0x%02x\n", kind);
  ApplyResult out;
  if (std::holds_alternative<int64_t>(msg.lparam)) {
    ApplyDspValue(m, reports, kind, msg.value(), out);
  } else {
    ApplyDspRecord(m, kind, msg, out);
  }
  return out;
}

ApplyResult ReadMcuValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  const auto kind = static_cast<uint8_t>(msg.wparam);
  logf("ReadMcuValueCallback 0x%02x\n", kind);
  ApplyResult out;
  SceneProfile& live = m.LiveProfile();
  switch (kind) {
    case MCU_HANDSHAKE:
      if (const auto* r = msg.record<McuInfo>()) {
        live.model = static_cast<int32_t>(r->model);
        live.masterVersion = static_cast<int32_t>(r->master_version);
        live.slaveVersion = static_cast<int32_t>(r->slave_version);
        reports.mcuNormalMode = r->reserved == 0;
        logf("UI MCU_HANDSHAKE model=%d, mainVersion=%d, slaveVersion=%d, mcu_is_normal_mode=%d\n", live.model,
             live.masterVersion, live.slaveVersion, reports.mcuNormalMode ? 1 : 0);
        out.effects |= kHandshake;
        out.value = live.model;
        if (live.model != kSupportedModel && reports.mcuNormalMode) out.effects |= kWrongModel;
      }
      return out;
    case MCU_FLASH_VERSION:
      if (const auto* r = msg.record<McuInfo>()) {
        for (int i = 0; i < 4; ++i) live.flashVersion.set(i, r->flash_version[static_cast<size_t>(i)]);
        out.effects |= kFlashVersionChanged;
      }
      return out;
    case MCU_ACC:
      live.acc = static_cast<int32_t>(msg.value());
      out.value = live.acc;
      out.effects |= kAccChanged;
      return out;
    case MCU_PING: logf("MCU_PING recved in ReadMcuValueCallback\n"); return out;
    case MCU_USB_POWER_PIN:
      logf("MCU_USB_POWER_PIN usb option:%d", static_cast<int>(msg.value()));
      m.Device().usbUdpOrScp = msg.value() == 0;
      out.value = msg.value();
      out.effects |= kUsbOptionChanged;
      return out;
    default: return out;
  }
}

ApplyResult ReadSenceValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  ApplyResult out;
  if (msg.wparam == SCENE_NAME_KIND) {
    if (const auto* r = msg.record<scene_name>()) {
      const auto* bytes = reinterpret_cast<const char*>(r->name.data());
      const std::string_view raw(bytes, r->name.size());
      if (m.SetSceneName(r->index + 1, raw.substr(0, std::min(raw.find('\0'), raw.size())))) {
        out.scene = r->index + 1;
        out.effects |= kScenesChanged;
      }
    }
  } else if (msg.wparam == SCENE_VALID_KIND) {
    if (const auto* r = msg.record<SceneValidUpdate>()) {
      reports.validSceneMask = r->valid_mask;
      out.value = r->valid_mask;
      out.effects |= kScenesChanged;
    }
  }
  return out;
}

ApplyResult ReadKtvValueCallback(DeviceReports& reports, const PostedMessage& msg) {
  ApplyResult out;
  const uint64_t kind = msg.wparam;
  if (kind >= 1 && kind <= 10) {
    reports.ktv[kind] = static_cast<int32_t>(msg.value());
    out.value = msg.value();
  }
  return out;
}

}  // namespace rm
