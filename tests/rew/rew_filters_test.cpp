// REW filter-settings text: what is written for an output's bands, what is read back into them,
// and what a user is told about filters that could not be taken as they were.
#include "rew/rew_filters.h"
#include "rew/rew_number.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rm::rew {
namespace {

std::string ReadData(const char* name) {
  // Binary mode keeps line endings as stored, so the golden text compares byte for byte.
  std::ifstream f(std::string(RM_REW_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<EqBand> GoldenBands() {
  // The import messages show the field order: gain in dB, Q, and frequency in Hz, then two
  // integers. The fifth band has type 4, for which REW has no filter type.
  return {
      {0.0f, 5.8f, 20, 1, 0},    {-3.0f, 1.41f, 1000, 1, 0}, {4.5f, 0.5f, 250, 0, 0},
      {0.0f, 0.71f, 2500, 1, 1}, {2.0f, 1.0f, 500, 1, 4},    {12.0f, 9.0f, 20000, 1, 0},
  };
}

TEST(RewText, ExportWritesOneLinePerBandAndNamesTheTypesREWLacks) {
  const RewExport out = WriteRewFilters(GoldenBands(), "CH2");
  EXPECT_EQ(out.text, ReadData("export_golden.txt"));
  // The skipped band is named with numbering from 1.
  EXPECT_EQ(out.skipped, (std::vector<std::string>{"Band 5: type 4 has no REW filter type"}));
}

TEST(RewText, AFileWrittenByHandImportsWithEverySkipLimitAndRoundingNamed) {
  // Reads into 11 bands; filters numbered past 11 are skipped, not wrapped.
  const RewImport in = ReadRewFilters(ReadData("room_eq_by_hand.txt"), 11);
  ASSERT_FALSE(in.error) << *in.error;
  // Fourteen lines read as filters, and seven of them are taken into bands.
  EXPECT_EQ(in.filterLines, 14);
  EXPECT_EQ(in.taken, 7);
  ASSERT_EQ(in.bands.size(), 11u);
  // Bands without a usable filter stay nullopt. Limited values appear in their final form; for
  // example, filter 5's Q 12 and gain -20 dB become 9.0 and -18.0.
  const std::optional<EqBand> want[11] = {
      EqBand{-5.5f, 4.0f, 63, 1, 0},
      EqBand{-3.0f, 2.5f, 125, 1, 0},
      EqBand{1.5f, 1.4f, 250, 0, 0},
      std::nullopt,
      EqBand{-18.0f, 9.0f, 1200, 1, 0},
      std::nullopt,
      EqBand{0.0f, 0.7f, 2500, 1, 1},
      std::nullopt,
      EqBand{-6.0f, 8.0f, 45, 1, 0},
      EqBand{0.0f, 0.5f, 20000, 1, 0},
      std::nullopt,
  };
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(in.bands[i], want[i]) << "band " << i + 1;
  EXPECT_EQ(in.skipped, (std::vector<std::string>{
                            "Line 13, filter 4 (LS 6dB): no matching band type",
                            "Line 17, filter 8 (HS): no matching band type",
                            "Line 20, filter 12 (PK): beyond the output's 11 bands",
                            "Line 21, filter 13 (NO): no matching band type",
                            "Line 23, filter 20 (PK): beyond the output's 11 bands",
                        }));
  // Each clamped value gives its own message, so filters 5 and 10 yield two each.
  EXPECT_EQ(in.limited, (std::vector<std::string>{
                            "Line 14, filter 5: Q 12 limited to 9.0",
                            "Line 14, filter 5: gain -20 dB limited to -18.0 dB",
                            "Line 19, filter 10: Fc 25000 Hz limited to 20000 Hz",
                            "Line 19, filter 10: Q 0.3 limited to 0.5",
                        }));
  // Q is kept in tenths: 1.41 becomes 1.4, and 0.71 becomes 0.7.
  EXPECT_EQ(in.rounded, (std::vector<std::string>{"Line 12, filter 3: Q 1.41 rounded to 1.4",
                                                  "Line 16, filter 7: Q 0.71 rounded to 0.7"}));
  EXPECT_EQ(in.notes, (std::vector<std::string>{"Line 18, filter 9 (Modal): Modal filter taken as peaking"}));
  const std::string asked = ImportQuestion(in);
  // The summary counts messages, not filters: the four limited messages come from two filters.
  EXPECT_EQ(asked.substr(0, asked.find('\n')), "Import 7 filters? 2 rounded, 4 limited, 5 skipped:");
  EXPECT_NE(asked.find("Line 17, filter 8 (HS): no matching band type"), std::string::npos) << asked;
  const std::string told = DescribeImport(in);
  EXPECT_NE(told.find("7 filters imported."), std::string::npos) << told;
  EXPECT_NE(told.find("Line 19, filter 10: Q 0.3 limited to 0.5"), std::string::npos);
}

// Files as REW writes them on other systems and in other versions.
TEST(RewText, LocaleTrailerAndTableLayoutsLandOnTheirBands) {
  // A band index and the values expected there.
  struct Want {
    size_t band;
    EqBand values;
  };
  struct Case {
    const char* file;
    int bandCount;
    std::vector<Want> bands;
    std::vector<std::string> rounded, skipped;
    std::vector<std::string> notes;
  };
  // One file is read at two band counts. With 22 bands the repeated filter 2 lands on band 22.
  // With 21 bands it is skipped, so it is neither rounded nor noted as Modal.
  const Case cases[] = {
      // Decimal comma with dot (and no-break space) thousands: 1.250 is 1250 Hz, not 1 Hz.
      {"decimal_comma.txt",
       21,
       {{0, {-4.5f, 5.7f, 1250, 1, 0}},
        {1, {2.0f, 1.0f, 2480, 1, 0}},
        {2, {-1.5f, 2.5f, 10000, 1, 0}},
        {3, {-6.0f, 8.0f, 46, 1, 0}},
        {4, {-1.0f, 0.7f, 12500, 1, 0}}},
       {"Line 10, filter 1: Q 5.657 rounded to 5.7", "Line 13, filter 4: Fc 45.5 Hz rounded to 46 Hz",
        "Line 13, filter 4: gain -6.04 dB rounded to -6.0 dB", "Line 14, filter 5: Q 0.71 rounded to 0.7"},
       {},
       {"Numbers read with a decimal comma; dots and spaces inside them group thousands."}},
      // REW 5.31: 20 lines, then filters 1 and 2 again for the generic equaliser's slots 21 and 22.
      {"rew531_trailer.txt",
       22,
       {{0, {-6.0f, 4.0f, 50, 1, 0}},
        {1, {-3.0f, 5.7f, 100, 1, 0}},
        {2, {2.0f, 1.4f, 200, 1, 0}},
        {20, {-2.0f, 2.0f, 3150, 1, 0}},
        {21, {-8.0f, 8.0f, 42, 1, 0}}},
       {"Line 11, filter 2: Q 5.657 rounded to 5.7", "Line 12, filter 3: Q 1.41 rounded to 1.4",
        "Line 31, filter 22: Q 7.96 rounded to 8.0"},
       {},
       {"Line 30: filter 1 follows filter slot 20, taken as filter 21",
        "Line 31: filter 2 follows filter slot 21, taken as filter 22",
        "Line 31, filter 22 (Modal): Modal filter taken as peaking"}},
      {"rew531_trailer.txt",
       21,
       {{0, {-6.0f, 4.0f, 50, 1, 0}},
        {1, {-3.0f, 5.7f, 100, 1, 0}},
        {2, {2.0f, 1.4f, 200, 1, 0}},
        {20, {-2.0f, 2.0f, 3150, 1, 0}}},
       {"Line 11, filter 2: Q 5.657 rounded to 5.7", "Line 12, filter 3: Q 1.41 rounded to 1.4"},
       {"Line 31, filter 22 (Modal): beyond the output's 21 bands"},
       {"Line 30: filter 1 follows filter slot 20, taken as filter 21",
        "Line 31: filter 2 follows filter slot 21, taken as filter 22"}},
      // The newer table export; a comma in a file with decimal points is malformed, not guessed.
      {"table_export.txt",
       21,
       {{0, {-7.3f, 6.1f, 36, 1, 0}}, {1, {3.0f, 2.0f, 71, 0, 0}}},
       {"Line 10, filter 1: Fc 35.5 Hz rounded to 36 Hz", "Line 10, filter 1: Q 6.13 rounded to 6.1",
        "Line 10, filter 1: gain -7.25 dB rounded to -7.3 dB"},
       {"Line 13, filter 4 (LS): no matching band type",
        "Line 14, filter 5 (PK): malformed number \"1,000.0\" (the gains use a decimal point)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RewImport in = ReadRewFilters(ReadData(c.file), c.bandCount);
    ASSERT_FALSE(in.error) << *in.error;
    EXPECT_EQ(in.taken, static_cast<int>(c.bands.size()));
    // Only the listed bands are checked, and taken must equal their count.
    for (const Want& w : c.bands) EXPECT_EQ(in.bands[w.band], w.values) << "band " << w.band + 1;
    EXPECT_EQ(in.rounded, c.rounded);
    EXPECT_EQ(in.skipped, c.skipped);
    EXPECT_EQ(in.notes, c.notes);
    // None of these files needs any clamping.
    EXPECT_TRUE(in.limited.empty());
  }
}

TEST(RewText, NumbersFollowTheFilesDecimalMark) {
  struct Case {
    const char* token;
    DecimalMark mark;
    std::optional<double> value;
    const char* unit;
    bool malformed;
  };
  // Under a comma mark, a dot or a space between digits groups thousands; under a point mark, a
  // comma is malformed. A trailing unit is split off. "1e999" reads as 1 with the unit "e999",
  // since exponents are not read. A token without digits has no value but is not malformed.
  const Case cases[] = {
      {"1.250", DecimalMark::kComma, 1250.0, "", false},
      {"-4,5", DecimalMark::kComma, -4.5, "", false},
      {"10\xC2\xA0"
       "000Hz",
       DecimalMark::kComma, 10000.0, "Hz", false},
      {"10\xE2\x80\xAF"
       "000,5",
       DecimalMark::kComma, 10000.5, "", false},
      {"1.250", DecimalMark::kPoint, 1.25, "", false},
      {"2.5kHz", DecimalMark::kPoint, 2.5, "kHz", false},
      {"63.", DecimalMark::kPoint, 63.0, "", false},
      {"1,250", DecimalMark::kPoint, std::nullopt, "", true},
      {"1.2.3", DecimalMark::kPoint, std::nullopt, "", true},
      {"1,2,3", DecimalMark::kComma, std::nullopt, "", true},
      {"dB", DecimalMark::kPoint, std::nullopt, "", false},
      {"1e999", DecimalMark::kPoint, 1.0, "e999", false},
  };
  for (const Case& c : cases) {
    const RewNumber n = ReadRewNumber(c.token, c.mark);
    EXPECT_EQ(n.value, c.value) << c.token;
    EXPECT_EQ(n.malformed, c.malformed) << c.token;
    if (n.value) { EXPECT_EQ(n.unit, c.unit) << c.token; }
  }
  // The mark is decided from the tokens: "-3.0" with "2" gives a point, and "-3" with "2,0" gives
  // a comma.
  EXPECT_EQ(DecimalMarkOf(std::vector<std::string_view>{"-3.0", "2"}), DecimalMark::kPoint);
  EXPECT_EQ(DecimalMarkOf(std::vector<std::string_view>{"-3", "2,0"}), DecimalMark::kComma);
}

TEST(RewText, RoundTripGivesTheSameBandsOnTheAmplifiersGrid) {
  std::vector<EqBand> bands = GoldenBands();
  // Type 4 has no REW equivalent and would be skipped, so band 5 is set to type 0.
  bands[4].type = 0;         // every band with a REW equivalent
  // Q values are set to tenths, so the text round trip gives them back exactly with nothing
  // rounded.
  bands[1].eqFactor = 1.4f;  // the amplifier holds Q in tenths
  bands[3].eqFactor = 0.7f;
  // Six bands fit both an output of 6 and an output of 21.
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
  // The binary case builds its string with an explicit length of 10, so the embedded NUL bytes are
  // kept.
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

TEST(RewText, IncompleteFiltersAreSkippedAndARepeatedNumberTakesTheNextBand) {
  // Filter 1 has no Gain and is skipped. "Filter 2 :" with a space, and units glued to numbers,
  // still read. The repeated number 2 moves on to band 3, which pushes the next filter 3 to slot
  // 4, where AP without Q is skipped.
  const RewImport in = ReadRewFilters(
      "Filter 1: ON PK Fc 100 Hz Q 2\nFilter 2 : ON PK Fc 200Hz Gain 1dB Q 2\nFilter 2: ON PK Fc 300 Hz Gain 1 dB Q 2\n"
      "Filter 3: ON AP Fc 400 Hz\n",
      21);
  ASSERT_FALSE(in.error);
  // Indexes 1 and 2 are bands 2 and 3.
  EXPECT_EQ(in.bands[1], (EqBand{1.0f, 2.0f, 200, 1, 0}));
  EXPECT_EQ(in.bands[2], (EqBand{1.0f, 2.0f, 300, 1, 0}));
  EXPECT_EQ(in.skipped, (std::vector<std::string>{"Line 1, filter 1 (PK): needs Fc, Gain and Q",
                                                  "Line 4, filter 4 (AP): needs Fc and Q"}));
  EXPECT_EQ(in.notes, (std::vector<std::string>{"Line 3: filter 2 follows filter slot 2, taken as filter 3",
                                                "Line 4: filter 3 follows filter slot 3, taken as filter 4"}));
}

}  // namespace
}  // namespace rm::rew
