#pragma once
// Evaluation of one section at one point of the unit circle, shared by the per-call routines and
// the cached engine so that both see the very same per-section values.
#include "curve/curve_types.h"

namespace rm {

struct ComplexValue {
  double re = 1.0;
  double im = 0.0;
};

// H(e^jw) = (b0 + b1 z + b2 z^2) / (1 + a1 z + a2 z^2) with z = e^-jw = (c, -s), both polynomials
// by Horner's rule.
inline ComplexValue EvaluateSectionAt(const Biquad& f, double c, double s) {
  // b1 + b2 z, then b0 + z (b1 + b2 z); likewise for the denominator with a0 = 1.
  const double nr1 = f.b[1] + f.b[2] * c;
  const double ni1 = -f.b[2] * s;
  const double nr = f.b[0] + nr1 * c + ni1 * s;
  const double ni = ni1 * c - nr1 * s;
  const double dr1 = f.a[1] + f.a[2] * c;
  const double di1 = -f.a[2] * s;
  const double dr = 1.0 + dr1 * c + di1 * s;
  const double di = di1 * c - dr1 * s;
  const double den = dr * dr + di * di;
  return {(nr * dr + ni * di) / den, (ni * dr - nr * di) / den};
}

inline double PowerOf(ComplexValue h) { return h.re * h.re + h.im * h.im; }

}  // namespace rm
