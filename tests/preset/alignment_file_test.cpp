/*
 * Tests the alignment settings text, a temperature and per-output distances written as "key =
 * value" lines, from writing and parsing through range checks to saving and loading alignment.txt
 * in a data folder.
 */
#include "preset/alignment_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace rm {
namespace {

namespace fs = std::filesystem;

// Only outputs 1, 2 and 5 are set, so only they appear in the text.
AlignmentSettings ThreeSpeakers() {
  AlignmentSettings s;
  s.celsius = 27.5;
  s.distanceM[0] = 1.2;
  s.distanceM[1] = 1.35;
  s.distanceM[4] = 0.95;
  return s;
}

TEST(AlignmentFile, TextRoundTripsAndReadsAsWritten) {
  const std::string text = AlignmentText(ThreeSpeakers());
  // Outputs are numbered from 1 in the text while distanceM counts from 0; distances take four
  // decimals and unset outputs are left out.
  EXPECT_EQ(text, "temperature_c = 27.5\noutput.1 = 1.2000\noutput.2 = 1.3500\noutput.5 = 0.9500\n");
  EXPECT_EQ(ParseAlignmentText(text), ThreeSpeakers());
  // Comment lines, CRLF endings, blank lines and missing spaces around "=" are all accepted, and a
  // distance of 10 is in range.
  EXPECT_EQ(ParseAlignmentText("# comment\r\n\n  output.10=10\n"), [] {
    AlignmentSettings s;
    s.distanceM[9] = 10.0;
    return s;
  }());
}

TEST(AlignmentFile, RefusesTextThatIsNotOursOrOutOfRange) {
  const char* bad[] = {
      "output.1 = 10.5\n",    "output.0 = 1\n",        "output.11 = 1\n",  "output.1 = -0.1\n",
      "temperature_c = 61\n", "temperature_c = -31\n", "output.1 = nan\n", "output.1 1.0\n",
      "speaker.1 = 1.0\n",    "output.1 = 1.0 m\n",    "output.x = 1\n",
  };
  // Refused: 10.5 or negative distances, outputs 0 and 11, temperatures 61 and -31, NaN, extra
  // text, unknown keys and text longer than kMaxAlignmentFileBytes.
  for (const char* text : bad) EXPECT_FALSE(ParseAlignmentText(text)) << text;
  EXPECT_FALSE(ParseAlignmentText(std::string(kMaxAlignmentFileBytes + 1, '#')));
}

TEST(AlignmentFile, SavedInTheDataFolderAndLoadedBack) {
  const fs::path folder = fs::path(testing::TempDir()) / "alignment_file_test" / "data";
  fs::remove_all(folder.parent_path());
  EXPECT_FALSE(LoadAlignmentSettings(folder));
  ASSERT_TRUE(SaveAlignmentSettings(folder, ThreeSpeakers()).ok);
  EXPECT_EQ(LoadAlignmentSettings(folder), ThreeSpeakers());
  std::ofstream(folder / "alignment.txt") << "output.1 = 99\n";
  // An out-of-range file loads nothing at all, not a partial result.
  EXPECT_FALSE(LoadAlignmentSettings(folder));
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace rm
