// REW filter-settings text: what is written for an output's bands, what is read back into them,
// and what a user is told about filters that could not be taken as they were.
#include "rew/rew_filters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rm::rew {
namespace {

std::string ReadData(const char* name) {
  std::ifstream f(std::string(RM_REW_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<EqBand> GoldenBands() {
  return {
      {0.0f, 5.8f, 20, 1, 0},     {-3.0f, 1.41f, 1000, 1, 0}, {4.5f, 0.5f, 250, 0, 0},
      {0.0f, 0.71f, 2500, 1, 1},  {2.0f, 1.0f, 500, 1, 4},    {12.0f, 9.0f, 20000, 1, 0},
  };
}

TEST(RewText, ExportWritesOneLinePerBandAndNamesTheTypesREWLacks) {
  const RewExport out = WriteRewFilters(GoldenBands(), "CH2");
  EXPECT_EQ(out.text, ReadData("export_golden.txt"));
  EXPECT_EQ(out.skipped, (std::vector<std::string>{"Band 5: type 4 has no REW filter type"}));
}

TEST(RewText, AFileWrittenByHandImportsWithEverySkipAndLimitNamed) {
  const RewImport in = ReadRewFilters(ReadData("room_eq_by_hand.txt"), 11);
  ASSERT_FALSE(in.error) << *in.error;
  EXPECT_EQ(in.filterLines, 14);
  ASSERT_EQ(in.bands.size(), 11u);
  const std::optional<EqBand> want[11] = {
      EqBand{-5.5f, 4.0f, 63, 1, 0},  EqBand{-3.0f, 2.5f, 125, 1, 0}, EqBand{1.5f, 1.41f, 250, 0, 0},
      std::nullopt,                   EqBand{-18.0f, 9.0f, 1200, 1, 0}, std::nullopt,
      EqBand{0.0f, 0.71f, 2500, 1, 1}, std::nullopt,                   std::nullopt,
      EqBand{0.0f, 0.5f, 20000, 1, 0}, std::nullopt,
  };
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(in.bands[i], want[i]) << "band " << i + 1;
  EXPECT_EQ(in.skipped, (std::vector<std::string>{
                            "Filter 4 (LS 6dB): no matching band type",
                            "Filter 8 (HS): no matching band type",
                            "Filter 9 (Modal): no matching band type",
                            "Filter 12 (PK): beyond the output's 11 bands",
                            "Filter 13 (NO): no matching band type",
                            "Filter 20 (PK): beyond the output's 11 bands",
                        }));
  EXPECT_EQ(in.limited, (std::vector<std::string>{
                            "Filter 5: Q 12.00 limited to 9.00",
                            "Filter 5: gain -20.0 dB limited to -18.0 dB",
                            "Filter 10: Fc 25000 Hz limited to 20000 Hz",
                            "Filter 10: Q 0.30 limited to 0.50",
                        }));
  const std::string told = DescribeImport(in);
  EXPECT_NE(told.find("6 filters imported."), std::string::npos) << told;
  EXPECT_NE(told.find("Filter 8 (HS): no matching band type"), std::string::npos);
  EXPECT_NE(told.find("Filter 10: Q 0.30 limited to 0.50"), std::string::npos);
}

TEST(RewText, RoundTripGivesTheSameBands) {
  std::vector<EqBand> bands = GoldenBands();
  bands[4].type = 0;  // every band with a REW equivalent
  for (int count : {6, 21}) {
    const RewImport in = ReadRewFilters(WriteRewFilters(bands, "CH1").text, count);
    ASSERT_FALSE(in.error);
    EXPECT_TRUE(in.skipped.empty());
    EXPECT_TRUE(in.limited.empty());
    for (size_t i = 0; i < bands.size(); ++i) EXPECT_EQ(in.bands[i], bands[i]) << i;
  }
}

TEST(RewText, TextThatIsNotREWIsRefusedAndSaysWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"empty", "", "not REW filter text"},
      {"a preset", "{\"eqSize\": 21, \"freq\": 1000}", "not REW filter text"},
      {"binary", std::string("\x00\x01\xff Filter", 10), "not REW filter text"},
      {"no number", "Filter x: ON PK Fc 100 Hz Gain 1 dB Q 1", "not REW filter text"},
      {"only unusable filters", "Filter 1: ON HS Fc 100 Hz Gain 1 dB\nFilter 2: OFF None\n",
       "None of the 2 REW filters can be used"},
  };
  for (const Case& c : cases) {
    const RewImport in = ReadRewFilters(c.text, 21);
    ASSERT_TRUE(in.error) << c.name;
    EXPECT_NE(in.error->find(c.says), std::string::npos) << c.name << ": " << *in.error;
    EXPECT_NE(in.error->find("Nothing was changed"), std::string::npos) << c.name;
    EXPECT_TRUE(in.bands.empty()) << c.name;
  }
}

TEST(RewText, IncompleteAndRepeatedFiltersAreSkipped) {
  const RewImport in = ReadRewFilters(
      "Filter 1: ON PK Fc 100 Hz Q 2\nFilter 2 : ON PK Fc 200Hz Gain 1dB Q 2\nFilter 2: ON PK Fc 300 Hz Gain 1 dB Q 2\n"
      "Filter 3: ON AP Fc 400 Hz\n",
      21);
  ASSERT_FALSE(in.error);
  EXPECT_EQ(in.bands[1], (EqBand{1.0f, 2.0f, 200, 1, 0}));
  EXPECT_EQ(in.skipped, (std::vector<std::string>{"Filter 1 (PK): needs Fc, Gain and Q",
                                                  "Filter 2 (PK): repeats an earlier filter of that number",
                                                  "Filter 3 (AP): needs Fc and Q"}));
}

}  // namespace
}  // namespace rm::rew
