// The Qt-free rules behind the dialogs' edits: stepping and limiting, focus walking, the threshold,
// the debug window's numbers, the mixer's rows and cross-source choices, remembered preferences.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "base/config_store.h"
#include "model/profile/device_state.h"
#include "model/edit/compressor_edit.h"
#include "model/edit/grid_focus.h"
#include "model/edit/input_mixer.h"
#include "model/edit/memory_word.h"
#include "model/edit/noise_threshold.h"
#include "model/edit/preferences.h"

namespace rm {
namespace {

// One slider step: the position in units, the step size, the direction and the limits; expected is
// empty when no step can be taken.
struct StepCase {
  int units, step;
  bool up;
  int minimum, maximum;
  std::optional<int> expected;
};

// Worked from the cases: 1234 up 100 gives 1334, rounded down to 1300; 15 down 10 gives 5, rounded
// down to 0 and then raised to the minimum 10; -15 down 10 gives -25, which rounds toward minus
// infinity to -30; a step from 5000 up or from 0 down is already at its limit and returns nothing.
TEST(EditRules, SliderStepsRoundDownToTheStepAndStopAtTheLimits) {
  const StepCase cases[] = {
      {1234, 100, true, 0, 5000, 1300},   // 1334 rounded down
      {1234, 100, false, 0, 5000, 1100},  // 1134 rounded down
      {5000, 100, true, 0, 5000, std::nullopt},
      {4990, 100, true, 0, 5000, 5000},
      {15, 10, false, 0, 500, 0},
      {15, 10, false, 10, 500, 10},  // 5 rounded down to 0, then limited
      {0, 10, false, 0, 500, std::nullopt},
      {-205, 1, true, -600, 0, -204},
      {-205, 1, false, -600, 0, -206},
      {-15, 10, false, -600, 0, -30},  // -25 rounded down toward minus infinity
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(StepSlider(c.units, c.step, c.up, {c.minimum, c.maximum}), c.expected)
        << c.units << (c.up ? " up " : " down ") << c.step;
  }
}

// Threshold slider units are tenths of a dB, so -20.5 dB is -205 and the slider minimum -600
// limits -80 dB to -60 dB; release units are milliseconds, so 9999 is held at 5000; row 3 maps to
// no parameter.
TEST(EditRules, CompressorValuesAreFormattedAndLimitedInTheirUnits) {
  EXPECT_EQ(FormatCompressorValue(-20.5, CompressorParam::kThreshold), "-20.5dB");
  EXPECT_EQ(FormatCompressorValue(1300, CompressorParam::kRelease), "1300ms");
  EXPECT_EQ(ToSliderUnits(-20.5, CompressorParam::kThreshold), -205);
  EXPECT_DOUBLE_EQ(FromSliderUnits(-205, CompressorParam::kThreshold), -20.5);
  EXPECT_DOUBLE_EQ(LimitToSlider(-80, CompressorParam::kThreshold, {-600, 0}), -60.0);
  EXPECT_DOUBLE_EQ(LimitToSlider(9999, CompressorParam::kRelease, {0, 5000}), 5000.0);
  EXPECT_EQ(ParamOfRow(3), std::nullopt);
}

// Reading order on a 10 by 3 grid: forward from the row's last column goes to column 0 of the next
// row, forward from the last cell wraps to the first, and backward from the first wraps to the
// last.
TEST(EditRules, FocusWalksRowsInReadingOrderAndWraps) {
  struct Case {
    GridCell at;
    int columns, rows;
    bool forward;
    GridCell to;
  };
  const Case cases[] = {
      {{0, 0}, 10, 3, false, {9, 2}}, {{9, 2}, 10, 3, true, {0, 0}}, {{9, 0}, 10, 3, true, {0, 1}},
      {{0, 1}, 10, 3, false, {9, 0}}, {{4, 1}, 10, 3, true, {5, 1}}, {{9, 1}, 10, 2, true, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridFocusStep(c.at, c.columns, c.rows, c.forward), c.to) << c.at.column << "," << c.at.row;
  }
}

// Worked from the cases: -61 is the bottom position, which has no text and which a step down
// keeps; -40 is the top; values outside are held to these ends, and -47.8 becomes -47.
TEST(EditRules, ThresholdStaysBetweenOffAndMinusForty) {
  EXPECT_EQ(StepThreshold(-61, -1), -61);
  EXPECT_EQ(StepThreshold(-61, +1), -60);
  EXPECT_EQ(StepThreshold(-40, +1), -40);
  EXPECT_EQ(LimitThreshold(-30), -40);
  EXPECT_EQ(LimitThreshold(-80), -61);
  EXPECT_EQ(LimitThreshold(-47.8), -47);
  EXPECT_EQ(ThresholdText(-61), std::nullopt);
  EXPECT_EQ(ThresholdText(-45), "-45dBu");
  // The width is 340 for 2 and 4, the 440 given for 8, and 640 for 12.
  EXPECT_EQ(NoiseWindowWidth(440, 4), 340);
  EXPECT_EQ(NoiseWindowWidth(440, 2), 340);
  EXPECT_EQ(NoiseWindowWidth(440, 8), 440);
  EXPECT_EQ(NoiseWindowWidth(440, 12), 640);
}

// Base prefixes: a leading 0 means octal ("010" is 8, "089" is refused), 0x or 0X means hex,
// otherwise decimal; surrounding spaces are allowed, while signs, trailing text, an empty string
// and anything above 32 bits are refused.
TEST(EditRules, MemoryWordsFollowThePrefixRulesAndRefuseTheRest) {
  struct Case {
    const char* text;
    std::optional<uint32_t> word;
  };
  const Case cases[] = {
      {"010", 8u},
      {"0x1F", 31u},
      {"0X1f", 31u},
      {"31", 31u},
      {" 4096 ", 4096u},
      {"0", 0u},
      {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"4294967295", 0xFFFFFFFFu},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"12abc", std::nullopt},
      {"0x", std::nullopt},
      {"0x1G", std::nullopt},
      {"089", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"4294967296", std::nullopt},
      {"0x100000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMemoryWord(c.text), c.word) << '"' << c.text << '"';
  // Formatting always writes 0x and eight lowercase hex digits, zero-padded.
  EXPECT_EQ(FormatMemoryWord(31), "0x0000001f");
}

TEST(EditRules, RememberedWordsAndSwitches) {
  MemoryConfigStore store;
  // A key that was never written reads back as 0.
  EXPECT_EQ(StoredMemoryWord(store, kMemAddrKey), 0u);
  StoreMemoryWord(store, kMemAddrKey, 0xDEADBEEF);
  EXPECT_EQ(StoredMemoryWord(store, kMemAddrKey), 0xDEADBEEFu);
  store.WriteNumber(kMemDataKey, -1);  // kept by earlier versions as a signed number
  // The stored -1 is read back with the same 32 bits, as 0xFFFFFFFF.
  EXPECT_EQ(StoredMemoryWord(store, kMemDataKey), 0xFFFFFFFFu);

  DeviceState fresh;
  // With no saved switches, both link preferences load as 1.
  LoadLinkPreferences(fresh, store);
  EXPECT_EQ(fresh.mLinkPhase, 1);
  EXPECT_EQ(fresh.mLinkMute, 1);
  store.WriteNumber(kLinkPhaseKey, 0);
  // Loading again takes only the phase switch from the store; mute keeps its default of 1.
  LoadLinkPreferences(fresh, store);
  EXPECT_EQ(fresh.mLinkPhase, 0);
  EXPECT_EQ(fresh.mLinkMute, 1);
}

// Worked from the cases: rows below the input count map to the same input, and rows 8 and 9 map to
// the two inputs after the last one, so with 2 inputs row 8 is input 2 and row 9 is input 3, while
// row 2 maps to nothing; with 0 inputs only row 8 maps, to 0.
TEST(EditRules, MixerRowsMapToInputs) {
  struct Case {
    int row, inputs;
    std::optional<int> input;
  };
  const Case cases[] = {{0, 8, 0},
                        {7, 8, 7},
                        {8, 8, 8},
                        {9, 8, 9},
                        {1, 2, 1},
                        {2, 2, std::nullopt},
                        {8, 2, 2},
                        {9, 2, 3},
                        {8, 0, 0},
                        {0, 0, std::nullopt},
                        {10, 8, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(MixerInputOfRow(c.row, c.inputs), c.input) << c.row << " of " << c.inputs;
  // The rows are the inputs' own rows followed by rows 8 and 9, so 8 inputs give 10 rows and 2
  // inputs give {0, 1, 8, 9}.
  EXPECT_EQ(MixerRows(2), (std::vector<int>{0, 1, 8, 9}));
  EXPECT_EQ(MixerRows(8).size(), 10u);
}

TEST(EditRules, CrossChoicesCarryTheirTag) {
  // The tag is source times 100 plus the second value, so {5, 7} is 507; decoding 1203 gives
  // source 12, which is cut to 9.
  EXPECT_EQ(CrossChoiceTag({5, 7}), 507);
  EXPECT_EQ(CrossChoiceOfTag(507), (CrossChoice{5, 7}));
  EXPECT_EQ(CrossChoiceOfTag(1203), (CrossChoice{9, 3}));  // the source is limited to 9
  const std::vector<CrossChoice> choices = CrossChoices();
  ASSERT_FALSE(choices.empty());
  // The last choice is {9, 0}.
  EXPECT_EQ(choices.back(), (CrossChoice{9, 0}));
  EXPECT_EQ(choices.size(), 2u + 2u + 8u + 8u + 2u + 1u);  // sources 0, 2, 4, 5, 6 and none
}

}  // namespace
}  // namespace rm
