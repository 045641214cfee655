// The safe writer: a failure at any step leaves the previous file as it was and no temporary
// file behind; success replaces the file whole.
#include "base/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

// The real file system, with one step made to fail. A write step may first put part of the bytes
// on the disk, as a disk that fills up part-way does.
class FailingOps final : public FileOps {
 public:
  // failAt picks the one step that fails, error is the errno value it returns, and
  // bytesBeforeFailure is how much a failing write may still put on disk first.
  FailingOps(WriteStep failAt, int error, size_t bytesBeforeFailure = 0)
      : failAt_(failAt), error_(error), allowance_(bytesBeforeFailure) {}

  // A failure here comes before any temporary file exists, so there is nothing for the writer to
  // clean up.
  int CreateTemp(const fs::path& dir, const fs::path& stem, TempFile& out) override {
    if (failAt_ == WriteStep::Create) return error_;
    return real_.CreateTemp(dir, stem, out);
  }
  // The failing write resets written to 0. While allowance remains, the call goes to the real
  // write with its size capped at the allowance, and the allowance drops by that capped size.
  // After that the call returns the error. With an allowance of 5000 and 20000 bytes to write, at
  // most 5000 bytes land and the next call gets ENOSPC.
  int WriteSome(TempFile& file, const char* data, size_t size, size_t& written) override {
    if (failAt_ != WriteStep::Write) return real_.WriteSome(file, data, size, written);
    written = 0;
    if (allowance_ == 0) return error_;
    const size_t n = std::min(size, allowance_);
    allowance_ -= n;
    return real_.WriteSome(file, data, n, written);
  }
  int Flush(TempFile& file) override { return failAt_ == WriteStep::Flush ? error_ : real_.Flush(file); }
  // The real close always runs, even when failure is reported, so the writer still finds a closed
  // temporary file to remove.
  int Close(TempFile& file) override {
    const int rc = real_.Close(file);
    return failAt_ == WriteStep::Close ? error_ : rc;
  }
  // A failed rename leaves the temporary file in place. The test expects the writer to remove it.
  int Replace(const fs::path& temp, const fs::path& target) override {
    return failAt_ == WriteStep::Replace ? error_ : real_.Replace(temp, target);
  }
  // Removal always uses the real operation, so a leftover file can only mean the writer never
  // called it.
  void Remove(const fs::path& path) override { real_.Remove(path); }

 private:
  // Every step that is not made to fail falls back to these operations.
  FileOps& real_ = SystemFileOps();
  WriteStep failAt_;
  int error_;
  size_t allowance_;
};

// The names come back in directory order, which is unspecified, so callers compare one-name lists
// or sort first.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class SafeWrite : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    target_ = dir_ / "scene.spf";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode keeps the bytes on disk exactly as the text gives them.
  void Put(const std::string& text) { std::ofstream(target_, std::ios::binary) << text; }

  fs::path dir_;
  fs::path target_;
};

TEST_F(SafeWrite, ReplacesTheFileWholeAndLeavesNothingElse) {
  // The old text is longer than the new one, so a write that only overwrote in place would leave
  // its tail behind.
  Put("old content that is longer than the new one");
  const WriteResult r = WriteFileSafely(target_, "new");
  ASSERT_TRUE(r.ok) << r.detail;
  EXPECT_EQ(test::read_file(target_), "new");
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"scene.spf"});
  // A new file, then an empty text.
  ASSERT_TRUE(WriteFileSafely(dir_ / "fresh.wpf", "x").ok);
  // An empty text gives an empty file, not a failure.
  ASSERT_TRUE(WriteFileSafely(target_, "").ok);
  EXPECT_EQ(fs::file_size(target_), 0u);
}

TEST_F(SafeWrite, TemporaryFilesOfAKilledWriterAreRemovedThoseOfALiveOneKept) {
  // A writer that no longer runs (a process id above the kernel's limit), one that still runs (this
  // process), and another file's leftover, which is not this write's business.
  const std::string live = ".scene.spf.tmp-" + std::to_string(::getpid()) + "-0-1";
  for (const std::string& name :
       {std::string(".scene.spf.tmp-99999999-3-42"), live, std::string(".other.spf.tmp-99999999-0-1")}) {
    std::ofstream(dir_ / name) << "half a file";
  }
  ASSERT_TRUE(WriteFileSafely(target_, "new").ok);
  std::vector<std::string> left = FilesIn(dir_);
  // Sorted because directory order is unspecified.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.spf.tmp-99999999-0-1", live, "scene.spf"}));
}

TEST_F(SafeWrite, AFailureAtAnyStepLeavesTheOldFileIntact) {
  struct Case {
    const char* what;
    WriteStep step;
    int error;
    size_t bytesFirst;
  };
  const Case cases[] = {
      {"no temporary file", WriteStep::Create, EACCES, 0}, {"disk full half-way", WriteStep::Write, ENOSPC, 5000},
      {"write error at once", WriteStep::Write, EIO, 0},   {"flush fails", WriteStep::Flush, EIO, 0},
      {"close fails", WriteStep::Close, EIO, 0},           {"rename fails", WriteStep::Replace, EXDEV, 0},
  };
  const std::string old = "{\"model\":94} previous preset";
  // 20000 bytes is more than the 5000 the disk-full case lets through, so that case fails part-way
  // through the data.
  const std::string fresh(20000, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old file is written again for each case, so every case starts from the same bytes.
    Put(old);
    FailingOps ops(c.step, c.error, c.bytesFirst);
    const WriteResult r = WriteFileSafely(target_, fresh, ops);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.step, c.step);
    // The errno value injected by FailingOps must reach the result unchanged.
    EXPECT_EQ(r.systemError, c.error);
    EXPECT_FALSE(r.detail.empty());
    EXPECT_EQ(test::read_file(target_), old);
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"scene.spf"});
  }
}

TEST_F(SafeWrite, AWriteThatMakesNoProgressEnds) {
  class StuckOps final : public FileOps {
   public:
    int CreateTemp(const fs::path& d, const fs::path& s, TempFile& out) override { return real.CreateTemp(d, s, out); }
    // Reporting success with zero bytes written, forever. The test expects the writer to stop and
    // report ENOSPC rather than keep retrying.
    int WriteSome(TempFile&, const char*, size_t, size_t& written) override {
      written = 0;
      return 0;
    }
    int Flush(TempFile& f) override { return real.Flush(f); }
    int Close(TempFile& f) override { return real.Close(f); }
    int Replace(const fs::path& t, const fs::path& target) override { return real.Replace(t, target); }
    void Remove(const fs::path& p) override { real.Remove(p); }
    FileOps& real = SystemFileOps();
  } ops;
  Put("old");
  const WriteResult r = WriteFileSafely(target_, "new", ops);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.systemError, ENOSPC);
  EXPECT_EQ(test::read_file(target_), "old");
  // One file left: the temporary file was removed.
  EXPECT_EQ(FilesIn(dir_).size(), 1u);
}

TEST_F(SafeWrite, KeepsPermissionsAndFollowsLinks) {
  Put("old");
  // With mode 0600 set before the write, the new file must keep it.
  ASSERT_EQ(::chmod(target_.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileSafely(target_, "new").ok);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const fs::path link = dir_ / "link.spf";
  // The link holds a relative target. Writing through it must change scene.spf and leave the link
  // a link, not turn it into a regular file.
  fs::create_symlink(target_.filename(), link);
  ASSERT_TRUE(WriteFileSafely(link, "through the link").ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::read_file(target_), "through the link");
}

TEST_F(SafeWrite, AMissingFolderIsACreateFailure) {
  // With the folder missing, the temporary file cannot be made, so the failure is reported at the
  // Create step with ENOENT.
  const WriteResult r = WriteFileSafely(dir_ / "no such folder" / "a.spf", "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.step, WriteStep::Create);
  EXPECT_EQ(r.systemError, ENOENT);
}

}  // namespace
}  // namespace rm
