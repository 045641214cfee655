/*
 * Checks the crossover filter design: the level each type reads at its own corner, how a requested
 * order becomes the designed order, and how sections are laid out. It also covers how out-of-range
 * corners and unknown types are handled, and the stop-band slope. Levels come from
 * test::CrossoverAt, which evaluates a whole crossover at one frequency. The layout checks read
 * the CrossoverSections that DesignCrossoverSections returns, with SameDesign and SectionOrder
 * making two section sets comparable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "curve/point_response.h"

namespace rm {
namespace {

std::string TwoDecimals(double v) {
  char text[32];
  // Formats like a two-decimal readout, so the check below compares against the shown value rather
  // than using a tolerance.
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

struct CornerCase {
  const char* name;
  FilterSide side;
  int type;
  int order;
  double level;  // dB at the corner, shown with two decimals
};

void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

class CornerLevel : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerLevel, ReadsTheDocumentedLevelAtTheCorner) {
  const CornerCase& c = GetParam();
  // Corner and probe are both 1000 Hz; 0.005 dB is half a step of the two-decimal level.
  const test::PointValue v = test::CrossoverAt(c.side, 1000.0, c.order, c.type, 1000.0);
  EXPECT_NEAR(v.db, c.level, 0.005) << c.name << " reads " << v.db;
}

constexpr FilterSide kHp = FilterSide::kHighPass;
constexpr FilterSide kLp = FilterSide::kLowPass;

// Type 1 cases are labelled BW, type 2 LR and type 3 Bessel. Type 0 reads 0 dB at the corner at
// every order tried.
INSTANTIATE_TEST_SUITE_P(
    Crossover, CornerLevel,
    ::testing::Values(CornerCase{"BW HP 1", kHp, 1, 1, -3.01}, CornerCase{"BW HP 2", kHp, 1, 2, -3.01},
                      CornerCase{"BW HP 3", kHp, 1, 3, -3.01}, CornerCase{"BW HP 4", kHp, 1, 4, -3.01},
                      CornerCase{"BW HP 5", kHp, 1, 5, -3.01}, CornerCase{"BW HP 6", kHp, 1, 6, -3.01},
                      CornerCase{"BW HP 7", kHp, 1, 7, -3.01}, CornerCase{"BW HP 8", kHp, 1, 8, -3.01},
                      CornerCase{"BW LP 1", kLp, 1, 1, -3.01}, CornerCase{"BW LP 4", kLp, 1, 4, -3.01},
                      CornerCase{"BW LP 7", kLp, 1, 7, -3.01}, CornerCase{"BW LP 8", kLp, 1, 8, -3.01},
                      CornerCase{"LR HP 2", kHp, 2, 2, -6.02}, CornerCase{"LR HP 3", kHp, 2, 3, -6.02},
                      CornerCase{"LR HP 4", kHp, 2, 4, -6.02}, CornerCase{"LR HP 6", kHp, 2, 6, -6.02},
                      CornerCase{"LR HP 8", kHp, 2, 8, -6.02}, CornerCase{"LR LP 2", kLp, 2, 2, -6.02},
                      CornerCase{"LR LP 5", kLp, 2, 5, -6.02}, CornerCase{"LR LP 8", kLp, 2, 8, -6.02},
                      CornerCase{"T0 HP 1", kHp, 0, 1, 0.00}, CornerCase{"T0 HP 8", kHp, 0, 8, 0.00},
                      CornerCase{"T0 LP 3", kLp, 0, 3, 0.00}, CornerCase{"Bessel LP 2", kLp, 3, 2, -4.77}));

bool SameDesign(const CrossoverSections& a, const CrossoverSections& b) {
  // Exact comparison of every q, cosw and kind entry, so two designs match only when they were
  // computed identically.
  return a.q == b.q && a.cosw == b.cosw && a.kind == b.kind;
}

int SectionOrder(const CrossoverSections& s) {
  int n = 0;
  // Second-order sections count 2, first-order 1 and unused 0: kinds {second, second, first,
  // unused} give 5.
  for (SectionKind k : s.kind) n += k == SectionKind::kSecondOrder ? 2 : (k == SectionKind::kFirstOrder ? 1 : 0);
  return n;
}

struct OrderCase {
  const char* name;
  int type;
  int requested;
  int designedAs;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderRules : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderRules, RequestedOrderIsDesignedAsTheRuleSays) {
  const OrderCase& c = GetParam();
  // Both the order rule and the full design on each side must agree that asking for requested is
  // the same as asking for designedAs.
  EXPECT_EQ(EffectiveCrossoverOrder(c.requested, c.type), c.designedAs) << c.name;
  for (FilterSide side : {kHp, kLp}) {
    const CrossoverSections got = DesignCrossoverSections(side, 500.0, c.requested, c.type);
    const CrossoverSections want = DesignCrossoverSections(side, 500.0, c.designedAs, c.type);
    EXPECT_TRUE(SameDesign(got, want)) << c.name;
    EXPECT_EQ(SectionOrder(got), c.designedAs) << c.name;
  }
}

// From these cases: LR odd orders round up to even, every type clamps orders above 8 to 8, BW and
// Bessel clamp orders below 1 to 1, and type 0 always designs as 2.
INSTANTIATE_TEST_SUITE_P(Crossover, OrderRules,
                         ::testing::Values(OrderCase{"LR 3 -> 4", 2, 3, 4}, OrderCase{"LR 7 -> 8", 2, 7, 8},
                                           OrderCase{"LR 9 -> 8", 2, 9, 8}, OrderCase{"BW 0 -> 1", 1, 0, 1},
                                           OrderCase{"BW 9 -> 8", 1, 9, 8}, OrderCase{"Bessel 0 -> 1", 3, 0, 1},
                                           OrderCase{"Bessel 9 -> 8", 3, 9, 8}, OrderCase{"BW -5 -> 1", 1, -5, 1},
                                           OrderCase{"T0 1 -> 2", 0, 1, 2}, OrderCase{"T0 8 -> 2", 0, 8, 2}));

TEST(CrossoverDesign, TypeZeroIsOneSecondOrderSectionOfQOne) {
  for (int order : {0, 1, 3, 8, 9}) {
    const CrossoverSections s = DesignCrossoverSections(kLp, 1000.0, order, 0);
    // The design assumes a 48 kHz rate: w = 2*pi*1000/48000 ≈ 0.1309 rad and sin w ≈ 0.1305, so
    // q[0] should hold about 1.869/2.131 ≈ 0.877 for every order tried.
    const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
    EXPECT_EQ(s.kind[0], SectionKind::kSecondOrder);
    EXPECT_DOUBLE_EQ(s.q[0], (2.0 - std::sin(w)) / (2.0 + std::sin(w)));
    // Type 0 leaves the other three sections unused whatever order is asked for.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(s.kind[static_cast<size_t>(i)], SectionKind::kUnused);
  }
}

TEST(CrossoverDesign, OddOrderPutsTheFirstOrderSectionLast) {
  // Order 5 becomes two second-order sections followed by one first-order section.
  const CrossoverSections s = DesignCrossoverSections(kHp, 1000.0, 5, 1);
  EXPECT_EQ(s.kind[0], SectionKind::kSecondOrder);
  EXPECT_EQ(s.kind[1], SectionKind::kSecondOrder);
  EXPECT_EQ(s.kind[2], SectionKind::kFirstOrder);
  EXPECT_EQ(s.kind[3], SectionKind::kUnused);
}

TEST(CrossoverDesign, CornersBeyondTheLimitsAreDesignedAtTheLimits) {
  struct Case {
    double fc, limitFc;
  };
  // On both sides, corners above the upper limit design as 22000 Hz, and zero or negative corners
  // design as the lower limit given in limitFc.
  for (const Case& c : {Case{30000.0, 22000.0}, Case{48000.0, 22000.0}, Case{0.0, 0.0025}, Case{-10.0, 0.0025}}) {
    for (FilterSide side : {kHp, kLp}) {
      EXPECT_TRUE(SameDesign(DesignCrossoverSections(side, c.fc, 4, 1), DesignCrossoverSections(side, c.limitFc, 4, 1)))
          << c.fc;
    }
  }
  // An order-2 Butterworth high-pass asked for at 30 kHz and read at 22 kHz shows the corner
  // level, so the clamp moves the corner rather than distorting the filter.
  const test::PointValue at30k = test::CrossoverAt(kHp, 30000.0, 2, 1, 22000.0);
  EXPECT_EQ(TwoDecimals(at30k.db), "-3.01");
}

TEST(CrossoverDesign, UnknownTypeGivesSectionsWithoutDamping) {
  const CrossoverSections s = DesignCrossoverSections(kHp, 1000.0, 2, 7);
  EXPECT_EQ(s.kind[0], SectionKind::kSecondOrder);
  // Type 7 matches no design rule yet still yields a second-order section, with q exactly 1.
  EXPECT_DOUBLE_EQ(s.q[0], 1.0);
}

TEST(CrossoverDesign, UnusedSectionHasNoCoefficients) {
  const CrossoverSections s = DesignCrossoverSections(kHp, 1000.0, 2, 1);
  EXPECT_TRUE(CrossoverSectionBiquad(s, kHp, 0).has_value());
  // Order 2 uses only section 0. Index 1 is unused, and -1 and 4 fall outside the four sections;
  // all three give no coefficients.
  EXPECT_FALSE(CrossoverSectionBiquad(s, kHp, 1).has_value());
  EXPECT_FALSE(CrossoverSectionBiquad(s, kHp, -1).has_value());
  EXPECT_FALSE(CrossoverSectionBiquad(s, kHp, 4).has_value());
}

TEST(CrossoverDesign, StopBandFallsAtSixDecibelsPerOctavePerOrder) {
  // One decade below a Butterworth high-pass corner the level is about -20 dB per order.
  for (int order = 1; order <= 8; ++order) {
    // Reads a decade below a 2000 Hz corner, and mirrored for the low-pass a decade above 200 Hz.
    // Six dB per octave is about 20 dB per decade per order, held within 0.6 dB for orders 1 to 8.
    const double db = test::CrossoverAt(kHp, 2000.0, order, 1, 200.0).db;
    EXPECT_NEAR(db, -20.0 * order, 0.6) << order;
    EXPECT_NEAR(test::CrossoverAt(kLp, 200.0, order, 1, 2000.0).db, -20.0 * order, 0.6) << order;
  }
}

}  // namespace
}  // namespace rm
