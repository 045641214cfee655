// The frames the output and system edits put on the wire, on the queued path, payloads written out
// by hand from the command layouts.
#include <gtest/gtest.h>

#include <functional>

#include "link/catalogue_rig.h"
#include "link/dsp_subcommands.h"
#include "model/edit/delay_ops.h"
#include "model/edit/link_ops.h"
#include "model/sync/record_apply.h"
#include "model/edit/role_ops.h"
#include "model/edit/source_ops.h"
#include "model/edit/system_ops.h"
#include "support/eventually.h"

namespace rm::sync_test {
namespace {

// One expected report: the command class, the subcommand and the payload as hex text, which
// test::hex turns into bytes for test::expected_report to wrap with OP_SET.
struct Frame {
  uint8_t cls;
  uint8_t sub;
  const char* payload;
};

// Local short name for the MCU command class; the ACC case is the one frame here that uses it
// instead of CMD_DSP.
constexpr uint8_t kMcu = CMD_MCU;

// Each case runs on its own rig and manager, so no case sees writes left by another; only the
// first frames.size() written reports are compared, in order, and anything written after them is
// not checked.
TEST(EditFrames, EachEditSendsItsCommandsByteForByte) {
  struct Case {
    const char* name;
    // The edit gets the fresh manager and the rig's link; any model state the case needs is
    // written inside this lambda before the edit call.
    std::function<void(EqualizerManager&, DeviceLink&)> run;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"source 4",
       [](EqualizerManager& m, DeviceLink& l) {
         // SetInputSource takes a volume poll by reference, so each run makes its own.
         MainVolumePoll poll;
         SetInputSource(m, l, poll, 4, true);
       },
       {{CMD_DSP, DSP_SOURCE_SWITCH, "55"}}},
      {"input 3 to output 2 of source 4, no level yet",
       [](EqualizerManager& m, DeviceLink& l) {
         // The live profile is put on source 4 before the edit, so the expected frames are those
         // for source 4, as the case name says.
         m.LiveProfile().currentSource = 4;
         SetInputIn(m, l, 3, 2, true);
       },
       {{CMD_DSP, DSP_MIX_CH, "00 04 02 02 00 04"}, {CMD_DSP, DSP_INPUT_MIX_CH_TRIM, "00 04 02 02 02 64"}}},
      {"front left low on output 2",
       [](EqualizerManager& m, DeviceLink& l) { SetOutputValue(m, l, 2, "output_menu_front_left_low_freq", false); },
       // Role 3: high-pass 70 Hz order 3, low-pass 320 Hz order 2, both type 3; trim 0 dB.
       {{CMD_DSP, DSP_CH_TYPE, "00 00 02 02 03"},
        {CMD_DSP, DSP_FILTER_SET, "00 00 02 01 03 01 40 02"},
        {CMD_DSP, DSP_FILTER_SET, "00 00 02 02 03 00 46 03"},
        {CMD_DSP, DSP_TRIM_CH, "00 00 02 02 00"}}},
      {"focus output 5",
       [](EqualizerManager& m, DeviceLink& l) { SetCurChannelChange(m, l, 5); },
       {{CMD_DSP, DSP_MUTE_CH, "00 00 05 05 00"}}},
      {"delay 1.25 ms on output 3",
       [](EqualizerManager& m, DeviceLink& l) { SetChDelayEdit(m, l, 3, "1.25"); },
       {{CMD_DSP, DSP_DELAY_CH, "00 00 03 03 01 00 FA"}}},
      {"main volume 40",
       [](EqualizerManager& m, DeviceLink& l) { SetMainVolume(m, l, 40); },
       {{CMD_DSP, DSP_VOLUME, "00"}, {CMD_DSP, DSP_MUTE, "00"}}},
      {"main volume off",
       [](EqualizerManager& m, DeviceLink& l) { SetMainVolumeEdit(m, l, "OFF", "OFF"); },
       {{CMD_DSP, DSP_VOLUME, "42"}, {CMD_DSP, DSP_MUTE, "00"}}},
      {"amplifier button showed on",
       [](EqualizerManager& m, DeviceLink& l) { SetAmpOnOff(m, l, true); },
       {{CMD_DSP, DSP_AMP_MUTE, "01"}}},
      {"remote output 2 off",
       [](EqualizerManager& m, DeviceLink& l) {
         // Output 1 starts switched on in the model, and the expected payload is the one for that
         // starting state.
         m.Device().remoteOut1 = true;
         SetRemoteOutput(m, l, 2, false);
       },
       {{CMD_DSP, DSP_REM_OUT, "01 00"}}},
      {"2 ohm",
       [](EqualizerManager& m, DeviceLink& l) { SetSpeakerImpedance(m, l, 1); },
       {{CMD_DSP, DSP_SPK_OHM, "01"}}},
      {"noise gate on",
       [](EqualizerManager& m, DeviceLink& l) { SetNoiseGate(m, l, true); },
       {{CMD_DSP, DSP_NOISE_GATE, "01"}}},
      {"noise filter open",
       [](EqualizerManager& m, DeviceLink& l) { SetInputNoiseFilter(l, m.Device(), true); },
       {{CMD_DSP, DSP_INPUT_THRESHOLD, "C4"}}},
      {"noise filter closed",
       [](EqualizerManager& m, DeviceLink& l) { SetInputNoiseFilter(l, m.Device(), false); },
       {{CMD_DSP, DSP_INPUT_THRESHOLD, "9C"}}},
      {"DSP effects on in scene 2",
       [](EqualizerManager& m, DeviceLink& l) {
         // The scene is written to the live profile first, so the effect frame is the one for
         // scene 2.
         m.LiveProfile().scene = 2;
         DeviceReports r;
         SetDspEffect(m, l, r, true);
       },
       {{CMD_DSP, DSP_AUTO_EFFECTION_ON_OFF_CONTROL, "02 01"}}},
      {"ACC 7",
       [](EqualizerManager& m, DeviceLink& l) {
         // The range passed here is 0 to 20, and 7 lies inside it.
         SetAcc(m, l, 7, AccRange{0, 20});
       },
       {{kMcu, 0x92, "07"}}},
      {"unlock",
       [](EqualizerManager& m, DeviceLink& l) {
         // Lock and link both start on; the confirm callback answers true to any text, so the
         // unlock goes ahead and both the link and the lock frames are expected, in that order.
         m.LiveProfile().lockOn = 1;
         m.LiveProfile().linkOn = 1;
         SetOutpuLock(m, l, [](std::string_view) { return true; });
       },
       {{CMD_DSP, DSP_CH_LINK, "00 00 00"}, {CMD_DSP, DSP_CH_LOCK, "00 00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CatalogueRig<ManualClock> rig;
    // Command control is switched on before any edit, so the edits go through the queued path this
    // file checks.
    rig.link->EnableCmdCtrl();
    EqualizerManager manager;
    c.run(manager, *rig.link);
    // Waits until at least as many reports are written as the case expects; the queue sends
    // asynchronously, so reading them at once could see too few.
    ASSERT_TRUE(test::eventually([&] { return rig.written_reports().size() >= c.frames.size(); }));
    const auto written = rig.written_reports();
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      // Both sides are turned into hex text, so a mismatch prints the bytes, and the streamed
      // index names the frame that differs.
      EXPECT_EQ(test::to_hex(written[i]),
                test::to_hex(test::expected_report(f.cls, f.sub, OP_SET, test::hex(f.payload))))
          << i;
    }
  }
}

}  // namespace
}  // namespace rm::sync_test
