// Preset files on disk and in the manager: sizes, unreadable files, and a failed read or write
// that leaves everything as it was.
#include "preset/preset_file.h"

#include "model/units/device_grid.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "preset/preset_fixture.h"
#include "support/log_capture.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh temporary directory, and teardown removes it with everything in it.
class PresetFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir();
    // With an empty directory, Put would write into the working directory, so the test stops here
    // instead.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Put writes the text byte for byte, with no newline translation, and returns the path so a case
  // can be built inline.
  fs::path Put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  fs::path dir_;
};

TEST_F(PresetFile, SceneFileThroughTheManager) {
  EqualizerManager written;
  written.LiveProfile() = test::SceneContent(3).profile;
  // Output 6 is focused so that the round trip also has to carry the focused output, not only the
  // profile.
  written.SetFocusedOutput(6);
  const fs::path path = dir_ / "scene.spf";
  ASSERT_TRUE(WriteSceneFile(SceneContentOf(written), path).ok());

  EqualizerManager read;
  const PresetResult result = ReadSceneFile(path, read);
  ASSERT_TRUE(result.ok()) << result.detail;
  // A loaded file shows what the amplifier would hold: its values on the amplifier's grid.
  SceneProfile on_grid = written.LiveProfile();
  // Reading snaps values to the amplifier's grid, so the expected profile is snapped the same way
  // before the two are compared.
  SnapProfileToDevice(on_grid);
  EXPECT_EQ(read.LiveProfile(), on_grid);
  EXPECT_EQ(read.Device().focusedOutput, 6);
  EXPECT_EQ(read.Device().focusedPartner, written.Device().focusedPartner);
}

TEST_F(PresetFile, WholeFileThroughTheManager) {
  EqualizerManager written;
  StoreWholeContent(written, *test::WholeContent(2));
  // This name uses all 16 bytes of the field. The written file must hold it as this quoted Base64
  // string.
  written.SetSceneName(4, "0123456789ABCDEF");
  const fs::path path = dir_ / "all.wpf";
  ASSERT_TRUE(WriteWholeFile(WholeContentOf(written), path).ok());
  EXPECT_NE(test::read_file(path).find("\"MDEyMzQ1Njc4OUFCQ0RFRg==\""), std::string::npos);

  EqualizerManager read;
  const PresetResult result = ReadWholeFile(path, read);
  ASSERT_TRUE(result.ok()) << result.detail;
  EXPECT_EQ(read.LiveProfile(), written.LiveProfile());
  // Scene slots are numbered from 1 to kSceneSlotCount.
  for (int n = 1; n <= kSceneSlotCount; ++n) {
    EXPECT_EQ(*read.Profile(n), *written.Profile(n)) << n;
    EXPECT_EQ(read.SceneName(n), written.SceneName(n)) << n;
  }
  EXPECT_EQ(read.Device().focusedOutput, written.Device().focusedOutput);
}

TEST_F(PresetFile, FailedReadsLeaveTheManagerAsItWas) {
  const std::string scene = SceneFileText(test::SceneContent(1)).value();
  const std::string whole = WholeFileText(*test::WholeContent(1)).value();
  fs::path big = dir_ / "big.spf";
  std::ofstream(big, std::ios::binary) << scene;
  // resize_file pads the valid scene text with zero bytes to one byte past the limit, so the file
  // can fail only because of its size.
  fs::resize_file(big, kMaxPresetFileBytes + 1);

  struct Case {
    const char* what;
    fs::path path;
    bool wholeFile;
    PresetStatus expected;
  };
  // For the same kind of damage, scene files report OpenError and whole files report LoadError.
  // For example, an empty scene file counts as unopenable, but an empty whole file counts as
  // unloadable.
  const Case cases[] = {
      {"missing file", dir_ / "none.spf", false, PresetStatus::OpenError},
      {"a folder", dir_, true, PresetStatus::OpenError},
      {"empty scene file", Put("empty.spf", ""), false, PresetStatus::OpenError},
      {"empty whole file", Put("empty.wpf", ""), true, PresetStatus::LoadError},
      {"truncated scene file", Put("cut.spf", scene.substr(0, scene.size() - 1)), false, PresetStatus::OpenError},
      {"truncated whole file", Put("cut.wpf", whole.substr(0, whole.size() / 3)), true, PresetStatus::LoadError},
      {"larger than 16 MiB", big, false, PresetStatus::OpenError},
      {"another model", Put("93.spf", test::Edited(scene, "model", "93")), false, PresetStatus::ModelMismatch},
      {"another model, whole", Put("93.wpf", test::Edited(whole, "model", "93")), true, PresetStatus::ModelMismatch},
      // The scene slots come before the failure in the file, and still stay as they were.
      {"last scene short", Put("late.wpf", test::Edited(whole, "sceneArray/9/channels", test::kDropLast)), true,
       PresetStatus::LoadError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EqualizerManager manager;
    // The manager starts from seed 5. Comparing the state after the read with the state before
    // catches any partial write from a failed read.
    StoreWholeContent(manager, *test::WholeContent(5));
    const auto before = WholeContentOf(manager);
    const PresetResult result = c.wholeFile ? ReadWholeFile(c.path, manager) : ReadSceneFile(c.path, manager);
    EXPECT_EQ(result.status, c.expected) << result.detail;
    const auto after = WholeContentOf(manager);
    EXPECT_EQ(after.whole.live, before.whole.live);
    EXPECT_EQ(after.whole.slot_profiles, before.whole.slot_profiles);
    EXPECT_EQ(after.whole.names, before.whole.names);
    EXPECT_EQ(after.focusedOutput, before.focusedOutput);
  }
}

TEST_F(PresetFile, ReadFileBytesRefusesLargeFilesBeforeReading) {
  const fs::path path = Put("limit.spf", "12345");
  std::string bytes = "untouched";
  // A limit of 4 on a 5-byte file fails before any byte is read, so the output string keeps its
  // old text. A limit of 5 succeeds, so the bound is inclusive.
  EXPECT_EQ(ReadFileBytes(path, bytes, 4).status, PresetStatus::OpenError);
  EXPECT_EQ(bytes, "untouched");
  ASSERT_TRUE(ReadFileBytes(path, bytes, 5).ok());
  EXPECT_EQ(bytes, "12345");
}

// A write that fails part-way (a full disk) keeps the previous preset readable.
TEST_F(PresetFile, AnInterruptedWriteKeepsThePreviousPreset) {
  // These file operations forward to the real ones but pass only 1000 bytes in all. After that
  // they report ENOSPC, as a full disk would part-way through a write.
  class DiskFullOps final : public FileOps {
   public:
    int CreateTemp(const fs::path& d, const fs::path& s, TempFile& out) override { return real.CreateTemp(d, s, out); }
    int WriteSome(TempFile& f, const char* data, size_t size, size_t& written) override {
      // written is cleared before the early ENOSPC return, so the caller sees that nothing was
      // written.
      written = 0;
      if (left == 0) return ENOSPC;
      // Each write is clamped to the remaining budget; the real call may still write fewer bytes
      // than asked.
      const size_t n = std::min(size, left);
      left -= n;
      return real.WriteSome(f, data, n, written);
    }
    int Flush(TempFile& f) override { return real.Flush(f); }
    int Close(TempFile& f) override { return real.Close(f); }
    int Replace(const fs::path& t, const fs::path& target) override { return real.Replace(t, target); }
    void Remove(const fs::path& p) override { real.Remove(p); }
    FileOps& real = SystemFileOps();
    size_t left = 1000;
  } ops;

  const fs::path path = dir_ / "kept.spf";
  const SceneFileContent previous = test::SceneContent(1);
  ASSERT_TRUE(WriteSceneFile(previous, path).ok());
  const PresetResult failed = WriteSceneFile(test::SceneContent(2), path, ops);
  // A write stopped by ENOSPC is reported as CreateError, which maps to the message key
  // "profile_create_error".
  EXPECT_EQ(failed.status, PresetStatus::CreateError);
  EXPECT_EQ(failed.messageKey(), "profile_create_error");

  SceneFileContent read;
  ASSERT_TRUE(ReadSceneFile(path, read).ok());
  EXPECT_EQ(read.profile, previous.profile);
  // Exactly one directory entry remains, the previous preset, so the temporary file from the
  // failed write was removed rather than left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace rm
