// Measurements as REW exports them and as plain CSV, with either decimal mark, and what is refused.
#include "rew/measurement_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace rm::rew {
namespace {

// n lines "f<sep>spl[<sep>phase]" from 100 Hz up in steps of 100 Hz, levels 80.5, 81.5, ...
std::string Rows(int n, const char* format) {
  std::string out;
  char line[80];
  for (int i = 0; i < n; ++i) {
    // Arguments beyond the format's specifiers are ignored, so two-column formats use only
    // frequency and level. For example, i = 0 with "%d.000 %d.500 -%d.25\n" gives "100.000 80.500
    // -0.25".
    std::snprintf(line, sizeof line, format, 100 * (i + 1), 80 + i, i);
    out += line;
  }
  return out;
}

TEST(MeasurementText, LayoutsAndDecimalMarksGiveTheSamePoints) {
  struct Case {
    const char* name;
    std::string text;
    bool phase;
  };
  // The same 12 points in four layouts: REW comment lines starting with '*', tabs and CRLF with a
  // decimal comma, a comma CSV with a header, and semicolons with a decimal comma.
  const Case cases[] = {
      {"REW export",
       "* Measurement data measured by REW V5.31\n* Source: Left\n* Format: 12 points\n"
       "* Freq(Hz) SPL(dB) Phase(degrees)\n" +
           Rows(12, "%d.000 %d.500 -%d.25\n"),
       true},
      {"REW export, decimal comma", "* Freq(Hz) SPL(dB) Phase(degrees)\r\n" + Rows(12, "%d,000\t%d,500\t-%d,25\r\n"),
       true},
      {"CSV with header", "Frequency,SPL\n" + Rows(12, "%d,%d.5\n"), false},
      {"CSV with semicolons", "Hz;dB;deg\n" + Rows(12, "%d;%d,5;-%d,25\n"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasurementRead r = ReadMeasurement(c.text);
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.measurement.freq.size(), 12u);
    EXPECT_DOUBLE_EQ(r.measurement.freq[11], 1200.0);
    EXPECT_DOUBLE_EQ(r.measurement.spl[3], 83.5);
    EXPECT_EQ(r.measurement.phase.size(), c.phase ? 12u : 0u);
    if (c.phase) { EXPECT_DOUBLE_EQ(r.measurement.phase[2], -2.25); }
    // Interpolation is linear in log frequency. 150 Hz lies log2(1.5) ≈ 0.585 octaves above 100
    // Hz, and the level rises 1 dB per octave from 80.5 to 81.5, which gives about 81.085.
    EXPECT_DOUBLE_EQ(LevelAt(r.measurement, 150.0), 80.5 + std::log(1.5) / std::log(2.0));
  }
}

TEST(MeasurementText, BadMeasurementsAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // One bad line among good ones rejects the whole text, with lines counted from 1. "too large" is
  // a single byte over kMaxMeasurementBytes.
  const Case cases[] = {
      {"empty", "", "no line holds a frequency"},
      {"nine points", Rows(9, "%d %d %d\n"), "at least 10"},
      {"frequency going down", Rows(10, "%d %d %d\n") + "50 80 0\n", "Line 11: frequencies must increase"},
      {"NaN", Rows(10, "%d %d %d\n") + "5000 nan 0\n", "Line 11: \"nan\" is not a number"},
      {"inf", Rows(10, "%d %d %d\n") + "5000 inf 0\n", "Line 11: \"inf\" is not a number"},
      {"columns change", Rows(10, "%d %d %d\n") + "5000 80\n", "different number of columns"},
      {"four columns", "1 2 3 4\n", "2 or 3"},
      {"zero frequency", "0 80\n" + Rows(10, "%d %d\n"), "above 0 Hz"},
      {"unit glued", Rows(10, "%d %ddB\n"), "is not a number"},
      {"too large", std::string(kMaxMeasurementBytes + 1, '1'), "larger than 4 MB"},
  };
  for (const Case& c : cases) {
    const MeasurementRead r = ReadMeasurement(c.text);
    ASSERT_TRUE(r.error) << c.name;
    EXPECT_NE(r.error->find(c.says), std::string::npos) << c.name << ": " << *r.error;
    EXPECT_NE(r.error->find("Nothing was changed"), std::string::npos) << c.name;
    // A refusal returns no points at all, not the ones read before the bad line.
    EXPECT_TRUE(r.measurement.freq.empty()) << c.name;
  }
}

}  // namespace
}  // namespace rm::rew
