// Whole exchanges through the real device link: opening, the handshake in both modes, scenes,
// a calibration run, the command queue and plug events.
#include <gtest/gtest.h>

#include <map>

#include "link_rig.h"
#include "support/eventually.h"

namespace rm::sim::test {
namespace {

// Without changed options the amplifier reports model 94 with versions 1 and 28, and the handshake
// posts one McuInfo record under wparam 0x08 carrying them.
TEST(LinkSession, NormalHandshakeSetsModelAndVersions) {
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  rig.link.PC_Connect(1);
  ASSERT_TRUE(rig.link.Hand_Connect());
  EXPECT_EQ(rig.link.model.load(), 94);
  EXPECT_EQ(rig.link.link_ok.load(), 1);
  const auto msgs = rig.take();
  const auto info = records<McuInfo>(msgs, WM_READ_MCU_VALUE, 0x08);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0]->model, 94u);
  EXPECT_EQ(info[0]->master_version, 1u);
  EXPECT_EQ(info[0]->slave_version, 28u);
  // PC_Connect(1) must have reached the device itself, not only the link.
  EXPECT_TRUE(rig.amp.with_device([](AmpDevice& d) { return d.pc_connected(); }));
}

// Hand_Connect still returns true here; the failure shows only as link_ok 0, model -1 and a single
// abnormal-status message.
TEST(LinkSession, AbnormalHandshakePostsStatusAbnormal) {
  AmpOptions o = LinkRig::fast_rig_options();
  o.abnormal_handshake = true;
  LinkRig rig(o);
  ASSERT_TRUE(rig.connect());
  rig.link.PC_Connect(1);
  ASSERT_TRUE(rig.link.Hand_Connect());
  EXPECT_EQ(rig.link.link_ok.load(), 0);
  EXPECT_EQ(rig.link.model.load(), -1);
  const auto msgs = rig.take();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].id, WM_DEVICE_STATUS_ABNORMAL);
}

// There is no PC_Connect call here, so the handshake alone carries the configured model and
// versions.
TEST(LinkSession, ConfiguredModelAndVersionsReachTheLink) {
  AmpOptions o = LinkRig::fast_rig_options();
  o.model = 77;
  o.master_version = 1;
  o.slave_version = 20;
  LinkRig rig(o);
  ASSERT_TRUE(rig.connect());
  ASSERT_TRUE(rig.link.Hand_Connect());
  EXPECT_EQ(rig.link.model.load(), 77);
  const auto msgs = rig.take();
  const auto info = records<McuInfo>(msgs, WM_READ_MCU_VALUE, 0x08);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0]->slave_version, 20u);
}

// The device is listed but its descriptors cannot be read: open says listed yet not opened, and
// the link stays closed.
TEST(LinkSession, UnreadableDescriptorsMakeOpenFail) {
  AmpOptions o = LinkRig::fast_rig_options();
  o.descriptors_readable = false;
  LinkRig rig(o);
  const OpenResult r = rig.link.open();
  EXPECT_FALSE(r.opened);
  EXPECT_TRUE(r.device_listed);
  EXPECT_FALSE(rig.link.is_open());
}

// Trim attenuation 7 is saved in scene 3, then overwritten with 0, so selecting and loading can be
// told apart by the trim read back.
TEST(LinkSession, ScenesSaveLoadSelectDeleteAndNames) {
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  const float trims[] = {7.f};  // an attenuation, reported as -7 dB
  ASSERT_TRUE(rig.link.Trim_Ctrl(0, 0, 0, 0, trims, true));
  ASSERT_TRUE(rig.link.SetSceneName(3, "Road"));
  ASSERT_TRUE(rig.link.SaveScene(3, 0));
  auto msgs = rig.take();
  EXPECT_EQ(values(msgs, WM_READ_SCENE_VALUE, 3), std::vector<int64_t>{0});

  ASSERT_TRUE(rig.link.Get_Valid_Scenes());
  msgs = rig.take();
  auto valid = records<SceneValidUpdate>(msgs, WM_READ_SCENE_VALUE, 15);
  ASSERT_EQ(valid.size(), 1u);
  // Scene 3 shows up as bit 2 of the mask, and as index 2 in the name record below, so both count
  // from zero while the calls count from one.
  EXPECT_EQ(valid[0]->valid_mask, 1u << 2);

  ASSERT_TRUE(rig.link.Get_Scene_Name(3));
  msgs = rig.take();
  const auto names = records<scene_name>(msgs, WM_READ_SCENE_VALUE, 11);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]->index, 2);
  // Reads the name as a NUL-terminated string within its 16 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names[0]->name.data())), "Road");

  const float other[] = {0.f};
  ASSERT_TRUE(rig.link.Trim_Ctrl(0, 0, 0, 0, other, true));
  // 0xFF only selects, so the trim must still read 0.
  ASSERT_TRUE(rig.link.ReadScene(3, 0xFF));  // select only
  ASSERT_TRUE(rig.link.Get_Trim(0, 0, 0, 0));
  msgs = rig.take();
  auto trim = records<TrimUpdate>(msgs, WM_READ_DSP_VALUE, 8);
  ASSERT_EQ(trim.size(), 1u);
  EXPECT_FLOAT_EQ(trim[0]->trim, 0.f);

  // Loading with 0 restores the saved -7 dB, and the current scene reads back as 3.
  ASSERT_TRUE(rig.link.ReadScene(3, 0));  // load
  ASSERT_TRUE(rig.link.Get_Trim(0, 0, 0, 0));
  ASSERT_TRUE(rig.link.Get_Current_Scene());
  msgs = rig.take();
  trim = records<TrimUpdate>(msgs, WM_READ_DSP_VALUE, 8);
  ASSERT_EQ(trim.size(), 1u);
  EXPECT_FLOAT_EQ(trim[0]->trim, -7.f);
  EXPECT_EQ(values(msgs, WM_READ_SCENE_ID, 14), std::vector<int64_t>{3});

  ASSERT_TRUE(rig.link.DeleteScene(3));
  EXPECT_EQ(values(rig.take(), WM_SCENE_DELETED, 3), std::vector<int64_t>{0});
  ASSERT_TRUE(rig.link.Get_Scene_Name(3));
  msgs = rig.take();
  const auto erased = records<scene_name>(msgs, WM_READ_SCENE_VALUE, 11);
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0]->name, (std::array<uint8_t, 16>{}));  // an erased name reads empty
}

// statuses holds one entry per poll; spectrum_points and eq_bands count records per channel;
// fail_reason stays -1 unless status 11 is seen.
struct CalibrationOutcome {
  std::vector<uint64_t> statuses;
  std::map<uint32_t, size_t> spectrum_points;
  std::map<uint32_t, size_t> eq_bands;
  int64_t fail_reason = -1;
};

// Drives a run the way the calibration thread does: poll, and fetch data when it is ready.
CalibrationOutcome run_calibration(LinkRig& rig, uint16_t channels) {
  CalibrationOutcome out;
  EXPECT_TRUE(rig.link.IRC_Sel_Test_Module(7, true));
  EXPECT_TRUE(rig.link.IRC_Ctrl(1, channels, 0, true));
  // Discards the messages from starting the run, so the first poll sees only the status.
  rig.take();
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(rig.link.IRC_Get());
    auto msgs = rig.take();
    // 99 marks a poll that posted no calibration message; with several, the last one wins.
    uint64_t status = 99;
    int64_t value = 0;
    for (const auto& m : msgs)
      if (m.id == WM_READ_IRC_VALUE) {
        status = m.wparam;
        value = m.value();
      }
    out.statuses.push_back(status);
    // At status 7, value is the channel to fetch. Windows of nine points start at 0, 9, … 117, and
    // the last is clipped to 117–120, giving 121 points per channel.
    if (status == 7) {
      for (int first = 0; first <= 120; first += 9)
        EXPECT_TRUE(rig.link.IRC_Get_Spectrum(static_cast<uint8_t>(value), static_cast<uint8_t>(first),
                                              static_cast<uint8_t>(std::min(first + 8, 120))));
      const auto data = rig.take();
      for (const auto* r : records<IrcSpectrumBand>(data, WM_READ_IRC_VALUE, 26)) ++out.spectrum_points[r->channel];
    }
    if (status == 8) {
      // Two requests, bands 0–5 and 6–10, give 11 bands per channel.
      EXPECT_TRUE(rig.link.IRC_Get_EQ(static_cast<uint8_t>(value), 0, 5));
      EXPECT_TRUE(rig.link.IRC_Get_EQ(static_cast<uint8_t>(value), 6, 10));
      const auto data = rig.take();
      for (const auto* r : records<IrcEqBand>(data, WM_READ_IRC_VALUE, 22)) ++out.eq_bands[r->channel];
    }
    if (status == 11) out.fail_reason = value;
    // Statuses 10 and 11 end the run; the loop also stops after 100 polls.
    if (status >= 10) break;
  }
  return out;
}

TEST(LinkSession, CalibrationRunToDone) {
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  // Mask 0x0005 sets bits 0 and 2, so exactly those two channels are fetched.
  const auto out = run_calibration(rig, 0x0005);  // outputs 0 and 2
  ASSERT_FALSE(out.statuses.empty());
  EXPECT_EQ(out.statuses.back(), 10u);
  EXPECT_EQ(out.spectrum_points, (std::map<uint32_t, size_t>{{0, 121}, {2, 121}}));
  EXPECT_EQ(out.eq_bands, (std::map<uint32_t, size_t>{{0, 11}, {2, 11}}));
}

TEST(LinkSession, CalibrationRunToConfiguredFailure) {
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  // The plan makes the level stage fail with reason 1, before any spectrum is ready.
  rig.amp.set_calibration_plan(CalibrationPlan{CAL_LEVEL, 1});
  const auto out = run_calibration(rig, 0x0001);
  EXPECT_EQ(out.statuses.back(), 11u);
  EXPECT_EQ(out.fail_reason, 1);
  EXPECT_TRUE(out.spectrum_points.empty());
}

TEST(LinkSession, QueuedCommandsReachTheDevice) {
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  // With the command queue enabled, Trim_Ctrl returns before the device has the value, so the test
  // waits for the link to go idle and the amplifier to count ten commands and ten reports.
  rig.link.EnableCmdCtrl();
  for (int v = 1; v <= 10; ++v) {
    const float trims[] = {static_cast<float>(v)};  // attenuation v, reported as -v dB
    // Channel v-1 gets attenuation v, so channel c must read back -(c+1) dB, in channel order.
    ASSERT_TRUE(rig.link.Trim_Ctrl(0, 0, static_cast<uint8_t>(v - 1), static_cast<uint8_t>(v - 1), trims, false));
  }
  ASSERT_TRUE(rm::test::eventually(
      [&] { return rig.link.idle() && rig.amp.commands_received() >= 10 && rig.amp.reports_sent() >= 10; }));
  // Drops the reports of the queued commands, so only the Get_Trim replies are counted.
  rig.take();
  ASSERT_TRUE(rig.link.Get_Trim(0, 0, 0, 9));
  const auto msgs = rig.take();
  const auto trims = records<TrimUpdate>(msgs, WM_READ_DSP_VALUE, 8);
  ASSERT_EQ(trims.size(), 10u);
  for (size_t c = 0; c < 10; ++c) EXPECT_FLOAT_EQ(trims[c]->trim, -static_cast<float>(c + 1));
}

// Unplugged, a request fails and a reopen does not even list the device; plugging back in allows a
// full reconnect and handshake, and the listener sees false then true.
TEST(LinkSession, PlugEventsReachTheListenerAndTheLinkReconnects) {
  LinkRig rig;
  std::vector<bool> events;
  rig.amp.set_plug_listener([&](bool present) { events.push_back(present); });
  ASSERT_TRUE(rig.connect());
  rig.amp.plug_out();
  EXPECT_FALSE(rig.link.Get_Main_Volume());
  rig.link.close(false);
  EXPECT_FALSE(rig.link.open().device_listed);
  rig.amp.plug_in();
  ASSERT_TRUE(rig.connect());
  EXPECT_TRUE(rig.link.Hand_Connect());
  EXPECT_EQ(events, (std::vector<bool>{false, true}));
}

TEST(LinkSession, CloseWithNotifySendsPcConnectOff) {
  LinkRig rig;
  ASSERT_TRUE(rig.connect());
  rig.link.PC_Connect(1);
  ASSERT_TRUE(rig.amp.with_device([](AmpDevice& d) { return d.pc_connected(); }));
  // Closing with notify must switch the device's PC-connected state off.
  rig.link.close(true);
  EXPECT_FALSE(rig.amp.with_device([](AmpDevice& d) { return d.pc_connected(); }));
}

}  // namespace
}  // namespace rm::sim::test
