// The device-wide switches of the main screen, checked at the virtual amplifier.
#include "model/edit/system_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "amp_state.h"
#include "link/dsp_subcommands.h"
#include "model/units/main_volume.h"
#include "model/sync/record_apply.h"

namespace rm::sync_test {
namespace {

// These helpers read the main volume and main mute scalars of the DSP class from the virtual
// amplifier. The tests read them only after Drained, so every queued command has already arrived.
int MainVolumeByte(SyncRig<>& rig) { return AmpScalar(rig, sim::CLS_DSP, DSP_VOLUME); }
int MainMuteByte(SyncRig<>& rig) { return AmpScalar(rig, sim::CLS_DSP, DSP_MUTE); }

// Every way of changing the main volume also switches main mute off at the amplifier.
TEST(SystemOps, EveryMainVolumeChangeSendsItsAttenuationAndUnmutes) {
  // Each case pairs a control action with the position mainVolume must reach when starting from
  // 30. Slider 10.4 lands on 10, and typed 99 stops at 40. Each off word counts only against the
  // off text passed beside it, in any letter case. Slider 39 lands on 40.
  struct Case {
    const char* name;
    std::function<void(EqualizerManager&, DeviceLink&)> run;
    int position;
  };
  const Case cases[] = {
      {"slider 10", [](EqualizerManager& m, DeviceLink& l) { SetMainVolume(m, l, 10.4); }, 10},
      {"slider 40", [](EqualizerManager& m, DeviceLink& l) { SetMainVolume(m, l, 40); }, 40},
      {"edit 25", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeEdit(m, l, "25", "OFF"); }, 25},
      {"edit 99", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeEdit(m, l, "99", "OFF"); }, 40},
      {"edit OFF", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeEdit(m, l, "OFF", "OFF"); }, 0},
      {"edit 关", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeEdit(m, l, "关", "关"); }, 0},
      {"edit ВЫКЛ", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeEdit(m, l, "ВЫКЛ", "Выкл"); }, 0},
      // A step moves to the next position the amplifier holds apart: 31 and 29 share 32's and 28's dB.
      {"up from 30", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeUp(m, l, true); }, 32},
      {"down from 30", [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeUp(m, l, false); }, 28},
      {"slider 39", [](EqualizerManager& m, DeviceLink& l) { SetMainVolume(m, l, 39); }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    rig.manager.LiveProfile().mainVolume = 30;
    // Main mute is switched on and confirmed at the amplifier first, so the final mute byte of 0
    // proves that the volume change itself unmuted.
    SetMainMute(rig.manager, rig.link, true);
    ASSERT_TRUE(Drained(rig));
    ASSERT_EQ(MainMuteByte(rig), 1);
    c.run(rig.manager, rig.link);
    EXPECT_EQ(rig.manager.LiveProfile().mainVolume, c.position);
    EXPECT_EQ(rig.manager.LiveProfile().mainMute, 0);
    ASSERT_TRUE(Drained(rig));
    // The volume byte holds MainVolumeAttenuationDb of the position, not the position itself.
    EXPECT_EQ(MainVolumeByte(rig), MainVolumeAttenuationDb(c.position));
    EXPECT_EQ(MainMuteByte(rig), 0);
  }
}

// Typed text is refused when it is neither a number nor the off word passed in. "OFF" fails
// against "关" and "Выкл", and "12 dB" fails too. Main volume stays at 30 and acc stays at 5, and
// nothing reaches the link.
TEST(SystemOps, RefusedTypedValuesSendNothing) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  rig.manager.LiveProfile().mainVolume = 30;
  rig.manager.LiveProfile().acc = 5;
  const size_t before = rig.amp.commands_received();
  for (const char* bad : {"abc", "", "OFF", "12 dB"}) {
    EXPECT_EQ(SetMainVolumeEdit(rig.manager, rig.link, bad, "关"), std::nullopt) << bad;
    EXPECT_EQ(SetAccEdit(rig.manager, rig.link, bad, AccRange{0, 20}, "Выкл"), std::nullopt) << bad;
  }
  EXPECT_EQ(rig.manager.LiveProfile().mainVolume, 30);
  EXPECT_EQ(rig.manager.LiveProfile().acc, 5);
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), before);
}

// With AccRange{2, 20}, typed 300 is clamped to 20. "off" matches "OFF" and gives the minimum, 2.
// Slider 0 is raised to 2. The up and down steps from 10 move by one, to 11 and 9.
TEST(SystemOps, AccIsKeptWithinItsSlider) {
  struct Case {
    const char* name;
    std::function<std::optional<int>(EqualizerManager&, DeviceLink&)> run;
    int value;
  };
  const AccRange range{2, 20};
  const Case cases[] = {
      {"edit 7", [&](EqualizerManager& m, DeviceLink& l) { return SetAccEdit(m, l, "7", range, "OFF"); }, 7},
      {"edit 300", [&](EqualizerManager& m, DeviceLink& l) { return SetAccEdit(m, l, "300", range, "OFF"); }, 20},
      {"edit OFF", [&](EqualizerManager& m, DeviceLink& l) { return SetAccEdit(m, l, "off", range, "OFF"); }, 2},
      {"slider 0", [&](EqualizerManager& m, DeviceLink& l) { return SetAcc(m, l, 0, range); }, 2},
      {"up", [&](EqualizerManager& m, DeviceLink& l) { return SetAccUp(m, l, true, range); }, 11},
      {"down", [&](EqualizerManager& m, DeviceLink& l) { return SetAccUp(m, l, false, range); }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    rig.manager.LiveProfile().acc = 10;
    EXPECT_EQ(c.run(rig.manager, rig.link), c.value);
    EXPECT_EQ(rig.manager.LiveProfile().acc, c.value);
    ASSERT_TRUE(Drained(rig));
    // The accepted acc value reaches the amplifier as MCU scalar 0x92.
    EXPECT_EQ(AmpScalar(rig, sim::CLS_MCU, 0x92), c.value);
  }
}

// Each case runs one switch on a fresh connected rig. It checks the model, or the reports, with a
// predicate and compares the bytes of the DSP scalar at the amplifier with want.
TEST(SystemOps, SwitchesReachTheAmplifier) {
  struct Case {
    const char* name;
    std::function<void(EqualizerManager&, DeviceLink&, DeviceReports&)> run;
    uint8_t cls, sub;
    std::vector<uint8_t> want;
    std::function<bool(const EqualizerManager&, const DeviceReports&)> model;
  };
  using M = const EqualizerManager&;
  using R = const DeviceReports&;
  const Case cases[] = {
      // The amplifier's state is the inverse of what its button showed when clicked.
      {"amp button showed on",
       [](auto& m, auto& l, auto&) { SetAmpOnOff(m, l, true); },
       sim::CLS_DSP,
       DSP_AMP_MUTE,
       {1},
       [](M m, R) { return !m.Device().ampOn; }},
      {"amp button showed off",
       [](auto& m, auto& l, auto&) { SetAmpOnOff(m, l, false); },
       sim::CLS_DSP,
       DSP_AMP_MUTE,
       {0},
       [](M m, R) { return m.Device().ampOn; }},
      {"remote 1 off",
       [](auto& m, auto& l, auto&) { SetRemoteOutput(m, l, 1, false); },
       sim::CLS_DSP,
       DSP_REM_OUT,
       {0, 1},
       [](M m, R) { return !m.Device().remoteOut1 && m.Device().remoteOut2; }},
      {"remote 2 off",
       [](auto& m, auto& l, auto&) { SetRemoteOutput(m, l, 2, false); },
       sim::CLS_DSP,
       DSP_REM_OUT,
       {1, 0},
       [](M m, R) { return m.Device().remoteOut1 && !m.Device().remoteOut2; }},
      {"2 ohm",
       [](auto& m, auto& l, auto&) { SetSpeakerImpedance(m, l, 1); },
       sim::CLS_DSP,
       DSP_SPK_OHM,
       {1},
       [](M m, R) { return m.Device().speakerImpedance == kImpedance2Ohm; }},
      {"noise gate on",
       [](auto& m, auto& l, auto&) { SetNoiseGate(m, l, true); },
       sim::CLS_DSP,
       DSP_NOISE_GATE,
       {1},
       [](M m, R) { return m.Device().noiseGate; }},
      {"noise filter open",
       [](auto& m, auto& l, auto&) { SetInputNoiseFilter(l, m.Device(), true); },
       sim::CLS_DSP,
       DSP_INPUT_THRESHOLD,
       {196},
       [](M m, R) { return NoiseFilterOpen(m.Device()) && m.Device().inputThreshold == -60; }},
      {"noise filter closed",
       [](auto& m, auto& l, auto&) { SetInputNoiseFilter(l, m.Device(), false); },
       sim::CLS_DSP,
       DSP_INPUT_THRESHOLD,
       {156},
       [](M m, R) { return !NoiseFilterOpen(m.Device()) && m.Device().inputThreshold == -100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRig<> rig;
    ASSERT_TRUE(rig.connect());
    // Both remote outputs start on, so turning one off shows up in the two-byte payload with the
    // other still 1. For example, remote 1 off gives {0, 1}.
    rig.manager.Device().remoteOut1 = true;
    rig.manager.Device().remoteOut2 = true;
    DeviceReports reports;
    // In the noise filter cases the model's threshold goes to -60 or -100, and the amplifier holds
    // it as an unsigned byte: 256-60=196 and 256-100=156.
    c.run(rig.manager, rig.link, reports);
    EXPECT_TRUE(c.model(rig.manager, reports));
    ASSERT_TRUE(Drained(rig));
    const std::vector<uint8_t> got =
        rig.amp.with_device([&](sim::AmpDevice& d) { return d.settings().scalar(c.cls, c.sub); });
    // Setting speaker impedance 1 stores kImpedance2Ohm and sends 1.
    EXPECT_EQ(got, c.want);
  }
}

TEST(SystemOps, DspEffectSwitchIsSentWithTheScene) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  DeviceReports reports;
  // The switch goes off, on and off again, so the last step shows it can be switched back off.
  // After each call both the reported flag and the amplifier's live effects flag must match.
  for (bool on : {false, true, false}) {
    SetDspEffect(rig.manager, rig.link, reports, on);
    EXPECT_EQ(reports.dspEffectOn, on ? 1 : 0);
    ASSERT_TRUE(Drained(rig));
    EXPECT_EQ(rig.amp.with_device([](sim::AmpDevice& d) { return static_cast<int>(d.live().effects_on); }), on ? 1 : 0);
  }
}

}  // namespace
}  // namespace rm::sync_test
