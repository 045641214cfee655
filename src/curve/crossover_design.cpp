/*
 * Designs a crossover filter as up to kMaxCrossoverSections cascaded sections.
 * DesignCrossoverSections fixes the effective order, then sets each section's kind, pole term and
 * cos w at a 48 kHz design rate. CrossoverSectionBiquad turns one stored section into high- or
 * low-pass biquad coefficients. Second-order sections take their 1/Q from the filter type, an odd
 * order ends with one first-order section, and slots past the order are marked unused. Bessel
 * sections also shift their corner by per-order and per-section factors from the tables.
 */
#include "curve/crossover_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rm {
namespace {

constexpr double kDesignSampleRate = 48000.0;
// Angular frequency limits: corners between 0.0025 Hz and 22 000 Hz at 48 kHz.
constexpr double kMinOmega = 3.272492347489368e-7;
constexpr double kMaxOmega = 2.8797932657906435;

// Bessel tables, rows indexed by the order n (row 0 unused), columns by section.
constexpr std::array<double, 9> kBesselScale = {0.0,          1.0,          0.5773502692, 0.4030076571, 0.3086066999,
                                                0.2496411504, 0.2093977333, 0.1802208568, 0.1581178777};
constexpr std::array<std::array<double, 4>, 9> kBesselInverseQ = {{
    {0.0, 0.0, 0.0, 0.0},
    {1.0, 0.0, 0.0, 0.0},
    {1.7320508076, 0.0, 0.0, 0.0},
    {1.4470803599, 0.0, 0.0, 0.0},
    {1.9159489237, 1.2414059301, 0.0, 0.0},
    {1.7745107195, 1.0911344114, 0.0, 0.0},
    {1.9595631418, 1.6361402521, 0.9772172032, 0.0},
    {1.8784433114, 1.5132682086, 0.8878963849, 0.0},
    {1.9763194659, 1.7869614419, 1.4067624418, 0.8158806765},
}};
constexpr std::array<std::array<double, 4>, 9> kBesselFrequency = {{
    {0.0, 0.0, 0.0, 0.0},
    {1.0, 0.0, 0.0, 0.0},
    {1.7320508076, 0.0, 0.0, 0.0},
    {2.5415414011, 0.0, 0.0, 0.0},
    {3.0232649388, 3.3893657927, 0.0, 0.0},
    {3.7778936609, 4.2610228013, 0.0, 0.0},
    {4.3360270513, 4.5664891522, 5.1491771521, 0.0},
    {5.0662061498, 5.3792700335, 6.0495276805, 0.0},
    {5.6548408694, 5.8253532155, 6.2104149036, 6.9593116508},
}};
// Frequency factor of the first-order section of an odd Bessel order, by its section index.
constexpr std::array<double, 4> kBesselFirstOrder = {1.0, 2.3221853546, 3.6467385953, 4.9717868586};
// Linkwitz-Riley 1/Q per section, rows indexed by n div 2.
constexpr std::array<std::array<double, 4>, 5> kLinkwitzRileyInverseQ = {{
    {0.0, 0.0, 0.0, 0.0},
    {2.0, 0.0, 0.0, 0.0},
    {std::numbers::sqrt2, std::numbers::sqrt2, 0.0, 0.0},
    {2.0, 1.0, 1.0, 0.0},
    {1.8477590650, 0.7653668647, 1.8477590650, 0.7653668647},
}};

double ClampOmega(double w) { return std::clamp(w, kMinOmega, kMaxOmega); }

// A Bessel factor moves a high-pass section down and a low-pass section up.
double ScaleOmega(double w, double factor, FilterSide side) {
  return side == FilterSide::kHighPass ? w / factor : w * factor;
}

double InverseQ(int type, int n, int s) {
  switch (type) {
    case kFilterTypeFixedQ: return 1.0;
    // Worked numbers: for n = 4, s = 0 gives 2 sin(3pi/8) ≈ 1.848 and s = 1 gives 2 sin(pi/8) ≈
    // 0.765. For n = 3, s = 0 gives 2 sin(pi/6) = 1.
    case kFilterTypeButterworth: return 2.0 * std::sin(((n / 2 - 1 - s) * 2 + 1) * std::numbers::pi / (2.0 * n));
    // The row is n / 2, so this relies on EffectiveCrossoverOrder making the order even below the
    // maximum.
    case kFilterTypeLinkwitzRiley: return kLinkwitzRileyInverseQ[static_cast<size_t>(n / 2)][static_cast<size_t>(s)];
    case kFilterTypeBessel: return kBesselInverseQ[static_cast<size_t>(n)][static_cast<size_t>(s)];
    // An unknown type gets a 1/Q of 0.
    default: return 0.0;
  }
}

}  // namespace

int EffectiveCrossoverOrder(int order, int type) {
  int n = order;
  if (type == kFilterTypeFixedQ) {
    // Fixed Q is always one second-order section, whatever order was asked for.
    n = 2;
  } else if (type == kFilterTypeLinkwitzRiley && n % 2 != 0 && n < kMaxCrossoverOrder) {
    n += 1;
  }
  return std::clamp(n, kMinCrossoverOrder, kMaxCrossoverOrder);
}

CrossoverSections DesignCrossoverSections(FilterSide side, double fc, int order, int type) {
  const int n = EffectiveCrossoverOrder(order, type);
  // The clamp keeps w between kMinOmega and kMaxOmega before any section uses it.
  const double omega = ClampOmega(2.0 * std::numbers::pi * fc / kDesignSampleRate);
  CrossoverSections out;
  int remaining = n;
  for (int s = 0; s < kMaxCrossoverSections; ++s) {
    const auto i = static_cast<size_t>(s);
    double ws = omega;
    if (type == kFilterTypeBessel) ws = ScaleOmega(omega, kBesselScale[static_cast<size_t>(n)], side);
    if (remaining == 0) {
      out.q[i] = 0.0;
      // An unused slot still records cos w, with q at 0, so every field is set.
      out.cosw[i] = std::cos(ws);
      out.kind[i] = SectionKind::kUnused;
    } else if (remaining == 1) {
      // For example, order 3 gives a second-order section at s = 0 (remaining 3 to 1) and then
      // this first-order section at s = 1. The Bessel factor is looked up by that section index.
      if (type == kFilterTypeBessel) ws = ClampOmega(ScaleOmega(ws, kBesselFirstOrder[i], side));
      const double c = std::cos(ws);
      const double sn = std::sin(ws);
      // This pole term becomes a1 of the first-order biquad.
      out.q[i] = (c + sn - 1.0) / (c - sn - 1.0);
      out.cosw[i] = c;
      out.kind[i] = SectionKind::kFirstOrder;
      remaining = 0;
    } else {
      const double d = InverseQ(type, n, s);
      if (type == kFilterTypeBessel) {
        ws = ClampOmega(ScaleOmega(ws, kBesselFrequency[static_cast<size_t>(n)][i], side));
      }
      const double sd = std::sin(ws) * d;
      // With sd / 2 = sin w / (2Q), q is a2 = (1 - sd/2) / (1 + sd/2), and a1 is later derived
      // from it as -(1 + q) cos w.
      out.q[i] = (2.0 - sd) / (2.0 + sd);
      out.cosw[i] = std::cos(ws);
      out.kind[i] = SectionKind::kSecondOrder;
      remaining -= 2;
    }
  }
  return out;
}

std::optional<Biquad> CrossoverSectionBiquad(const CrossoverSections& sections, FilterSide side, int s) {
  if (s < 0 || s >= kMaxCrossoverSections) return std::nullopt;
  const auto i = static_cast<size_t>(s);
  const double q = sections.q[i];
  const double cw = sections.cosw[i];
  const bool high = side == FilterSide::kHighPass;
  Biquad f;
  switch (sections.kind[i]) {
    case SectionKind::kSecondOrder: {
      // This gain makes the high-pass exactly 1 at w = pi and the low-pass exactly 1 at w = 0. For
      // example, at z = -1 the high-pass numerator sums to 4g = (1 + q)(1 + cw), which equals its
      // denominator.
      const double g = (1.0 + q) * (high ? 1.0 + cw : 1.0 - cw) / 4.0;
      f.b = {g, high ? -2.0 * g : 2.0 * g, g};
      f.a = {1.0, -(1.0 + q) * cw, q};
      return f;
    }
    case SectionKind::kFirstOrder: {
      // Unity at the passband edge again: at z = -1 the high-pass gives (1 - q) / (1 - q), and at
      // z = 1 the low-pass gives (1 + q) / (1 + q).
      const double g = high ? (1.0 - q) / 2.0 : (1.0 + q) / 2.0;
      f.b = {g, high ? -g : g, 0.0};
      f.a = {1.0, q, 0.0};
      return f;
    }
    case SectionKind::kUnused: break;
  }
  // Unused slots and out-of-range indexes give no biquad, so callers skip them.
  return std::nullopt;
}

}  // namespace rm
