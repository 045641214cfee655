// The summed response of chosen outputs in `curve --sum`, and `align`: delays from distances sent
// as one change and kept in the data folder, refused whole on bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli_rig.h"
#include "model/output_sum.h"
#include "preset/alignment_file.h"
#include "preset/preset_file.h"

namespace rm::cli::test {
namespace {

// getline drops the empty piece after a trailing newline, so a text ending in "\n" gives no empty
// last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// stod throws on a cell that is not a number, so a header line must never reach this.
std::vector<double> Cells(const std::string& line) {
  std::vector<double> row;
  std::istringstream cells(line);
  for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
  return row;
}

TEST(CliSum, SumColumnsFollowTheOutputsGainPolarityAndDelay) {
  CliRig rig;
  // The virtual amplifier's factory tweeter breaks the default driver protection; its own tests cover it.
  rig.ProtectionOff();
  // Output 1 is low-passed and output 5 high-passed at the same 2000 Hz, and output 5 is also
  // reversed, delayed 0.25 ms and lowered 3 dB.
  ASSERT_EQ(rig.Amp({"set", "output.1.lp.freq", "2000", "output.1.lp.slope", "4", "output.5.hp.freq", "2000",
                     "output.5.hp.slope", "4", "output.5.phase", "reverse", "output.5.delay.ms", "0.25",
                     "output.5.gain", "-3"})
                .code,
            0);
  const std::string file = rig.path("sum.spf").string();
  // The expected sum is worked out apart from the command, from the dumped file read into a
  // separate model.
  ASSERT_EQ(rig.Amp({"dump", file}).code, 0);
  EqualizerManager model;
  ASSERT_TRUE(ReadSceneFile(file, model).ok());
  model.UpdateAllChannelCurves();
  ChannelCurve expected;
  // Zero-based indices for outputs 1 and 5, which the command gets as "1,5".
  const int outs[] = {0, 4};
  ASSERT_TRUE(SumOutputCurves(model, outs, expected));

  const CliResult r = rig.Amp({"curve", "--sum", "1,5", "--output", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // One header line, then kCurvePointCount rows.
  ASSERT_EQ(lines.size(), kCurvePointCount + 1);
  EXPECT_EQ(lines[0], "freq_hz,CH1_db,CH1_phase_deg,SUM_db,SUM_phase_deg");
  for (size_t i = 0; i < kCurvePointCount; ++i) {
    const std::vector<double> row = Cells(lines[i + 1]);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_NEAR(row[3], expected.magnitude[i], 1e-6) << i;
    // Columns 3 and 4 are the sum. Its phase is checked against the model's phase times 15.0, the
    // scale the printed phase column uses.
    EXPECT_NEAR(row[4], expected.phase[i] * 15.0, 1e-6) << i;
  }
  // The reversed, later and quieter output changes the sum: it is not the plain +6 dB.
  EXPECT_GT(std::fabs(expected.magnitude[300] - model.Curve(0)->magnitude[300] - 6.02), 0.5);
}

// Exit 2 for each of these: one output only, the same output twice, an output number of 11, and
// REW text with --sum.
TEST(CliSum, RefusesFewerThanTwoOutputsOutputsOutsideTheRangeAndRewText) {
  CliRig rig;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"curve", "--sum", "1"},
                                               {"curve", "--sum", "2,2"},
                                               {"curve", "--sum", "1,11"},
                                               {"curve", "--sum", "1,2", "--output", "1", "--format", "rew"}}) {
    // args[2] names the failing case in the message.
    EXPECT_EQ(rig.Amp(args).code, 2) << args[2];
  }
}

// The delay output N holds, as `get` prints it.
std::string DelayOf(CliRig& rig, int n) {
  // Trailing newlines are cut so the value compares directly with text such as "0.437".
  std::string value = rig.Amp({"get", "output." + std::to_string(n) + ".delay.ms"}).out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

TEST(CliAlign, WorkedExampleIsSentAndTheDistancesKept) {
  CliRig rig;
  // A dry run prints the table but changes no delay and keeps no alignment file.
  const CliResult dry = rig.Amp({"align", "1=120", "2=135", "5=95", "--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("nothing was sent"), std::string::npos);
  EXPECT_EQ(DelayOf(rig, 1), "0.000");
  EXPECT_FALSE(LoadAlignmentSettings(rig.path("data")));

  const CliResult r = rig.Amp({"align", "1=120", "2=135", "5=95"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 4u);
  // Output 2 at 135 cm is the farthest, so it gets 0. Output 1 is 15 cm nearer and gets 0.437 ms;
  // output 5 is 40 cm nearer and gets 1.165 ms. Both give about 343 m/s at the default 20 C.
  EXPECT_EQ(lines[1], "CH1     120.0 cm     0.437      15.0         21.0");
  EXPECT_EQ(lines[3], "CH5     95.0 cm      1.165      40.0         55.9");
  EXPECT_EQ(DelayOf(rig, 1), "0.437");
  EXPECT_EQ(DelayOf(rig, 2), "0.000");
  EXPECT_EQ(DelayOf(rig, 5), "1.165");
  const std::optional<AlignmentSettings> kept = LoadAlignmentSettings(rig.path("data"));
  ASSERT_TRUE(kept);
  // Output 5 sits at zero-based index 4, and its distance is kept in metres: 95 cm is 0.95.
  EXPECT_EQ(kept->distanceM[4], 0.95);
  EXPECT_EQ(kept->celsius, 20.0);

  // Inches, and a colder car: 10 in of path is 0.767 ms at 0 C (331.3 m/s).
  ASSERT_EQ(rig.Amp({"align", "3=10", "4=20", "--unit", "in", "--temperature", "0"}).code, 0);
  EXPECT_EQ(DelayOf(rig, 3), "0.767");
  // Output 4 at 20 in is the farthest, so output 3 is delayed for its 10 in. Output 1, not named
  // this time, keeps its earlier delay.
  EXPECT_EQ(DelayOf(rig, 1), "0.437");
}

TEST(CliAlign, BadInputIsRefusedWithItsReasonAndNothingSent) {
  CliRig rig;
  // A valid alignment is applied first, so the state snapshot has real delays that a refused call
  // must not disturb.
  ASSERT_EQ(rig.Amp({"align", "1=100", "2=100"}).code, 0);
  const std::string before = rig.StateText();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"align", "1=1200", "2=100"}, "output 1: the distance must lie within 0-10 m"},
      {{"align", "1=-5", "2=100"}, "output 1: the distance"},
      {{"align", "1=100", "2=100", "--temperature", "61"}, "-30 .. 60 C"},
      {{"align", "1=100", "2=100", "--temperature", "-31"}, "-30 .. 60 C"},
      {{"align", "1=0", "6=1000"}, "output 1 would need more than the amplifier's 15 ms"},
      {{"align", "11=100"}, "is not N=DISTANCE"},
      {{"align", "1=abc"}, "is not N=DISTANCE"},
      {{"align", "1=100", "1=120"}, "output 1 is given twice"},
      {{"align", "1=100", "--unit", "mm"}, "mm"},
  };
  for (const Case& c : cases) {
    const CliResult r = rig.Amp(c.args);
    EXPECT_EQ(r.code, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // An unchanged state after all cases shows that no refused call sent anything.
  EXPECT_EQ(rig.StateText(), before);
}

}  // namespace
}  // namespace rm::cli::test
