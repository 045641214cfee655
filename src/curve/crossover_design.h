#pragma once
// Crossover filters as cascades of up to four sections (second-order sections first, the
// first-order section of an odd order last), designed at 48 kHz.
#include <array>
#include <optional>

#include "curve/curve_types.h"

namespace rm {

enum class FilterSide { kHighPass, kLowPass };

// Filter type codes of the crossover combos.
inline constexpr int kFilterTypeFixedQ = 0;  // always second order, Q 1
inline constexpr int kFilterTypeButterworth = 1;
inline constexpr int kFilterTypeLinkwitzRiley = 2;  // even orders only
inline constexpr int kFilterTypeBessel = 3;

inline constexpr int kMaxCrossoverSections = 4;
inline constexpr int kMinCrossoverOrder = 1;
inline constexpr int kMaxCrossoverOrder = 8;

enum class SectionKind : int { kUnused = -1, kFirstOrder = 0, kSecondOrder = 1 };

// q is the normalised a2 of a second-order section or the a1 of a first-order one; cosw is the
// cosine of the section's angular frequency.
struct CrossoverSections {
  std::array<double, kMaxCrossoverSections> q{};
  std::array<double, kMaxCrossoverSections> cosw{};
  std::array<SectionKind, kMaxCrossoverSections> kind{SectionKind::kUnused, SectionKind::kUnused, SectionKind::kUnused,
                                                      SectionKind::kUnused};
};

// The order actually designed for a requested order and type: type 0 is always 2, type 2 rounds
// odd orders up, and the result is limited to 1..8.
int EffectiveCrossoverOrder(int order, int type);

CrossoverSections DesignCrossoverSections(FilterSide side, double fc, int order, int type);

// Coefficients of section s of a design; none for an unused section or an index outside 0..3.
std::optional<Biquad> CrossoverSectionBiquad(const CrossoverSections& sections, FilterSide side, int s);

}  // namespace rm
