// Backups of the whole configuration and the per-user data folder they go to.
#include "preset/backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "preset/preset_file.h"
#include "preset/preset_fixture.h"
#include "support/log_capture.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

// The map is copied into the lambda, so the lookup outlives its argument; an unknown name gives
// nullopt.
EnvironmentLookup Env(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(UserDataFolder, FollowsTheXdgRules) {
  // An absolute XDG_DATA_HOME is used as the base; otherwise the base is HOME plus .local/share,
  // and with neither set there is no folder.
  EXPECT_EQ(UserDataFolder(Env({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}})), fs::path("/data/rm2260-control"));
  // A relative or empty XDG_DATA_HOME is ignored, as the XDG rules say.
  EXPECT_EQ(UserDataFolder(Env({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}})),
            fs::path("/home/u/.local/share/rm2260-control"));
  EXPECT_EQ(UserDataFolder(Env({{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}})),
            fs::path("/home/u/.local/share/rm2260-control"));
  EXPECT_EQ(UserDataFolder(Env({})), std::nullopt);
}

class Backup : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Backup, IsAWholeConfigurationFileNamedByDateAndTime) {
  const auto content = test::WholeContent(4);
  const LocalTimeSource at = [] { return LocalDateTime{2026, 3, 7, 9, 5, 2}; };
  const BackupResult first = WriteBackup(*content, dir_, at);
  ASSERT_TRUE(first.result.ok()) << first.result.detail;
  // The backup goes into a backups folder under the given directory, named from the time source's
  // fields, zero-padded.
  EXPECT_EQ(first.path, dir_ / "backups" / "whole-20260307-090502.wpf");

  auto read = std::make_unique<WholeFileContent>();
  ASSERT_TRUE(ReadWholeFile(first.path, *read).ok());
  EXPECT_EQ(read->whole.live, content->whole.live);
  EXPECT_EQ(read->whole.slot_profiles, content->whole.slot_profiles);
  EXPECT_EQ(read->whole.names, content->whole.names);

  // A second backup in the same second never replaces the first.
  const std::string firstText = test::read_file(first.path);
  // A second backup in the same second gets the suffix "-2", and the first file's text stays
  // unchanged.
  const BackupResult second = WriteBackup(*test::WholeContent(5), dir_, at);
  ASSERT_TRUE(second.result.ok());
  EXPECT_EQ(second.path, dir_ / "backups" / "whole-20260307-090502-2.wpf");
  EXPECT_EQ(test::read_file(first.path), firstText);
}

TEST_F(Backup, AFolderThatCannotBeMadeIsACreateError) {
  // A plain file named "backups" blocks the folder, so the write fails with CreateError and an
  // empty path.
  std::ofstream(dir_ / "backups") << "a file in the way";
  const BackupResult r = WriteBackup(*test::WholeContent(0), dir_, [] { return LocalDateTime{}; });
  EXPECT_EQ(r.result.status, PresetStatus::CreateError);
  EXPECT_TRUE(r.path.empty());
}

// Pruning keeps the newest backups by the time in their names (a same-second "-N" is newer than
// the plain name) and never touches a file that is not a backup.
TEST_F(Backup, PruningKeepsTheNewestAndLeavesOtherFilesAlone) {
  const fs::path folder = dir_ / "backups";
  fs::create_directories(folder);
  const std::vector<std::string> backups = {"whole-20251231-235959.wpf", "whole-20260101-000000.wpf",
                                            "whole-20260101-000000-2.wpf", "whole-20260101-000000-10.wpf",
                                            "whole-20260102-080000.wpf"};
  const std::vector<std::string> others = {"notes.txt", "whole-2026.wpf", "whole-20260103-080000.spf",
                                           "whole-20260103-080000-x.wpf"};
  for (const auto& name : backups) std::ofstream(folder / name) << "x";
  for (const auto& name : others) std::ofstream(folder / name) << "x";

  // Only .wpf files of the full backup name pattern are listed, newest first; the same-second
  // suffix is compared as a number, so "-10" is newer than "-2", which is newer than the plain
  // name.
  const std::vector<fs::path> listed = ListBackups(dir_);
  ASSERT_EQ(listed.size(), backups.size());
  EXPECT_EQ(listed.front().filename(), "whole-20260102-080000.wpf");
  EXPECT_EQ(listed[1].filename(), "whole-20260101-000000-10.wpf");
  EXPECT_EQ(listed[2].filename(), "whole-20260101-000000-2.wpf");
  EXPECT_EQ(listed.back().filename(), "whole-20251231-235959.wpf");

  struct Case {
    int keep;
    size_t left;
  };
  // Out-of-range counts are clamped: 500 keeps them all, 0 keeps one.
  for (const Case c : {Case{500, 5}, Case{3, 3}, Case{0, 1}}) {
    SCOPED_TRACE(c.keep);
    PruneBackups(dir_, c.keep);
    const std::vector<fs::path> left = ListBackups(dir_);
    ASSERT_EQ(left.size(), c.left);
    EXPECT_EQ(left.front().filename(), "whole-20260102-080000.wpf");
    for (const auto& name : others) EXPECT_TRUE(fs::exists(folder / name)) << name;
  }
  // A folder that does not exist gives an empty result.
  EXPECT_TRUE(PruneBackups(dir_ / "missing", 1).empty());
}

}  // namespace
}  // namespace rm
