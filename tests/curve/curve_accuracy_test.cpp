// The cached engine against an evaluation of the same sections in long double: within 1e-6 dB
// and 1e-6 display units wherever every section is above the -400 dB floor.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/curve_cases.h"
#include "curve/response.h"

namespace rm {
namespace {

// Sum over all sections at one grid point, in long double. allAboveFloor turns false once any
// section is floored, marking the point as one to skip.
struct PrecisePoint {
  long double db = 0;
  long double phaseDisplay = 0;
  bool allAboveFloor = true;
};

PrecisePoint PreciseAt(const std::vector<Biquad>& sections, double freq, double halfRate) {
  const long double pi = std::numbers::pi_v<long double>;
  // Equals pi * freq / halfRate, so the half-rate entry of the grid maps to pi.
  const long double w = 2.0L * pi * static_cast<long double>(freq) / (2.0L * static_cast<long double>(halfRate));
  const long double c = std::cos(w), s = std::sin(w);
  PrecisePoint out;
  long double phase = 0;
  for (const Biquad& f : sections) {
    // z = c - js; Horner in long double on the same coefficients.
    const long double nr1 = f.b[1] + f.b[2] * c, ni1 = -f.b[2] * s;
    // One Horner step multiplies (nr1 + j*ni1) by (c - j*s) and adds b0; the denominator below
    // repeats this with a0 taken as 1.
    const long double nr = f.b[0] + nr1 * c + ni1 * s, ni = ni1 * c - nr1 * s;
    const long double dr1 = f.a[1] + f.a[2] * c, di1 = -f.a[2] * s;
    const long double dr = 1.0L + dr1 * c + di1 * s, di = di1 * c - dr1 * s;
    const long double den = dr * dr + di * di;
    // Complex division N/D, computed as N times the conjugate of D over |D|^2.
    const long double hr = (nr * dr + ni * di) / den, hi = (ni * dr - nr * di) / den;
    const long double p = hr * hr + hi * hi;
    // A margin around the threshold: there the double and long double floors may decide apart.
    if (p <= 1e-8L * (1.0L + 1e-9L)) {
      out.allAboveFloor = false;
      // A floored section adds -400 dB and no phase, matching what the response tests show for the
      // double path.
      out.db += -400.0L;
      continue;
    }
    out.db += 10.0L * std::log10(p);
    phase += std::atan2(hi, hr);
  }
  // Wraps into (-pi, pi]. For example, 3*pi/2 gives fmod(5*pi/2, 2*pi) - pi = -pi/2, which the
  // 12/pi scaling turns into -6. fmod keeps the sign of a negative sum, which the two checks below
  // correct.
  long double r = std::fmod(phase + pi, 2.0L * pi) - pi;
  if (r <= -pi) r += 2.0L * pi;
  if (r > pi) r -= 2.0L * pi;
  out.phaseDisplay = r * 12.0L / pi;
  return out;
}

double PhaseDistance(long double a, double b) {
  const long double d = std::fmod(std::abs(a - static_cast<long double>(b)), 24.0L);
  return static_cast<double>(std::min(d, 24.0L - d));
}

struct Worst {
  double db = 0, phase = 0;
  int checked = 0;
};

void CheckChannel(const CurveGrid& grid, const ChannelCurveParams& p, Worst& worst, const char* what) {
  ChannelCurveEngine engine(grid);
  std::vector<double> db(grid.size()), phase(grid.size());
  ASSERT_TRUE(engine.Compute(p, db, phase));
  const std::vector<Biquad> sections = ChannelSections(p);
  // The second-to-last grid entry is taken as the half rate, which is where ComputeFrequencyGrid
  // puts it.
  const double halfRate = grid.Frequencies()[grid.size() - 2];
  for (size_t k = 0; k < grid.size(); ++k) {
    const PrecisePoint ref = PreciseAt(sections, grid.Frequencies()[k], halfRate);
    // Points with any floored section are skipped, because there the double and long double paths
    // may floor different sections.
    if (!ref.allAboveFloor) continue;
    const double dDb = static_cast<double>(std::abs(ref.db - static_cast<long double>(db[k])));
    const double dPhase = PhaseDistance(ref.phaseDisplay, phase[k]);
    worst.db = std::max(worst.db, dDb);
    worst.phase = std::max(worst.phase, dPhase);
    ++worst.checked;
    ASSERT_LE(dDb, 1e-6) << what << " at " << grid.Frequencies()[k] << " Hz";
    ASSERT_LE(dPhase, 1e-6) << what << " at " << grid.Frequencies()[k] << " Hz";
  }
}

TEST(CurveAccuracy, HardCasesStayWithinOneMillionthOfTheLongDoubleFigures) {
  const CurveGrid grid;
  Worst worst;
  int i = 0;
  for (const ChannelCurveParams& p : test::HardChannels()) {
    // An ASSERT failure inside CheckChannel only returns from that call, so the loop still runs
    // the remaining channels.
    CheckChannel(grid, p, worst, ("hard case " + std::to_string(i++)).c_str());
  }
  // Guards against the floor skip leaving too few points for the bound to mean anything.
  EXPECT_GT(worst.checked, 2000);
  // Worst errors are recorded as test properties and printed, so the margin under 1e-6 is visible
  // even when the test passes.
  RecordProperty("worst_db", std::to_string(worst.db));
  RecordProperty("worst_phase", std::to_string(worst.phase));
  std::printf("hard cases: %d points, worst %.3g dB, %.3g display units\n", worst.checked, worst.db, worst.phase);
}

TEST(CurveAccuracy, RandomChannelsStayWithinOneMillionthOfTheLongDoubleFigures) {
  const CurveGrid grid;
  std::mt19937 rng(424242);
  Worst worst;
  for (int i = 0; i < 40; ++i) CheckChannel(grid, test::RandomChannel(rng, 21), worst, "random");
  std::printf("random: %d points, worst %.3g dB, %.3g display units\n", worst.checked, worst.db, worst.phase);
}

TEST(CurveAccuracy, PhaseWrapCaseReallyCrossesTheBoundary) {
  // The wrap case must put points on both sides of +-12 so the test above exercises the wrap.
  const CurveGrid grid;
  ChannelCurveEngine engine(grid);
  std::vector<double> db(grid.size()), phase(grid.size());
  // The last hard channel is the phase wrap-around case.
  engine.Compute(test::HardChannels().back(), db, phase);
  int jumps = 0;
  // Neighbouring points more than 12 display units apart mark a jump across the +-12 seam.
  for (size_t k = 1; k < grid.size(); ++k) jumps += std::abs(phase[k] - phase[k - 1]) > 12.0 ? 1 : 0;
  EXPECT_GE(jumps, 3);
}

}  // namespace
}  // namespace rm
