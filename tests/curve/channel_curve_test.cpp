/*
 * Checks that the cached ChannelCurveEngine gives the same magnitude and phase curves as
 * ComputeChannelCurveReference on one shared CurveGrid. It covers random channels, a run of
 * cumulative edits to one engine, and edge cases: bypassed filters, flat and all-pass bands,
 * floored sections, a degenerate band and short outputs. The fixture's Reference and Engine
 * helpers each fill a Curve sized to kCurvePointCount. ExpectSame compares two curves point by
 * point, treating phase as an angle through PhaseDistance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/curve_cases.h"

namespace rm {
namespace {

// Both vectors are pre-sized to kCurvePointCount because the compute calls refuse shorter outputs,
// as RefusesShortOutputs shows.
struct Curve {
  std::vector<double> db = std::vector<double>(kCurvePointCount);
  std::vector<double> phase = std::vector<double>(kCurvePointCount);
};

// The engine and the per-call routines round differently; both are held to the exact figures
// within this much (see curve_accuracy_test.cpp).
constexpr double kTolerance = 1e-6;

// Phase in display units is an angle: +12 and -12 are the same point.
double PhaseDistance(double a, double b) {
  // Distance around a 24-unit turn: for a = 11.5 and b = -11.5, |a - b| = 23 and the result is
  // min(23, 1) = 1.
  const double d = std::fmod(std::abs(a - b), 24.0);
  return std::min(d, 24.0 - d);
}

class ChannelCurveTest : public ::testing::Test {
 protected:
  Curve Reference(const ChannelCurveParams& p) {
    Curve c;
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void and this one returns the curve.
    EXPECT_TRUE(ComputeChannelCurveReference(p, kCurveSampleRate, grid_.Frequencies(), c.db, c.phase));
    return c;
  }
  Curve Engine(ChannelCurveEngine& e, const ChannelCurveParams& p) {
    Curve c;
    EXPECT_TRUE(e.Compute(p, c.db, c.phase));
    return c;
  }
  static void ExpectSame(const Curve& a, const Curve& b, double tol, const char* what) {
    // The loop runs over a's size, so b must be at least as long as a.
    for (size_t k = 0; k < a.db.size(); ++k) {
      ASSERT_NEAR(a.db[k], b.db[k], tol) << what << " point " << k;
      ASSERT_LE(PhaseDistance(a.phase[k], b.phase[k]), tol) << what << " point " << k;
    }
  }

  CurveGrid grid_;
};

TEST_F(ChannelCurveTest, EngineMatchesReferenceOnRandomChannels) {
  std::mt19937 rng(20260512);
  ChannelCurveEngine engine(grid_);
  for (int i = 0; i < 60; ++i) {
    // Every third channel has 11 bands and the rest have 21, so the one engine sees the band count
    // change between calls.
    const ChannelCurveParams p = test::RandomChannel(rng, i % 3 == 0 ? 11 : 21);
    ExpectSame(Engine(engine, p), Reference(p), kTolerance, "random");
  }
}

TEST_F(ChannelCurveTest, EngineFollowsEveryKindOfIncrementalChange) {
  // Drag one band, then another, then a filter, then change the band count: each result must be
  // what a fresh computation gives.
  std::mt19937 rng(7);
  ChannelCurveEngine engine(grid_);
  ChannelCurveParams p = test::HeavyChannel();
  ExpectSame(Engine(engine, p), Reference(p), kTolerance, "start");
  struct Step {
    const char* what;
    void (*apply)(ChannelCurveParams&, int);
  };
  // Steps run in order on the same p and are never undone, so each starts from whatever earlier
  // steps left. With i from 0 to 5, the hp order takes 0 to 5, and the band count alternates 21,
  // 11, 21 and so on.
  const Step steps[] = {
      {"drag band 3", [](ChannelCurveParams& q, int i) { q.bands[3].gainDb = -6.0 + 0.7 * i; }},
      {"drag band 3 freq", [](ChannelCurveParams& q, int i) { q.bands[3].freq = 300.0 + 40.0 * i; }},
      {"drag band 17", [](ChannelCurveParams& q, int i) { q.bands[17].q = 0.5 + 0.8 * i; }},
      {"drag hp", [](ChannelCurveParams& q, int i) { q.hp.fc = 60.0 + 10.0 * i; }},
      {"hp order", [](ChannelCurveParams& q, int i) { q.hp.order = i % 10; }},
      {"lp bypass", [](ChannelCurveParams& q, int i) { q.lp.bypass = i % 2 == 0; }},
      {"band type", [](ChannelCurveParams& q, int i) { q.bands[5].type = i % 2; }},
      {"two bands",
       [](ChannelCurveParams& q, int i) {
         q.bands[1].gainDb = i;
         q.bands[2].gainDb = -i;
       }},
      {"band count", [](ChannelCurveParams& q, int i) { q.bands.resize(i % 2 ? 11 : 21, q.bands[0]); }},
      {"nothing", [](ChannelCurveParams&, int) {}},
  };
  // The last step, "nothing", recomputes unchanged settings, so a result served from the engine's
  // kept state must still match.
  for (const Step& s : steps) {
    for (int i = 0; i < 6; ++i) {
      s.apply(p, i);
      ExpectSame(Engine(engine, p), Reference(p), kTolerance, s.what);
    }
  }
  // After Invalidate the engine must still reproduce the reference for the final settings.
  engine.Invalidate();
  ExpectSame(Engine(engine, p), Reference(p), kTolerance, "after invalidate");
}

TEST_F(ChannelCurveTest, BypassedFiltersAndNoBandsGiveExactlyZero) {
  ChannelCurveEngine engine(grid_);
  // Fields run high-pass, low-pass, bands; both filters are bypassed and there are no bands.
  const ChannelCurveParams flat{{1000.0, 8, 1, true}, {200.0, 8, 2, true}, {}};
  for (const Curve& c : {Engine(engine, flat), Reference(flat)}) {
    for (size_t k = 0; k < c.db.size(); ++k) {
      // Exact equality: the empty channel must read 0 dB and 0 phase, not merely something near
      // them.
      ASSERT_EQ(c.db[k], 0.0);
      ASSERT_EQ(c.phase[k], 0.0);
    }
  }
}

TEST_F(ChannelCurveTest, BypassedFilterAddsExactlyNothing) {
  ChannelCurveParams with = test::HeavyChannel();
  ChannelCurveParams without = with;
  // Both high-passes are bypassed but differ in corner, order and type. Exact equality shows that
  // a bypassed filter's settings leave no trace in either path.
  with.hp = {35.0, 5, 3, true};
  without.hp = {20.0, 0, 0, true};
  const Curve a = Reference(with), b = Reference(without);
  EXPECT_EQ(a.db, b.db);
  EXPECT_EQ(a.phase, b.phase);
  ChannelCurveEngine e1(grid_), e2(grid_);
  const Curve c = Engine(e1, with), d = Engine(e2, without);
  EXPECT_EQ(c.db, d.db);
  EXPECT_EQ(c.phase, d.phase);
}

TEST_F(ChannelCurveTest, FlatBandAndAllpassBandAddNoMagnitude) {
  ChannelCurveParams base{{100.0, 4, 1, false}, {8000.0, 4, 2, false}, {}};
  ChannelCurveParams withFlat = base;
  // Band fields run frequency, gain, Q, type. A 0 dB band of type 0 must change nothing, and a +9
  // dB band of type 1 must keep the magnitude within 1e-9 dB.
  withFlat.bands.push_back({1000.0, 0.0, 3.0, 0});
  ChannelCurveParams withAllpass = base;
  withAllpass.bands.push_back({1000.0, 9.0, 3.0, 1});
  const Curve b = Reference(base);
  const Curve flat = Reference(withFlat);
  const Curve ap = Reference(withAllpass);
  double phaseChange = 0.0;
  for (size_t k = 0; k < b.db.size(); ++k) {
    EXPECT_EQ(flat.db[k], b.db[k]);
    EXPECT_EQ(flat.phase[k], b.phase[k]);
    EXPECT_NEAR(ap.db[k], b.db[k], 1e-9);
    phaseChange = std::max(phaseChange, PhaseDistance(ap.phase[k], b.phase[k]));
  }
  // Guards against the type-1 band being ignored outright: its phase must move by more than one
  // display unit somewhere.
  EXPECT_GT(phaseChange, 1.0);
  ChannelCurveEngine engine(grid_);
  ExpectSame(Engine(engine, withAllpass), ap, kTolerance, "allpass");
}

TEST_F(ChannelCurveTest, FloorIsCountedPerSection) {
  // A steep high-pass at 20 kHz puts its sections at the floor on the lowest points: each floored
  // section adds -400 dB, as the per-section sum does.
  const ChannelCurveParams p{{20000.0, 8, 1, false}, {20.0, 0, 0, true}, {{1000.0, 6.0, 1.0, 0}}};
  const Curve ref = Reference(p);
  // An order-8 filter is four second-order sections. With all four floored, the sum is -1600 dB
  // plus the band's small share at the lowest point.
  EXPECT_LE(ref.db[0], -1599.0);
  ChannelCurveEngine engine(grid_);
  ExpectSame(Engine(engine, p), ref, kTolerance, "floor");
}

TEST_F(ChannelCurveTest, DegenerateBandIsFlooredLikeTheReference) {
  // Q 0 makes the band's coefficients NaN: both paths put it at the floor instead of spreading NaN.
  const ChannelCurveParams p{{100.0, 2, 1, false}, {20.0, 0, 0, true}, {{1000.0, 6.0, 0.0, 0}}};
  const Curve ref = Reference(p);
  ChannelCurveEngine engine(grid_);
  const Curve fast = Engine(engine, p);
  for (size_t k = 0; k < ref.db.size(); ++k) {
    ASSERT_FALSE(std::isnan(fast.db[k])) << k;
    // Every point must sit near or below the -400 dB that the floored band adds, and none may be
    // NaN.
    ASSERT_LE(ref.db[k], -399.0) << k;
  }
  ExpectSame(fast, ref, kTolerance, "degenerate band");
}

TEST_F(ChannelCurveTest, RefusesShortOutputs) {
  ChannelCurveEngine engine(grid_);
  std::vector<double> shortOut(kCurvePointCount - 1, 5.0), out(kCurvePointCount, 5.0);
  // Each call gets one output that is one point short. out[0] still holding 5 shows that the
  // refused calls wrote nothing into the full-length vector.
  EXPECT_FALSE(engine.Compute(test::HeavyChannel(), shortOut, out));
  EXPECT_FALSE(
      ComputeChannelCurveReference(test::HeavyChannel(), kCurveSampleRate, grid_.Frequencies(), out, shortOut));
  EXPECT_EQ(out[0], 5.0);
}

}  // namespace
}  // namespace rm
