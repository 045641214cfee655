/*
 * Writes one posted device reply, carried either as a plain value or as a typed record, into the
 * equalizer model and reports what changed. Each public callback fixes the packet class and hands
 * the message to ApplyByTable. That function looks the kind up in the reply table and, for kinds
 * marked applied, runs the matching rows of APPLIERS. Value kinds go through ByValue to the live
 * profile, the device state or DeviceReports. Scene records go through InScene or
 * InSceneWithManager, which resolve the record's scene to a Target whose result becomes the call's
 * ApplyResult, with effect bits the caller acts on.
 */
#include "model/sync/record_apply.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include "base/log.h"
#include "link/dsp_subcommands.h"
#include "link/protocol.h"
#include "link/reply_table.h"
#include "link/system_subcommands.h"
#include "link/update_records.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"
#include "model/profile/profile_ops.h"
#include "model/profile/source_table.h"

namespace rm {

namespace {

// The cross-source gain travels as gain + 32.
constexpr int32_t kViceGainOffset = 32;

// The profile a record's scene addresses (0 live, 1-10 a slot) and how the result is marked.
struct Target {
  // Null when the scene is above 10; every applier that takes a Target checks for this, directly
  // or through Output, before writing anything.
  SceneProfile* profile = nullptr;
  // Filled in by the applier and copied out whole by InScene and InSceneWithManager once it
  // returns.
  ApplyResult result;
  bool live() const { return result.scene == 0; }
  // A live change reports its own effect; a slot change only that a slot changed.
  void mark(uint32_t liveEffect) { result.effects |= live() ? liveEffect : kSceneSlotChanged; }
};

// A scene above 10 still gets its number in the result, but with no profile nothing is written and
// no effect is set. For example, scene 12 returns scene 12 with effects 0.
Target TargetOf(EqualizerManager& m, uint32_t scene) {
  Target t;
  t.result.scene = static_cast<int>(scene);
  t.profile = scene <= 10 ? m.Profile(static_cast<int>(scene)) : nullptr;
  return t;
}

// Gives the output's settings and records the output index in the result, but only once the
// profile exists and c is below kOutputCount.
ChannelSettings* Output(Target& t, uint32_t c) {
  if (!t.profile || c >= static_cast<uint32_t>(kOutputCount)) return nullptr;
  t.result.output = static_cast<int>(c);
  return t.profile->outputs.at(static_cast<int>(c));
}

// Copies both filter halves as they came, then derives bypass and band-pass type from the slopes
// just stored, so these always follow this reply and never the earlier state.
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
  // Computed after both slopes are written. With hp slope 0 and a non-zero lp slope, hp.bypass
  // becomes 1, lp.bypass stays 0, and BpTypeFromSlopes sees those two slopes.
  x.bpType = BpTypeFromSlopes(x.hp.slope, x.lp.slope);
  t.mark(kFilterChanged);
}

// If Output accepts the channel but Band rejects the band, the result keeps its output index with
// no effect and no band. The band index is set only when the band was written.
void ApplyEqBand(Target& t, const EqBandUpdate& r) {
  if (!Output(t, r.channel)) return;
  EqBand* band = t.profile->Band(static_cast<int>(r.channel), static_cast<int>(r.band));
  if (!band) return;
  band->freq = r.freq;
  band->eqFactor = r.Q;
  band->eqGain = r.gain;
  // Every band this reply reaches is marked enabled, whatever it held before.
  band->enable = 1;
  band->type = static_cast<uint8_t>(r.type);
  t.result.band = static_cast<int>(r.band);
  t.mark(kEqBandChanged);
}

// The output a per-channel value addresses, with the value kept for the result; nullptr when the
// channel is outside the profile.
ChannelSettings* ChannelOf(Target& t, const ChannelValueUpdate& r) {
  // Shared first step of the single-value appliers. The value goes into the result only for a
  // valid channel, so a rejected record returns value 0.
  ChannelSettings* ch = Output(t, r.channel);
  if (ch) t.result.value = r.value;
  return ch;
}

void ApplyOutputMute(Target& t, const ChannelValueUpdate& r) {
  ChannelSettings* ch = ChannelOf(t, r);
  if (!ch) return;
  ch->mute = r.value;
  t.mark(kOutputMuteChanged);
}

void ApplyOutputPhase(Target& t, const ChannelValueUpdate& r) {
  ChannelSettings* ch = ChannelOf(t, r);
  if (!ch) return;
  ch->phase = static_cast<uint8_t>(r.value);
  t.mark(kOutputPhaseChanged);
}

void ApplyOutputSolo(Target& t, const ChannelValueUpdate& r) {
  ChannelSettings* ch = ChannelOf(t, r);
  if (!ch) return;
  ch->solo = static_cast<uint8_t>(r.value);
  t.mark(kOutputSoloChanged);
}

void ApplyRole(Target& t, const ChannelValueUpdate& r) {
  // Called only for its range check and for the output and value it puts in the result; the role
  // is written through the profile directly.
  if (!ChannelOf(t, r)) return;
  const int c = static_cast<int>(r.channel);
  logf("DSP_CH_TYPE ch(%d), type(%d)\n", c, static_cast<int>(r.value));
  // The device's report is the role as assigned: bridging alone never reports one.
  t.profile->outputRole.set(c, static_cast<int32_t>(r.value));
  t.profile->assignedRole.set(c, static_cast<int32_t>(r.value));
  t.mark(kRolesChanged);
}

void ApplyEqBypass(Target& t, const ChannelValueUpdate& r) {
  ChannelSettings* ch = ChannelOf(t, r);
  if (!ch) return;
  ch->bypass = static_cast<uint8_t>(r.value);
  t.mark(kEqBypassChanged);
}

// The switch is stored but tied to no control, so a live change reports only kStoredOnly.
void ApplyCompressorOn(Target& t, const ChannelValueUpdate& r) {
  ChannelSettings* ch = ChannelOf(t, r);
  if (!ch) return;
  ch->compressorOn = static_cast<uint8_t>(r.value);
  t.mark(kStoredOnly);
}

void ApplyDelay(Target& t, const DelayUpdate& r) {
  ChannelSettings* ch = Output(t, r.channel);
  if (!ch) return;
  ch->delay = r.delay;
  logf("update UI ch_delay->ch = %d, Delay %.3f\n", static_cast<int>(r.channel), static_cast<double>(r.delay));
  t.mark(kDelayChanged);
}

void ApplyTrim(Target& t, const TrimUpdate& r) {
  ChannelSettings* ch = Output(t, r.channel);
  if (!ch) return;
  // The gain goes through the slider's range, so the model never holds more than it can show.
  ch->gain = OutputGainFromSlider(OutputGainToSlider(r.trim));
  t.mark(kTrimChanged);
}

// Linking also forces the lock on and rebuilds the partner table from the profile. Unlinking
// clears the partners but leaves the lock as it was.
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
  // Only the live profile drives the manager's focused partner, so a slot change leaves it alone.
  if (t.live()) m.RefreshFocusedPartner();
  t.result.value = r.link;
  t.mark(kLinkChanged);
}

// The lock flag is stored as 0 or 1, while the result carries the raw value. A live unlock of a
// linked profile reports kLockChanged, kLinkChanged and kLinkDroppedByUnlock. A slot unlock drops
// the link in that slot but reports only kSceneSlotChanged.
void ApplyLock(EqualizerManager& m, Target& t, const LockUpdate& r) {
  if (!t.profile) return;
  SceneProfile& p = *t.profile;
  p.lockOn = r.lock != 0 ? 1 : 0;
  t.result.value = r.lock;
  t.mark(kLockChanged);
  // Runs after mark, so in a slot the dropped link adds nothing beyond the slot effect already
  // set.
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

// The source index is not checked here; mixMask.set decides. When it refuses, the result gets no
// output, source or effect.
void ApplyMix(Target& t, const MixUpdate& r) {
  if (!t.profile || r.channel >= static_cast<uint32_t>(kOutputCount)) return;
  if (!t.profile->mixMask.set(static_cast<int>(r.source), static_cast<int>(r.channel), r.input_mask)) return;
  t.result.output = static_cast<int>(r.channel);
  t.result.source = static_cast<int>(r.source);
  t.mark(kMixChanged);
}

// trims[k] belongs to output first_output + k. For example, first 2 and last 5 write outputs 2 to
// 5 from trims[0] to trims[3]. The loop also stops at kOutputCount or after BLOCK_CHANNELS
// entries.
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
  // kStoredOnly is set only if at least one row accepted its value.
  if (any) t.mark(kStoredOnly);
}

// The variant without a gain leaves the stored gain as it was.
void ApplyCrossMix(Target& t, const CrossMixUpdate& r, bool with_gain) {
  if (!t.profile) return;
  InputMixSettings& mix = t.profile->inputMix;
  const int s = r.source;
  const int ch = r.ch;
  if (!mix.viceSource.set(s, ch, r.vice_source)) return;
  mix.viceChannel.set(s, ch, r.vice_ch);
  // A raw gain of 32 is stored as 0 and a raw 20 as -12.
  if (with_gain) mix.viceGain.set(s, ch, static_cast<int32_t>(r.vice_gain) - kViceGainOffset);
  t.mark(kStoredOnly);
}
void ApplyCrossMixWithGain(Target& t, const CrossMixUpdate& r) { ApplyCrossMix(t, r, true); }
void ApplyCrossMixNoGain(Target& t, const CrossMixUpdate& r) { ApplyCrossMix(t, r, false); }

// The second settings reply carries threshold, attack and release only; the rest stays as stored.
void ApplyCompressor(Target& t, const CompressorUpdate& r, bool whole) {
  if (!t.profile || r.channel >= static_cast<uint32_t>(kOutputCount)) return;
  CompressorSettings* c = t.profile->compressor.at(static_cast<int>(r.channel));
  if (!c) return;
  c->threshold = r.threshold;
  c->attack = static_cast<int32_t>(r.attack);
  c->release = static_cast<int32_t>(r.release);
  if (whole) {
    c->bypass = r.bypass;
    c->noise = r.threshold;
    c->ratio = r.ratio;
    c->softKnee = r.soft_knee;
  }
  t.result.output = static_cast<int>(r.channel);
  t.mark(kStoredOnly);
}
void ApplyCompressorWhole(Target& t, const CompressorUpdate& r) { ApplyCompressor(t, r, true); }
void ApplyCompressorPart(Target& t, const CompressorUpdate& r) { ApplyCompressor(t, r, false); }

// At most kBridgePairCount pairs are taken, whatever count the record claims. A count of 0 writes
// nothing and sets no effect.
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

// Device-wide records: they name no scene and address the live state.
void ApplyInputClip(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  if (const auto* r = msg.record<InputDistortBlock>()) {
    ApplyClipFlags(m.Device().inputClip, r->first, r->last, r->values);
    out.effects |= kStoredOnly;
  }
}

void ApplyOutputClip(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  if (const auto* r = msg.record<OutputDistortBlock>()) {
    ApplyClipFlags(m.Device().outputClip, r->first, r->last, r->values);
    out.effects |= kStoredOnly;
  }
}

void ApplyRemoteOut(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  if (const auto* r = msg.record<RemOutUpdate>()) {
    m.Device().remoteOut1 = r->rem_out1 != 0;
    m.Device().remoteOut2 = r->rem_out2 != 0;
    out.effects |= kRemoteOutChanged;
  }
}

// Kinds that arrive by value; none of them names a scene, so they address the live state.
void ApplySource(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  SceneProfile& live = m.LiveProfile();
  live.currentSource = SourceFromCode(static_cast<uint32_t>(v));
  out.source = live.currentSource;
  out.effects |= kSourceChanged;
}

void ApplyMainVolume(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  logf("DSP_VOLUME %d \n", static_cast<int>(v));
  // The reply value is read as decibels and stored as the volume control's position.
  m.LiveProfile().mainVolume = MainVolumePositionFromDb(static_cast<double>(v));
  out.effects |= kMainVolumeChanged;
}

void ApplyMainMute(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  m.LiveProfile().mainMute = v != 0 ? 1 : 0;
  out.effects |= kMainMuteChanged;
}

void ApplyInputThreshold(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  m.Device().inputThreshold = static_cast<int32_t>(v);
  out.effects |= kStoredOnly;
}

void ApplyEffectSwitch(EqualizerManager&, DeviceReports& reports, int64_t v, ApplyResult& out) {
  reports.dspEffectOn = static_cast<int32_t>(v);
  out.effects |= kEffectSwitchChanged;
}

// The reply is the amplifier mute, so 0 means the amplifier is on.
void ApplyAmpOn(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  m.Device().ampOn = v == 0;
  out.effects |= kAmpOnChanged;
}

void ApplyImpedance(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  m.Device().speakerImpedance = static_cast<int32_t>(v);
  out.effects |= kImpedanceChanged;
}

void ApplyNoiseGate(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  m.Device().noiseGate = v != 0;
  out.effects |= kNoiseGateChanged;
}

// Always reports the status, which the caller treats as a disconnect. The "DSP off" message is
// added only when the value is 0.
void ApplyDspStatus(EqualizerManager&, DeviceReports&, int64_t v, ApplyResult& out) {
  logf("DSP_DSP_STATUS on_off = %d\n", static_cast<int>(v));
  out.effects |= kDspStatusReport | (v == 0 ? kShowDspOff : kNoEffect);
}

// Adapters to the one applier signature. A message of the other shape (a value where a record is
// applied, a record of another type) changes nothing.
template <void (*F)(EqualizerManager&, DeviceReports&, int64_t, ApplyResult&)>
void ByValue(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg, ApplyResult& out) {
  if (std::holds_alternative<int64_t>(msg.lparam)) F(m, reports, msg.value(), out);
}

// Records that name their scene: applied to the profile it addresses.
template <class R, void (*F)(Target&, const R&)>
void InScene(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  const R* record = msg.record<R>();
  if (!record) return;
  Target t = TargetOf(m, record->scene);
  F(t, *record);
  out = t.result;
}

// As InScene, for the records whose change also moves the manager's focused partner.
template <class R, void (*F)(EqualizerManager&, Target&, const R&)>
void InSceneWithManager(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  const R* record = msg.record<R>();
  if (!record) return;
  Target t = TargetOf(m, record->scene);
  F(m, t, *record);
  out = t.result;
}

// The MCU counts as in normal mode when the reserved byte is 0. A wrong model is flagged only
// then, so a model mismatch outside normal mode sets only kHandshake.
void ApplyHandshake(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg, ApplyResult& out) {
  const auto* r = msg.record<McuInfo>();
  if (!r) return;
  SceneProfile& live = m.LiveProfile();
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

void ApplyFlashVersion(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  const auto* r = msg.record<McuInfo>();
  if (!r) return;
  // Copies exactly four bytes of the flash version into the live profile.
  for (int i = 0; i < 4; ++i) m.LiveProfile().flashVersion.set(i, r->flash_version[static_cast<size_t>(i)]);
  out.effects |= kFlashVersionChanged;
}

void ApplyAcc(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  m.LiveProfile().acc = static_cast<int32_t>(v);
  out.value = m.LiveProfile().acc;
  out.effects |= kAccChanged;
}

void ApplyUsbOption(EqualizerManager& m, DeviceReports&, int64_t v, ApplyResult& out) {
  logf("MCU_USB_POWER_PIN usb option:%d", static_cast<int>(v));
  // Stored as true when the reply value is 0; the raw value is returned as well.
  m.Device().usbUdpOrScp = v == 0;
  out.value = v;
  out.effects |= kUsbOptionChanged;
}

// The record's index counts from 0 and scene slots from 1, so index 0 names slot 1.
void ApplySceneName(EqualizerManager& m, DeviceReports&, const PostedMessage& msg, ApplyResult& out) {
  const auto* r = msg.record<scene_name>();
  if (!r) return;
  const auto* bytes = reinterpret_cast<const char*>(r->name.data());
  const std::string_view raw(bytes, r->name.size());
  // The name ends at the first NUL byte. With no NUL, find returns npos and min keeps the whole
  // field. Effects are set only when SetSceneName accepts the name.
  if (m.SetSceneName(r->index + 1, raw.substr(0, std::min(raw.find('\0'), raw.size())))) {
    out.scene = r->index + 1;
    out.effects |= kScenesChanged;
  }
}

void ApplyValidScenes(EqualizerManager&, DeviceReports& reports, const PostedMessage& msg, ApplyResult& out) {
  const auto* r = msg.record<SceneValidUpdate>();
  if (!r) return;
  logf("FLASH_SCENE_VALID 0x%02x\n", static_cast<unsigned>(r->valid_mask));
  // Replaces the whole mask; it is not merged with earlier reports.
  reports.validSceneMask = r->valid_mask;
  out.value = r->valid_mask;
  out.effects |= kScenesChanged;
}

// Kept for the karaoke window; no control of the main window shows it.
void ApplyKaraoke(EqualizerManager&, DeviceReports& reports, const PostedMessage& msg, ApplyResult& out) {
  if (!std::holds_alternative<int64_t>(msg.lparam)) return;
  reports.ktv[msg.wparam] = static_cast<int32_t>(msg.value());
  out.value = msg.value();
  out.effects |= kStoredOnly;
}

using A = ReplyApplier;
// Searched linearly by ApplyByTable. Every row whose class and kind match runs, in table order, so
// a kind must appear once for its result not to be overwritten.
constexpr std::array APPLIERS = {
    A{CMD_DSP, DSP_SOURCE_SWITCH, ByValue<ApplySource>},
    A{CMD_DSP, DSP_VOLUME, ByValue<ApplyMainVolume>},
    A{CMD_DSP, DSP_MUTE, ByValue<ApplyMainMute>},
    A{CMD_DSP, DSP_FILTER_SET, InScene<FilterUpdate, ApplyFilter>},
    A{CMD_DSP, DSP_EQ_CH, InScene<EqBandUpdate, ApplyEqBand>},
    A{CMD_DSP, DSP_DELAY_CH, InScene<DelayUpdate, ApplyDelay>},
    A{CMD_DSP, DSP_TRIM_CH, InScene<TrimUpdate, ApplyTrim>},
    A{CMD_DSP, DSP_MUTE_CH, InScene<ChannelValueUpdate, ApplyOutputMute>},
    A{CMD_DSP, DSP_PHASE_CH, InScene<ChannelValueUpdate, ApplyOutputPhase>},
    A{CMD_DSP, DSP_MIX_CH, InScene<MixUpdate, ApplyMix>},
    A{CMD_DSP, DSP_CH_TYPE, InScene<ChannelValueUpdate, ApplyRole>},
    A{CMD_DSP, DSP_CH_LINK, InSceneWithManager<LinkUpdate, ApplyLink>},
    A{CMD_DSP, DSP_CH_LOCK, InSceneWithManager<LockUpdate, ApplyLock>},
    A{CMD_DSP, DSP_EQ_BYPASS, InScene<ChannelValueUpdate, ApplyEqBypass>},
    A{CMD_DSP, DSP_INPUT_MIX_CH_TRIM, InScene<InputMixTrimBlock, ApplyInputMixTrim>},
    A{CMD_DSP, DSP_INPUT_THRESHOLD, ByValue<ApplyInputThreshold>},
    A{CMD_DSP, DSP_CH_SOLO, InScene<ChannelValueUpdate, ApplyOutputSolo>},
    A{CMD_DSP, DSP_AUTO_EFFECTION_ON_OFF_CONTROL, ByValue<ApplyEffectSwitch>},
    A{CMD_DSP, DSP_COMPRESSOR_SETTING, InScene<CompressorUpdate, ApplyCompressorWhole>},
    A{CMD_DSP, DSP_AMP_MUTE, ByValue<ApplyAmpOn>},
    A{CMD_DSP, DSP_INPUT_CH_DISTORT, ApplyInputClip},
    A{CMD_DSP, DSP_OUTPUT_CH_DISTORT, ApplyOutputClip},
    A{CMD_DSP, DSP_REM_OUT, ApplyRemoteOut},
    A{CMD_DSP, DSP_DSP_STATUS, ByValue<ApplyDspStatus>},
    A{CMD_DSP, DSP_CROSS_SOURCE_MIX, InScene<CrossMixUpdate, ApplyCrossMixWithGain>},
    A{CMD_DSP, DSP_COMPRESSOR_ON_CH, InScene<ChannelValueUpdate, ApplyCompressorOn>},
    A{CMD_DSP, DSP_COMPRESSOR_SETTING2, InScene<CompressorUpdate, ApplyCompressorPart>},
    A{CMD_DSP, DSP_SPK_OHM, ByValue<ApplyImpedance>},
    A{CMD_DSP, DSP_OUPUT_BRIDGE, InScene<BridgeBlock, ApplyBridge>},
    A{CMD_DSP, DSP_CROSS_SOURCE_MIX_CS47048, InScene<CrossMixUpdate, ApplyCrossMixNoGain>},
    A{CMD_DSP, DSP_NOISE_GATE, ByValue<ApplyNoiseGate>},

    A{CMD_MCU, MCU_HANDSHAKE, ApplyHandshake},
    A{CMD_MCU, MCU_FLASH_VERSION, ApplyFlashVersion},
    A{CMD_MCU, MCU_ACC, ByValue<ApplyAcc>},
    A{CMD_MCU, MCU_USB_POWER_PIN, ByValue<ApplyUsbOption>},
    A{CMD_FLASH, FLASH_SCENE_NAME, ApplySceneName},
    A{CMD_FLASH, FLASH_SCENE_VALID, ApplyValidScenes},
    A{CMD_KTV, 1, ApplyKaraoke},
    A{CMD_KTV, 2, ApplyKaraoke},
    A{CMD_KTV, 3, ApplyKaraoke},
    A{CMD_KTV, 4, ApplyKaraoke},
    A{CMD_KTV, KTV_ECHO_DELAY, ApplyKaraoke},
    A{CMD_KTV, 6, ApplyKaraoke},
    A{CMD_KTV, 7, ApplyKaraoke},
    A{CMD_KTV, 8, ApplyKaraoke},
    A{CMD_KTV, KTV_BASS, ApplyKaraoke},
    A{CMD_KTV, KTV_TREBLE, ApplyKaraoke},
};

// What the model does with a message of reply class `cls`: the row of its kind says whether it is
// applied, logged or ignored; a kind without a row (or beyond a subcommand) is ignored.
ApplyResult ApplyByTable(uint8_t cls, EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg,
                         const char* who) {
  // For a value message the value is in the result before any check, so even ignored, logged or
  // out-of-range kinds return it with no effects.
  ApplyResult out;
  const bool by_value = std::holds_alternative<int64_t>(msg.lparam);
  if (by_value) out.value = msg.value();
  // A wparam above one byte cannot be a kind, so it is ignored rather than truncated to match
  // another kind.
  if (msg.wparam > 0xFF) return out;
  const auto kind = static_cast<uint8_t>(msg.wparam);
  const ReplyRow* row = find_reply_row(cls, kind);
  if (row == nullptr) return out;
  // A row's own log line wins; otherwise the generic line includes the value only for value
  // messages.
  if (row->use == ReplyUse::LoggedOnly) {
    if (row->model_line != nullptr) {
      logf("%s", row->model_line);
    } else if (by_value) {
      logf("%s kind 0x%02x value %d logged only\n", who, kind, static_cast<int>(msg.value()));
    } else {
      logf("%s kind 0x%02x logged only\n", who, kind);
    }
  } else if (row->use == ReplyUse::Applied) {
    for (const ReplyApplier& a : APPLIERS) {
      if (a.cls == cls && a.kind == kind) a.apply(m, reports, msg, out);
    }
  }
  return out;
}

}  // namespace

// Exposes the table to the test that matches it against the reply table's applied kinds.
std::span<const ReplyApplier> reply_appliers() { return APPLIERS; }

ApplyResult ReadDspValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  // Logs only the low byte of wparam, while ApplyByTable ignores any wparam above 0xFF instead of
  // truncating it.
  logf("ReadDspValueCallback 0x%02x\n", static_cast<unsigned>(static_cast<uint8_t>(msg.wparam)));
  return ApplyByTable(CMD_DSP, m, reports, msg, "ReadDspValueCallback");
}

ApplyResult ReadMcuValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  logf("ReadMcuValueCallback 0x%02x\n", static_cast<unsigned>(static_cast<uint8_t>(msg.wparam)));
  return ApplyByTable(CMD_MCU, m, reports, msg, "ReadMcuValueCallback");
}

ApplyResult ReadSenceValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  logf("ReadSenceValueCallback 0x%02x\n", static_cast<unsigned>(static_cast<uint8_t>(msg.wparam)));
  return ApplyByTable(CMD_FLASH, m, reports, msg, "ReadSenceValueCallback");
}

// Unlike the other callbacks, it does not log the kind before applying.
ApplyResult ReadKtvValueCallback(EqualizerManager& m, DeviceReports& reports, const PostedMessage& msg) {
  return ApplyByTable(CMD_KTV, m, reports, msg, "ReadKtvValueCallback");
}

}  // namespace rm
