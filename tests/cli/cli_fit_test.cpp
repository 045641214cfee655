// The client's measurement commands on the virtual amplifier: `eq fit` prints, sends and refuses
// as it says, and `curve --measurement` adds the predicted response.
#include <fstream>
#include <sstream>

#include "cli_rig.h"
#include "rew/rew_filters.h"
#include "support/synthetic_measurement.h"

namespace rm::cli::test {
namespace {

// Writes m as REW's text export (two header lines, then frequency, level and a zero phase per
// point) in the rig's folder and returns its path; precision 12 keeps the written numbers close to
// the measurement's own.
std::string WriteMeasurement(CliRig& rig, const char* name, const rew::Measurement& m) {
  const std::string path = rig.path(name).string();
  std::ofstream out(path);
  out.precision(12);
  out << "* Measurement data measured by REW V5.31\n* Freq(Hz) SPL(dB) Phase(degrees)\n";
  for (size_t i = 0; i < m.freq.size(); ++i) out << m.freq[i] << " " << m.spl[i] << " 0\n";
  return path;
}

// Reads one field of output 1's band through the client and parses its printed value, so "-4.5\n"
// gives -4.5.
double BandValue(CliRig& rig, int band, const char* field) {
  return std::stod(rig.Amp({"get", "output.1.band." + std::to_string(band) + "." + field}).out);
}

TEST(CliFit, DryRunPrintsTheBandsAndSendsNothingThenTheFitLandsOnTheAmplifier) {
  CliRig rig;
  const std::string meas = WriteMeasurement(rig, "meas.txt", rm::test::MakeSyntheticMeasurement(4, 5).measurement);
  const double gainBefore = BandValue(rig, 1, "gain");

  // A dry run must print the fit and send nothing; the unchanged band 1 gain read afterwards shows
  // nothing was sent.
  const CliResult dry = rig.Amp({"eq", "fit", "1", meas, "--cuts-only", "--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.err.find("dB before,"), std::string::npos) << dry.err;
  // The printed bands are read back as REW filter text for 21 bands; none rounded, limited or
  // skipped means each printed value is one the amplifier can hold as it stands, which the exact
  // frequency checks below rely on.
  const rew::RewImport printed = rew::ReadRewFilters(dry.out, 21);
  ASSERT_FALSE(printed.error) << dry.out;
  EXPECT_TRUE(printed.rounded.empty() && printed.limited.empty() && printed.skipped.empty()) << dry.out;
  ASSERT_GT(printed.taken, 0);
  EXPECT_EQ(BandValue(rig, 1, "gain"), gainBefore);

  const CliResult sent = rig.Amp({"eq", "fit", "1", meas, "--cuts-only"});
  ASSERT_EQ(sent.code, 0) << sent.err;
  // The same measurement and options give the same fit, so the run that sends prints exactly what
  // the dry run printed.
  EXPECT_EQ(sent.out, dry.out);
  // The amplifier holds the printed bands (the fitted ones first, the rest flat).
  for (int b = 1; b <= printed.taken; ++b) {
    const EqBand& want = *printed.bands[static_cast<size_t>(b - 1)];
    SCOPED_TRACE(b);
    // With --cuts-only no fitted band may boost.
    EXPECT_LE(want.eqGain, 0.0f);
    EXPECT_NEAR(BandValue(rig, b, "gain"), want.eqGain, 1e-6);
    EXPECT_NEAR(BandValue(rig, b, "q"), want.eqFactor, 1e-6);
    EXPECT_EQ(BandValue(rig, b, "freq"), want.freq);
  }
  // At least one band must be left over so the flat rest can be checked.
  ASSERT_LT(printed.taken, 21);
  EXPECT_EQ(BandValue(rig, printed.taken + 1, "gain"), 0.0);
}

TEST(CliFit, BadMeasurementsAndRangesChangeNothing) {
  CliRig rig;
  const rew::Measurement good = rm::test::MakeSyntheticMeasurement(9, 3).measurement;
  // Six points fall below the ten a fit needs.
  rew::Measurement few = good;
  few.freq.resize(6);
  few.spl.resize(6);
  const std::string goodPath = WriteMeasurement(rig, "good.txt", good);
  const std::string fewPath = WriteMeasurement(rig, "few.txt", few);
  const double gainBefore = BandValue(rig, 2, "gain");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  // Exit 3 for a measurement that cannot be used, 2 for a bad option; an empty text matches any
  // stderr, since find of an empty string returns 0.
  const Case cases[] = {
      {{"eq", "fit", "1", fewPath}, 3, "at least 10"},
      {{"eq", "fit", "1", rig.path("missing.txt").string()}, 3, "cannot be read"},
      {{"eq", "fit", "1", goodPath, "--range", "10:500"}, 2, "must lie within"},
      {{"eq", "fit", "1", goodPath, "--range", "500"}, 2, "LO:HI"},
      {{"eq", "fit", "1", goodPath, "--target", fewPath}, 3, "at least 10"},
      {{"eq", "fit", "1", goodPath, "--smoothing", "5"}, 2, ""},
  };
  for (const Case& c : cases) {
    const CliResult r = rig.Amp(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // None of the failed runs may have reached the amplifier.
  EXPECT_EQ(BandValue(rig, 2, "gain"), gainBefore);
}

TEST(CliFit, CurveAddsThePredictedResponseWhereTheMeasurementHasData) {
  CliRig rig;
  const rew::Measurement m = rm::test::MakeSyntheticMeasurement(6, 2).measurement;
  const std::string meas = WriteMeasurement(rig, "meas.txt", m);
  ASSERT_EQ(rig.Amp({"set", "output.1.band.3.gain", "-4", "output.1.band.3.freq", "200"}).code, 0);
  const CliResult r = rig.Amp({"curve", "--output", "1", "--measurement", meas});
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  // --measurement adds a fourth column, the predicted level, to output 1's curve.
  EXPECT_EQ(line, "freq_hz,CH1_db,CH1_phase_deg,CH1_predicted_db");
  int predicted = 0, rows = 0;
  while (std::getline(in, line)) {
    ++rows;
    std::vector<std::string> cells;
    std::stringstream cs(line);
    for (std::string cell; std::getline(cs, cell, ',');) cells.push_back(cell);
    const double f = std::stod(cells[0]);
    // Only rows within the measured span get a prediction; the others keep three cells.
    const bool inside = f >= m.freq.front() && f <= m.freq.back();
    ASSERT_EQ(cells.size(), inside ? 4u : 3u) << line;
    if (!inside) continue;
    ++predicted;
    // The predicted level is the measured level plus the EQ's response: 80 dB measured at f with
    // -4 dB of EQ gives 76.
    EXPECT_NEAR(std::stod(cells[3]), rew::LevelAt(m, f) + std::stod(cells[1]), 1e-6) << line;
  }
  EXPECT_EQ(rows, 512);
  EXPECT_GT(predicted, 300);
  // Without --output the measurement cannot be tied to an output, and the run exits with code 2.
  EXPECT_EQ(rig.Amp({"curve", "--measurement", meas}).code, 2);
}

}  // namespace
}  // namespace rm::cli::test
