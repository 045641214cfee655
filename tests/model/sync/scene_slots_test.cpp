// The scene slots against the virtual amplifier: save under a name, load, delete, names that clash,
// erased names, and a Chinese name that survives the amplifier and a whole-configuration file.
#include <gtest/gtest.h>

#include <filesystem>

#include "link/dsp_subcommands.h"
#include "model/edit/scene_slots.h"
#include "model/sync/scene_threads.h"
#include "model/sync/sync_rig.h"
#include "model/units/scene_name_codec.h"
#include "preset/preset_file.h"
#include "sim/amp_profile.h"

namespace rm::sync_test {
namespace {

// Held as UTF-8 in the test; CheckSceneSave and EncodeSceneName turn it into the bytes the
// amplifier stores.
const std::string kChineseName = "主驾场景";  // four GBK characters, eight bytes

// Copies the slot's raw name field into a string and cuts it at the first zero byte; with no zero,
// find gives npos and substr keeps the whole field, which is how a 16-byte name stays whole.
std::string DeviceName(sim::AmpDevice& d, int n) {
  const auto& raw = d.name(n);
  std::string s(reinterpret_cast<const char*>(raw.data()), raw.size());
  return s.substr(0, s.find('\0'));
}

// Reads the live trim of one output from entry 0 of the device's trim channel family, or 0 when
// the simulated profile has no family for DSP_TRIM_CH.
uint8_t LiveTrim(sim::AmpDevice& d, int output) {
  const sim::ChannelFamily* trims = sim::find_channel_family(DSP_TRIM_CH);
  return trims ? *d.live().entry(*trims, 0, output) : 0;
}

TEST(SceneSlots, SaveLoadAndDeleteOnTheAmplifier) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  // Stays false throughout, so nothing asks the load to stop early.
  std::atomic<bool> stop{false};

  // Save: the live settings go into slot 3 under the name.
  const SceneSaveCheck check = CheckSceneSave(rig.manager, 3, "Road");
  ASSERT_EQ(check.outcome, SceneSaveOutcome::Ok);
  ASSERT_EQ(check.bytes.size(), kSceneNameFieldBytes);
  ASSERT_TRUE(SaveLiveIntoSceneSlot(rig.link, 3, check.bytes, ""));
  uint8_t saved_trim = 0;
  rig.amp.with_device([&](sim::AmpDevice& d) {
    EXPECT_EQ(DeviceName(d, 3), "Road");
    // Slot 3 is bit 2 of the valid mask: slot n maps to bit n - 1, and the same bit is checked
    // after the delete.
    EXPECT_EQ(d.valid_mask() & (1u << 2), 1u << 2);
    // The live trim at save time, so the load can be shown to bring exactly this value back.
    saved_trim = LiveTrim(d, 0);
  });

  // Load: the live settings change on the device, then come back from the slot and are read again.
  const float changed[] = {-20.0f};
  // Moves output 0 to -20 dB so the live value differs from the saved one; the next line guards
  // that, since otherwise the restore check would pass without the load doing anything.
  ASSERT_TRUE(rig.link.Trim_Ctrl(0, 0, 0, 0, changed, true));
  rig.amp.with_device([&](sim::AmpDevice& d) { ASSERT_NE(LiveTrim(d, 0), saved_trim); });
  ASSERT_EQ(LoadSceneSlotIntoLive(rig.link, 3, stop), RunResult::Done);
  // The load's results reach the model only as posted messages, so they are pumped before the
  // model's slot name is read.
  rig.pump();
  rig.amp.with_device([&](sim::AmpDevice& d) { EXPECT_EQ(LiveTrim(d, 0), saved_trim); });
  EXPECT_EQ(SceneSlotText(rig.manager, 3), "Road");

  // Delete: the slot is no longer valid.
  ASSERT_TRUE(DeleteSceneSlotOnDevice(rig.link, 3));
  rig.amp.with_device([&](sim::AmpDevice& d) { EXPECT_EQ(d.valid_mask() & (1u << 2), 0u); });
}

struct SaveCheckCase {
  const char* name;
  int slot;
  std::string entered;
  SceneSaveOutcome outcome;
  int clash;
};

class SceneSaveChecks : public ::testing::TestWithParam<SaveCheckCase> {};

// The manager has slots 2, 4 and 6 named; a name equal to another slot's is refused with that slot
// reported, while reuse of the slot's own name, a case difference or an empty name is accepted,
// and a refusal carries no bytes.
TEST_P(SceneSaveChecks, RefusesClashesAndNamesTheAmplifierCannotStore) {
  const SaveCheckCase& c = GetParam();
  EqualizerManager m;
  m.SetSceneName(2, "Home");
  m.SetSceneName(4, "Road");
  // Slot 6 holds the encoded bytes, not the UTF-8 text, so the ChineseClash case must find the
  // clash across the encoding.
  m.SetSceneName(6, EncodeSceneName(kChineseName).bytes);
  const SceneSaveCheck check = CheckSceneSave(m, c.slot, c.entered);
  EXPECT_EQ(check.outcome, c.outcome);
  EXPECT_EQ(check.clashSlot, c.clash);
  if (c.outcome == SceneSaveOutcome::Ok) {
    EXPECT_EQ(check.bytes.size(), kSceneNameFieldBytes);
    EXPECT_EQ(DecodeSceneName(check.bytes), c.entered);
  } else {
    EXPECT_TRUE(check.bytes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sync, SceneSaveChecks,
    ::testing::Values(SaveCheckCase{"NameOfSlot4IntoSlot2", 2, "Road", SceneSaveOutcome::SameName, 4},
                      SaveCheckCase{"ChineseClash", 1, kChineseName, SceneSaveOutcome::SameName, 6},
                      SaveCheckCase{"OwnNameAgain", 4, "Road", SceneSaveOutcome::Ok, 0},
                      SaveCheckCase{"CaseDiffers", 2, "road", SceneSaveOutcome::Ok, 0},
                      SaveCheckCase{"EmptyNameSkipsTheCheck", 5, "", SceneSaveOutcome::Ok, 0},
                      SaveCheckCase{"NotInGbk", 5, "\xF0\x9F\x98\x80", SceneSaveOutcome::NotEncodable, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The field is filled with 'x' first, so all bytes reading zero afterwards proves the save wrote
// the whole field and not just a terminator.
TEST(SceneSlots, EmptyNameSendsAnAllZeroField) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  rig.amp.with_device([](sim::AmpDevice& d) { d.name(5).fill('x'); });
  const SceneSaveCheck check = CheckSceneSave(rig.manager, 5, "");
  ASSERT_TRUE(SaveLiveIntoSceneSlot(rig.link, 5, check.bytes, ""));
  rig.amp.with_device([](sim::AmpDevice& d) {
    for (uint8_t b : d.name(5)) EXPECT_EQ(b, 0);
  });
}

TEST(SceneSlots, ErasedNameReadsAsAnEmptySlot) {
  SyncRig<> rig;
  // The names are planted before connecting so the connection's read picks them up: an all-0xFF
  // field counts as unnamed and reads as empty text.
  rig.amp.with_device([](sim::AmpDevice& d) {
    d.name(7).fill(0xFF);
    d.name(8).fill('B');  // a name that fills the whole field stays whole
  });
  ASSERT_TRUE(rig.connect());
  EXPECT_FALSE(SceneSlotNamed(rig.manager, 7));
  EXPECT_EQ(SceneSlotText(rig.manager, 7), "");
  EXPECT_EQ(SceneSlotText(rig.manager, 8), std::string(16, 'B'));
}

TEST(SceneSlots, ChineseNameSurvivesTheAmplifierAndAWholeFile) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  const SceneSaveCheck check = CheckSceneSave(rig.manager, 2, kChineseName);
  ASSERT_EQ(check.outcome, SceneSaveOutcome::Ok);
  ASSERT_TRUE(SaveLiveIntoSceneSlot(rig.link, 2, check.bytes, ""));

  // Read back from the amplifier as the whole save does.
  std::atomic<bool> stop{false};
  // Reloads the names from the amplifier, so the text checked next comes from the device's bytes
  // rather than from what CheckSceneSave produced.
  ASSERT_EQ(ReadWholeConfiguration(rig.link, stop), RunResult::Done);
  rig.pump();
  EXPECT_EQ(SceneSlotText(rig.manager, 2), kChineseName);

  const auto path = std::filesystem::temp_directory_path() / "scene_slots_chinese.wpf";
  ASSERT_TRUE(WriteWholeFile(WholeContentOf(rig.manager), path).ok());
  EqualizerManager loaded;
  ASSERT_TRUE(ReadWholeFile(path, loaded).ok());
  std::filesystem::remove(path);
  EXPECT_EQ(SceneSlotText(loaded, 2), kChineseName);
  // Besides the decoded text, the stored bytes themselves must match after the file round trip.
  EXPECT_EQ(loaded.SceneName(2), rig.manager.SceneName(2));
}

TEST(SceneSlots, LoadWithoutReplyStillLetsEditsThrough) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  sim::FaultPlan faults;
  // Only the reply to that one command is dropped, so the load ends with NoReply instead of Done.
  faults.drop_reply = sim::CommandMatch{CMD_FLASH, 0x09, 0, 1};  // ReadScene
  rig.amp.set_faults(faults);
  std::atomic<bool> stop{false};
  EXPECT_EQ(LoadSceneSlotIntoLive(rig.link, 1, stop), RunResult::NoReply);
  // Edit commands are queued again (not dropped) once the load has ended.
  const float trim[] = {-3.0f};
  // Returning true after the failed load shows the link accepts edit commands again.
  EXPECT_TRUE(rig.link.Trim_Ctrl(0, 0, 0, 0, trim, false));
}

}  // namespace
}  // namespace rm::sync_test
