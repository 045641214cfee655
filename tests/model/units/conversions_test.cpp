/*
 * Table tests for the model's unit conversions between slider positions, device values and shown
 * or typed text: main volume, output gain and trim, delay in milliseconds, centimetres and inches,
 * ACC, and the EQ band limits applied before sending. Each row traces one input through a format,
 * parse or convert call to its expected result. "${off}" is the text the format functions give at
 * a control's minimum, and each parse function takes the current language's word for it as an
 * argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <ostream>
#include <string>

#include "model/units/acc_value.h"
#include "model/units/delay_units.h"
#include "model/profile/eq_band.h"
#include "model/units/main_volume.h"
#include "model/units/off_text.h"
#include "model/units/output_gain.h"

namespace rm {
namespace {

struct VolumeCase {
  int position;
  double db, sent;
  const char* text;
};
// Names a failing case by its position in gtest output.
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << "position " << c.position; }

class MainVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(MainVolume, PositionGivesGainAttenuationAndText) {
  const VolumeCase& c = GetParam();
  EXPECT_NEAR(MainVolumeToDb(c.position), c.db, 1e-9);
  EXPECT_NEAR(MainVolumeSendValue(c.position), c.sent, 1e-9);
  EXPECT_EQ(FormatMainVolume(c.position), c.text);
}

INSTANTIATE_TEST_SUITE_P(Conversions, MainVolume,
                         ::testing::Values(VolumeCase{0, -60.0, 66.0, "${off}"}, VolumeCase{40, 6.0, 0.0, "40"},
                                           VolumeCase{-5, -60.0, 66.0, "${off}"}, VolumeCase{55, 6.0, 0.0, "40"},
                                           VolumeCase{1, -60.0, 66.0, "1"}, VolumeCase{10, -18.75, 24.75, "10"}));

TEST(MainVolume, ReportedGainGivesNearestPosition) {
  struct Row {
    double db;
    int position;
  };
  // The position of nearest gain, the lower of two: -60 dB is "off" (0 and 1 both give -60 dB), +6 dB
  // is 40 (a truncated 10^(66 / 41.25) = 39.8 gave 39).
  const Row rows[] = {{-60.0, 0},
                      {6.0, 40},
                      {-18.75, 10},
                      {-18.76, 10},
                      {-19.8, 9},
                      {-100.0, 0},
                      {200.0, 40},
                      {std::numeric_limits<double>::quiet_NaN(), 0},
                      {std::numeric_limits<double>::infinity(), 40},
                      {-std::numeric_limits<double>::infinity(), 0}};
  // -18.76 dB lies between position 10 (-18.75) and 9 and goes to the nearer, 10; NaN and -inf
  // give 0, +inf gives 40.
  for (const Row& r : rows) EXPECT_EQ(MainVolumePositionFromDb(r.db), r.position) << r.db;
}

// The device holds the main volume as a whole-dB attenuation: every position, snapped to what the
// device holds, is read back as itself, and snapped positions never share an attenuation.
TEST(MainVolume, EverySnappedPositionSurvivesTheWholeDbRoundTrip) {
  // Attenuations of positions that snap to themselves; a failed insert would mean two held
  // positions share one attenuation.
  std::set<int> attenuations;
  for (int p = kMainVolumeMin; p <= kMainVolumeMax; ++p) {
    const int held = SnapMainVolume(p);
    EXPECT_EQ(SnapMainVolume(held), held) << p;
    EXPECT_LE(std::abs(held - p), 1) << p;
    // The gain reported back is 6 dB minus the held attenuation, and it must map to the held
    // position again.
    EXPECT_EQ(MainVolumePositionFromDb(6.0 - MainVolumeAttenuationDb(held)), held) << p;
    if (held == p) { EXPECT_TRUE(attenuations.insert(MainVolumeAttenuationDb(p)).second) << p; }
  }
  // Neighbours the device cannot tell apart: the one a re-read shows.
  const std::pair<int, int> snapped[] = {{1, 0}, {29, 28}, {34, 34}, {39, 40}, {40, 40}, {30, 30}};
  for (auto [p, held] : snapped) EXPECT_EQ(SnapMainVolume(p), held) << p;
}

TEST(MainVolume, TypedTextIsReadAsAnIntegerPosition) {
  struct Row {
    const char* text;
    std::optional<int> position;
  };
  // Spaces around the off word are accepted, fractions are cut (25.9 gives 25), out-of-range
  // numbers clamp (99 to 40, -3 to 0), and trailing text is refused.
  const Row rows[] = {{"${off}", 0},      {" ${off} ", 0},      {"OFF", 0}, {"25", 25},
                      {"25.9", 25},       {"99", 40},           {"-3", 0},  {"abc", std::nullopt},
                      {"", std::nullopt}, {"12x", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(ParseMainVolume(r.text, "OFF"), r.position) << r.text;
}

// What an edit box shows at the minimum is read back as the minimum, in each language; another
// language's word, or any other word, is refused.
TEST(OffText, EachLanguageReadsBackWhatItShows) {
  struct Row {
    const char* shown;  // the translation of "${off}" in the current language
    const char* typed;
    bool off;
  };
  const Row rows[] = {
      {"OFF", "OFF", true},   {"OFF", "off", true},   {"OFF", " Off ", true}, {"OFF", "${off}", true},
      {"关", "关", true},     {"Выкл", "Выкл", true}, {"Выкл", "ВЫКЛ", true}, {"Выкл", "выкл", true},
      {"OFF", "关", false},   {"关", "OFF", false},   {"Выкл", "OFF", false}, {"OFF", "OF", false},
      {"OFF", "OFFF", false}, {"Выкл", "Вык", false}, {"", "", false},        {"", "OFF", false},
      {"OFF", "", false},
  };
  // Matching ignores surrounding spaces and letter case, Cyrillic included, and also accepts the
  // literal "${off}"; an empty shown word never matches, and prefixes or longer words are refused.
  for (const Row& r : rows) EXPECT_EQ(IsOffText(r.typed, r.shown), r.off) << r.shown << " / " << r.typed;
  // -60 dB, position 0 and the ACC minimum for the shown word, whatever the language.
  for (const char* shown : {"OFF", "关", "Выкл"}) {
    // Each parser turns the shown word into its minimum: -60 dB, position 0, and for ACC the
    // slider minimum passed in, here 3.
    EXPECT_EQ(ParseOutputGain(shown, shown), -60.0f) << shown;
    EXPECT_EQ(ParseMainVolume(shown, shown), 0) << shown;
    EXPECT_EQ(ParseAcc(shown, 3, 30, shown), 3) << shown;
  }
  EXPECT_EQ(ParseOutputGain("ВЫКЛ", "Выкл"), -60.0f);
  // Another language's word for off is not accepted.
  EXPECT_EQ(ParseOutputGain("OFF", "关"), std::nullopt);
}

TEST(OutputGain, SliderTenthsGainAndText) {
  struct Row {
    int slider;
    float gain;
    const char* text;
  };
  // The slider counts tenths of a dB: -123 is -12.3 dB, shown as "-12dB" because the text is cut
  // toward zero; -600 and below show off, and positive slider values clamp to 0 dB.
  const Row rows[] = {{-600, -60.0f, "${off}"}, {-700, -60.0f, "${off}"}, {-595, -59.5f, "-59dB"},
                      {-123, -12.3f, "-12dB"},  {-5, -0.5f, "0dB"},       {0, 0.0f, "0dB"},
                      {30, 0.0f, "0dB"}};
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(OutputGainFromSlider(r.slider), r.gain) << r.slider;
    EXPECT_EQ(FormatOutputGain(r.slider), r.text) << r.slider;
  }
  // The inverse clamps as well: -75 dB goes to -600, +3 dB to 0, and NaN to the minimum -600.
  EXPECT_EQ(OutputGainToSlider(-12.3f), -123);
  EXPECT_EQ(OutputGainToSlider(-75.0), -600);
  EXPECT_EQ(OutputGainToSlider(3.0), 0);
  EXPECT_EQ(OutputGainToSlider(std::nan("")), -600);
  // The trim is sent as the size of the gain: -12.5 dB sends 12.5.
  EXPECT_FLOAT_EQ(TrimSendValue(-12.5f), 12.5f);
}

TEST(OutputGain, TypedText) {
  struct Row {
    const char* text;
    std::optional<float> gain;
  };
  // "5" clamps to 0 and "-70" to -60; a dB unit in any case, with or without a space, is accepted,
  // while another unit is refused.
  const Row rows[] = {{"${off}", -60.0f}, {"-12", -12.0f}, {"-12dB", -12.0f},   {"-7.5 db", -7.5f},
                      {"5", 0.0f},        {"-70", -60.0f}, {"x", std::nullopt}, {"-3 ms", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(ParseOutputGain(r.text, "OFF"), r.gain) << r.text;
}

struct DelayShowCase {
  double ms;
  const char* msText;
  const char* cmText;
  const char* inText;
};
// Names a failing case by its delay in milliseconds.
void PrintTo(const DelayShowCase& c, std::ostream* os) { *os << c.ms << " ms"; }

class DelayShown : public ::testing::TestWithParam<DelayShowCase> {};

TEST_P(DelayShown, InEveryUnit) {
  const DelayShowCase& c = GetParam();
  EXPECT_EQ(FormatDelay(c.ms, DelayUnit::kMilliseconds), c.msText);
  EXPECT_EQ(FormatDelay(c.ms, DelayUnit::kCentimetres), c.cmText);
  EXPECT_EQ(FormatDelay(c.ms, DelayUnit::kInches), c.inText);
}

// Delays clamp to 0..15 ms, and 15 ms shows as 519 cm or 204 in; other values scale and round to
// the nearest whole unit, so 7.5 ms is 259.5 cm shown as 260, and 1.2344 ms is about 42.7 cm shown
// as 43, or 1.234 ms at three decimals.
INSTANTIATE_TEST_SUITE_P(Conversions, DelayShown,
                         ::testing::Values(DelayShowCase{20.0, "15.000 ms", "519 cm", "204 in"},
                                           DelayShowCase{15.0, "15.000 ms", "519 cm", "204 in"},
                                           DelayShowCase{0.0, "0.000 ms", "0 cm", "0 in"},
                                           DelayShowCase{-2.0, "0.000 ms", "0 cm", "0 in"},
                                           DelayShowCase{7.5, "7.500 ms", "260 cm", "102 in"},
                                           DelayShowCase{1.2344, "1.234 ms", "43 cm", "17 in"}));

TEST(Delay, TypedValuesBecomeMilliseconds) {
  struct Row {
    double value;
    DelayUnit unit;
    double ms;
  };
  // Typed centimetres and inches are cut to whole units before scaling (100.7 cm counts as 100,
  // giving 100 * 15 / 519 ms) and clamp to 15 ms; typed milliseconds keep their fraction.
  const Row rows[] = {{600.0, DelayUnit::kCentimetres, 15.0},
                      {519.0, DelayUnit::kCentimetres, 15.0},
                      {100.7, DelayUnit::kCentimetres, 100 * 15.0 / 519},
                      {-5.0, DelayUnit::kCentimetres, 0.0},
                      {300.0, DelayUnit::kInches, 15.0},
                      {10.9, DelayUnit::kInches, 10 * 15.0 / 204},
                      {20.0, DelayUnit::kMilliseconds, 15.0},
                      {3.21, DelayUnit::kMilliseconds, 3.21},
                      {-1.0, DelayUnit::kMilliseconds, 0.0}};
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(DelayFromTyped(r.value, r.unit), r.ms) << r.value;
  EXPECT_EQ(ParseDelay("519 cm", DelayUnit::kCentimetres), 15.0);
  EXPECT_EQ(ParseDelay("abc", DelayUnit::kInches), std::nullopt);
}

TEST(Delay, StoredDelaysLieOnTheUnitGrid) {
  // Milliseconds are stored as typed; centimetre and inch delays land on the nearest multiple of
  // 15/519 or 15/204 ms, at most half a step away, and 15 ms is itself on both grids.
  for (double ms : {0.0, 0.01, 1.0, 7.3, 14.99, 15.0}) {
    EXPECT_EQ(SnapDelayToUnit(ms, DelayUnit::kMilliseconds), ms);
    const double cm = SnapDelayToUnit(ms, DelayUnit::kCentimetres);
    EXPECT_NEAR(cm * 519 / 15, std::round(cm * 519 / 15), 1e-9) << ms;
    EXPECT_LE(std::abs(cm - ms), 15.0 / 519 / 2 + 1e-12) << ms;
    const double in = SnapDelayToUnit(ms, DelayUnit::kInches);
    EXPECT_NEAR(in * 204 / 15, std::round(in * 204 / 15), 1e-9) << ms;
    EXPECT_LE(std::abs(in - ms), 15.0 / 204 / 2 + 1e-12) << ms;
  }
  EXPECT_DOUBLE_EQ(SnapDelayToUnit(15.0, DelayUnit::kCentimetres), 15.0);
  EXPECT_DOUBLE_EQ(SnapDelayToUnit(15.0, DelayUnit::kInches), 15.0);
}

TEST(Delay, SliderUnitsAndUnitIndex) {
  // The slider counts microseconds, cut rather than rounded (1.2344 ms gives 1234) and clamped at
  // 15000.
  EXPECT_EQ(DelayToSliderMicroseconds(15.0), 15000);
  EXPECT_EQ(DelayToSliderMicroseconds(20.0), 15000);
  EXPECT_EQ(DelayToSliderMicroseconds(1.2344), 1234);
  EXPECT_EQ(kDelayStepMicroseconds, 21);
  EXPECT_EQ(DelayUnitFromIndex(0), DelayUnit::kMilliseconds);
  EXPECT_EQ(DelayUnitFromIndex(1), DelayUnit::kCentimetres);
  EXPECT_EQ(DelayUnitFromIndex(2), DelayUnit::kInches);
  EXPECT_EQ(DelayUnitFromIndex(3), std::nullopt);
  EXPECT_EQ(DelayUnitFromIndex(-1), std::nullopt);
}

TEST(Acc, OffAtTheSliderMinimum) {
  // Off is shown when the value equals the minimum passed as the second argument, so 3 is off when
  // the minimum is 3.
  EXPECT_EQ(FormatAcc(0, 0), "${off}");
  EXPECT_EQ(FormatAcc(5, 0), "5");
  EXPECT_EQ(FormatAcc(3, 3), "${off}");
}

TEST(Acc, TypedTextIsKeptWithinTheSlider) {
  struct Row {
    const char* text;
    std::optional<int> value;
  };
  // With a slider of 2..20: the off word gives 2, 0 clamps up to 2, 99 down to 20, 7.8 is cut to
  // 7, and a trailing unit is refused.
  const Row rows[] = {{"${off}", 2}, {"OFF", 2},          {"7", 7},           {"7.8", 7},           {"0", 2},
                      {"99", 20},    {"x", std::nullopt}, {"", std::nullopt}, {"5 s", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(ParseAcc(r.text, 2, 20, "OFF"), r.value) << r.text;
}

TEST(Delay, SpeakerLabelsAreBareNumbersInTheUnit) {
  // Labels carry the same numbers as FormatDelay without a unit, so 20 ms clamps to "15.000".
  EXPECT_EQ(FormatSpeakerDelay(15.0, DelayUnit::kCentimetres), "519");
  EXPECT_EQ(FormatSpeakerDelay(7.5, DelayUnit::kInches), "102");
  EXPECT_EQ(FormatSpeakerDelay(1.2344, DelayUnit::kMilliseconds), "1.234");
  EXPECT_EQ(FormatSpeakerDelay(20.0, DelayUnit::kMilliseconds), "15.000");
}

TEST(EqBandLimits, AppliedBeforeSending) {
  struct Row {
    EqBand in, out;
  };
  // The first field clamps to -18..12, the second to 0.5..9 and the frequency to 20..20000; NaN in
  // the first two fields gives their minimums, and the last two fields pass through unchanged.
  const Row rows[] = {
      {{3.0f, 1.0f, 1000, 1, 0}, {3.0f, 1.0f, 1000, 1, 0}},
      {{20.0f, 0.1f, 5, 1, 1}, {12.0f, 0.5f, 20, 1, 1}},
      {{-30.0f, 12.0f, 30000, 0, 0}, {-18.0f, 9.0f, 20000, 0, 0}},
      {{std::nanf(""), std::nanf(""), 20, 1, 0}, {-18.0f, 0.5f, 20, 1, 0}},
  };
  for (const Row& r : rows) EXPECT_EQ(LimitedForSend(r.in), r.out);
}

}  // namespace
}  // namespace rm
