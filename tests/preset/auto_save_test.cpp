// Auto-save: the minute files, the ten entries, the fallback folder and loading an entry back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "preset/auto_save.h"
#include "preset/preset_fixture.h"
#include "support/log_capture.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

class AutoSave : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A clock the test moves on by one minute per step, from 09:58.
  LocalTimeSource Minutes() {
    return [this] {
      const int m = 9 * 60 + 58 + minutes_++;
      return LocalDateTime{2026, 3, 7, m / 60, m % 60, 0};
    };
  }

  fs::path dir_;
  int minutes_ = 0;
};

TEST_F(AutoSave, WritesMinuteFilesAndReusesTheFirstEntryAfterTheTenth) {
  AutoSaver saver(dir_ / "work", dir_ / "data", Minutes());
  SceneFileContent content;
  // Main volume positions the amplifier tells apart, so each file reads back as written.
  const int kPositions[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 30};
  for (int i = 0; i < 11; ++i) {
    content.profile.mainVolume = kPositions[i];
    const AutoSaveStepResult r = saver.Step(content);
    ASSERT_TRUE(r.result.ok()) << r.result.detail;
    EXPECT_EQ(r.entry, i % 10);
  }
  EXPECT_EQ(saver.NextEntry(), 1);
  // The eleventh step (10:08) replaced the first entry (09:58); the second is 09:59.
  EXPECT_EQ(saver.Entry(0).label, "10:08");
  EXPECT_EQ(saver.Entry(0).path, dir_ / "work" / "autoSave" / "1008.spf");
  EXPECT_EQ(saver.Entry(1).label, "09:59");
  EXPECT_EQ(saver.Entry(9).label, "10:07");
  EXPECT_TRUE(fs::exists(dir_ / "work" / "autoSave" / "0958.spf"));  // files are never deleted

  // Loading an entry reads the file it stands for.
  EqualizerManager m;
  ASSERT_TRUE(ReadSceneFile(saver.Entry(1).path, m).ok());
  EXPECT_EQ(m.LiveProfile().mainVolume, 4);
  ASSERT_TRUE(ReadSceneFile(saver.Entry(0).path, m).ok());
  EXPECT_EQ(m.LiveProfile().mainVolume, 30);
}

struct FolderCase {
  const char* name;
  bool working_usable;
  bool data_folder;
  bool written;
  const char* folder;  // under dir_, where the file lands
};

class AutoSaveFolder : public AutoSave, public testing::WithParamInterface<FolderCase> {};

TEST_P(AutoSaveFolder, FallsBackToTheUserDataFolder) {
  const FolderCase& c = GetParam();
  // A working "folder" that is a plain file takes no files, whoever runs the test.
  if (!c.working_usable) std::ofstream(dir_ / "work") << "not a folder";
  std::optional<fs::path> data;
  if (c.data_folder) data = dir_ / "data";
  AutoSaver saver(dir_ / "work", data, Minutes());
  const AutoSaveStepResult r = saver.Step(SceneFileContent{});
  EXPECT_EQ(r.result.ok(), c.written);
  EXPECT_EQ(saver.NextEntry(), 1);  // the step moves on either way
  if (c.written) {
    EXPECT_EQ(r.path, dir_ / c.folder / "autoSave" / "0958.spf");
    EXPECT_EQ(saver.Entry(0).path, r.path);
    EXPECT_TRUE(fs::exists(r.path));
  } else {
    EXPECT_TRUE(saver.Entry(0).path.empty());
    EXPECT_TRUE(saver.Entry(0).label.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Preset, AutoSaveFolder,
                         testing::Values(FolderCase{"WorkingFolder", true, true, true, "work"},
                                         FolderCase{"DataFolder", false, true, true, "data"},
                                         FolderCase{"Nowhere", false, false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rm
