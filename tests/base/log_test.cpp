// The log: on only with "savelog.ini", "save.log" created anew, UTF-8 for narrow and wide text,
// the time prefix and its switch, whole lines under concurrent callers, and the periodic flush.
#include <gtest/gtest.h>

#include <ostream>
#include <fstream>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "support/log_capture.h"

namespace rm {
namespace {

using test::LogCapture;
using test::make_temp_dir;
using test::read_file;

// Without "savelog.ini" in the folder, log_open reports false and logging stays off; the narrow
// and the wide write after it check that neither call creates save.log later on.
TEST(Log, WithoutMarkerNothingIsCreated) {
  const auto dir = make_temp_dir();
  // An empty path would make every later path relative to the working folder, so the test stops
  // before writing or removing anything.
  ASSERT_FALSE(dir.empty());
  EXPECT_FALSE(log_open(dir));
  EXPECT_FALSE(log_enabled());
  logf("nothing %d\n", 1);
  wlogf(L"nothing %d\n", 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "save.log"));
  std::filesystem::remove_all(dir);
}

// The marker is present but save.log is a folder. The test expects log_open to fail, logging to
// stay off, and standard error to hold exactly one message that names the marker and the path.
TEST(Log, UnwritableLogIsSaidOnceOnStandardError) {
  const auto dir = make_temp_dir();
  // Each test writes the marker empty, so it is the file being there that turns the log on.
  std::ofstream(dir / "savelog.ini") << "";
  // A folder in the file's place cannot be opened for writing, whoever runs the test.
  std::filesystem::create_directory(dir / "save.log");
  // Capture starts before log_open, so the message is caught whether it comes from the open or
  // from one of the two writes after it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(log_open(dir));
  logf("lost %d\n", 1);
  logf("lost %d\n", 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(log_enabled());
  // A count of one shows that the two lost lines do not each repeat the report.
  EXPECT_EQ(test::count_of(err, "savelog.ini is present"), 1u) << err;
  EXPECT_NE(err.find((dir / "save.log").string()), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

// An absent marker is the ordinary case: log_open fails quietly and standard error stays empty.
TEST(Log, NoMarkerSaysNothing) {
  const auto dir = make_temp_dir();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(log_open(dir));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::filesystem::remove_all(dir);
}

// A save.log left by an earlier run must be cut to nothing, not added to. Timestamps are off so
// the file can be compared byte for byte.
TEST(Log, MarkerCreatesTheFileAnew) {
  const auto dir = make_temp_dir();
  std::ofstream(dir / "savelog.ini") << "";
  std::ofstream(dir / "save.log") << "old content of an earlier run\n";
  log_set_timestamp(false);
  ASSERT_TRUE(log_open(dir));
  logf("first %s\n", "line");
  // Closing first puts any buffered line on disk. The timestamp switch outlives this test, so it
  // is set back to on.
  log_close();
  log_set_timestamp(true);
  EXPECT_EQ(read_file(dir / "save.log"), "first line\n");
  std::filesystem::remove_all(dir);
}

// The second argument to log_open is a 100-byte cap. Afterward the folder holds only the marker,
// save.log and save.log.1.
TEST(Log, AFullLogIsRotatedOnceAndTheNewestLinesStayInSaveLog) {
  const auto dir = make_temp_dir();
  std::ofstream(dir / "savelog.ini") << "";
  std::ofstream(dir / "save.log.1") << "from a session before\n";
  log_set_timestamp(false);
  // Standard error is captured and then dropped, so anything the log prints there during rotation
  // stays out of the test output.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(log_open(dir, 100));
  // Each line is 21 bytes, so 27 lines (567 bytes) fill the 100-byte cap several times over. Five
  // lines make 105 bytes, one line past the cap.
  for (int i = 0; i < 27; ++i) logf("line %02d of ten bytes\n", i);
  log_close();
  testing::internal::GetCapturedStderr();
  log_set_timestamp(true);
  const std::string current = read_file(dir / "save.log");
  const std::string previous = read_file(dir / "save.log.1");
  // Each file stays under the cap plus one line; the last line is in save.log, the one before the
  // last rotation in save.log.1, and the older session's file was replaced.
  EXPECT_LT(current.size(), 100u + 22u);
  EXPECT_GE(previous.size(), 100u);
  EXPECT_LT(previous.size(), 100u + 22u);
  EXPECT_NE(current.find("line 26"), std::string::npos) << current;
  EXPECT_EQ(previous.find("from a session before"), std::string::npos);
  // The three entries are savelog.ini, save.log and save.log.1, so no second rotated file was
  // kept.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 3);
  std::filesystem::remove_all(dir);
}

// One case: a single logging call and the exact UTF-8 bytes the file must hold after it.
struct TextCase {
  const char* name;
  std::function<void()> write;
  std::string expected;  // UTF-8 bytes in the file
};
// When a case fails, gtest prints only the case name, not the bytes of the std::function.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

std::vector<TextCase> text_cases() {
  return {
      {"narrow", [] { logf("volume %d dB, %s\n", -10, "CH1"); }, "volume -10 dB, CH1\n"},
      {"wide_ascii", [] { wlogf(L"EqualizerManager::%ls %d\n", L"SetOutputLink", 3); },
       "EqualizerManager::SetOutputLink 3\n"},
      {"wide_chinese", [] { wlogf(L"\u573a\u666f %ls\n", L"\u4e00"); }, "\xe5\x9c\xba\xe6\x99\xaf \xe4\xb8\x80\n"},
      {"wide_cyrillic_and_emoji", [] { wlogf(L"\u044f %ls\n", L"\U0001F50A"); }, "\xd1\x8f \xf0\x9f\x94\x8a\n"},
      {"narrow_utf8_passes_through", [] { logf("%s\n", "\xc3\xa9t\xc3\xa9"); }, "\xc3\xa9t\xc3\xa9\n"},
      // In the "C" locale a narrow non-ASCII argument cannot be widened: the line keeps its pattern.
      {"wide_with_unconvertible_narrow_argument", [] { wlogf(L"name %s\n", "\xc3\xa9"); }, "name %s\n"},
  };
}

class LogText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LogText, FileHoldsUtf8) {
  // The expected texts carry no time prefix, so these cases rely on a default LogCapture writing
  // none.
  LogCapture log;
  ASSERT_TRUE(log.opened());
  GetParam().write();
  EXPECT_EQ(log.text(), GetParam().expected);
}

// Each instance is named after its case, as in Kinds/LogText.FileHoldsUtf8/wide_chinese.
INSTANTIATE_TEST_SUITE_P(Kinds, LogText, ::testing::ValuesIn(text_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// True when text starts with a "[hh:mm:ss.mmm] " prefix.
bool starts_with_timestamp(const std::string& text) {
  // A '0' in the shape stands for any digit and every other character must match exactly.
  // "[12:34:56.789] " passes and "[12-34:56.789] " fails.
  const std::string shape = "[00:00:00.000] ";
  if (text.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    // isdigit is given an unsigned char because passing it a negative char, as a UTF-8 byte would
    // be, is undefined.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

TEST(Log, TimestampPrefixAndItsSwitch) {
  LogCapture log(/*timestamps=*/true);
  logf("begain to write data to devices:\n");
  log_set_timestamp(false);
  logf("%02x ", 0xAA);
  logf("%02x ", 0x55);
  logf("\n");
  log_set_timestamp(true);
  wlogf(L"done\n");
  const std::string text = log.text();
  const size_t prefix = std::string("[00:00:00.000] ").size();
  const std::string first = "begain to write data to devices:\naa 55 \n";
  // The length fixes the layout: 15 + 40 + 15 + 5 = 75 bytes. That is two prefixes only, one for
  // each call made while timestamps were on; the three calls made with them off added none.
  ASSERT_EQ(text.size(), prefix + first.size() + prefix + std::string("done\n").size()) << text;
  EXPECT_TRUE(starts_with_timestamp(text)) << text;
  EXPECT_EQ(text.substr(prefix, first.size()), first);
  EXPECT_TRUE(starts_with_timestamp(text.substr(prefix + first.size()))) << text;
  EXPECT_EQ(text.substr(text.size() - 5), "done\n");
}

TEST(Log, ConcurrentLinesAreNeverInterleaved) {
  LogCapture log;
  constexpr int kThreads = 4;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread switches between logf and wlogf, so narrow and wide lines compete in the same
    // run.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        if (i % 2) {
          logf("thread %d line %d end\n", t, i);
        } else {
          wlogf(L"thread %d line %d end\n", t, i);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream in(log.text());
  std::vector<int> next(kThreads, 0);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    int t = -1, i = -1, used = 0;
    // %n stores how many characters matched. Comparing it with the line length rejects a line that
    // has part of another line glued on after "end".
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d end%n", &t, &i, &used), 2) << line;
    ASSERT_EQ(static_cast<size_t>(used), line.size()) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    // next[t] is the index expected next from thread t, so each thread's lines must appear as 0,
    // 1, 2 and so on.
    EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order
  }
  // 4 × 500 = 2000 lines, none lost or split in two.
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST(Log, FlushedAfterMoreThanTenCalls) {
  LogCapture log;
  for (int i = 0; i < 11; ++i) logf("line %d\n", i);
  // Read while the log is still open: the eleventh call flushed the buffered lines.
  const std::string on_disk = read_file(log.dir() / "save.log");
  EXPECT_NE(on_disk.find("line 10\n"), std::string::npos) << on_disk;
  EXPECT_EQ(on_disk.find("line 0\n"), 0u);
}

// The test moves into the temporary folder because marker_file_exists takes a bare name. It
// expects true for the file made there and false for one that is absent.
TEST(Log, MarkerFileTest) {
  const auto old_dir = std::filesystem::current_path();
  const auto dir = make_temp_dir();
  std::filesystem::current_path(dir);
  std::ofstream("debug.ini") << "";
  EXPECT_TRUE(marker_file_exists("debug.ini"));
  EXPECT_FALSE(marker_file_exists("noForceUpdate.ini"));
  // The old working folder is restored before the temporary one is removed, so later tests do not
  // run inside a deleted folder.
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rm
