/*
 * Builds each section's complex response on a CurveGrid's stored angles and multiplies the
 * responses into one channel response. A slower reference path instead adds each section's dB and
 * raw phase. Compute compares each group's parameters with the keys kept from the previous call
 * and rebuilds only the groups that changed. It then does one of three things: returns the last
 * outputs, multiplies one changed group onto a kept product of all the others, or multiplies every
 * group afresh. Groups are addressed by index: 0 is the high-pass, 1 the low-pass, and 2 onward
 * the bands.
 */
#include "curve/channel_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "curve/frequency_grid.h"
#include "curve/response.h"

namespace rm {

CurveGrid::CurveGrid(double sampleRate, int count)
    : sampleRate_(sampleRate), freq_(static_cast<size_t>(std::max(count, 2))) {
  ComputeFrequencyGrid(sampleRate, freq_);
  // The second-to-last frequency is taken as half the rate, so w below is pi * f / halfRate, and
  // that point maps to w = pi.
  const double halfRate = freq_[freq_.size() - 2];
  cos_.resize(freq_.size());
  sin_.resize(freq_.size());
  cos2_.resize(freq_.size());
  sin2_.resize(freq_.size());
  for (size_t k = 0; k < freq_.size(); ++k) {
    // The same expression as EvaluateResponse, so both see the same rotation per point.
    const double w = 2.0 * std::numbers::pi * freq_[k] / (2.0 * halfRate);
    cos_[k] = std::cos(w);
    sin_[k] = std::sin(w);
    cos2_[k] = std::cos(2.0 * w);
    sin2_[k] = std::sin(2.0 * w);
  }
}

bool ComputeChannelCurveReference(const ChannelCurveParams& params, double sampleRate, std::span<const double> grid,
                                  std::span<double> outDb, std::span<double> outPhaseDisplay) {
  const size_t n = grid.size();
  // Returns before touching any output when there are fewer than 2 points or an output is short.
  if (n < 2 || outDb.size() < n || outPhaseDisplay.size() < n) return false;
  // A bypassed filter leaves its zeros here, so it adds 0 dB and 0 phase.
  std::vector<double> hpDb(n, 0.0), hpPhase(n, 0.0), lpDb(n, 0.0), lpPhase(n, 0.0);
  if (!params.hp.bypass) {
    ComputeCrossoverResponse(FilterSide::kHighPass, params.hp.fc, params.hp.order, params.hp.type, grid, hpDb, hpPhase);
  }
  if (!params.lp.bypass) {
    ComputeCrossoverResponse(FilterSide::kLowPass, params.lp.fc, params.lp.order, params.lp.type, grid, lpDb, lpPhase);
  }
  for (size_t k = 0; k < n; ++k) {
    // Adding dB and phase is the log form of multiplying the section responses.
    outDb[k] = hpDb[k] + lpDb[k];
    outPhaseDisplay[k] = hpPhase[k] + lpPhase[k];
  }
  std::vector<double> bandDb(n), bandPhase(n);
  for (const CurveBandParams& b : params.bands) {
    ComputeBandResponse(sampleRate, b.freq, b.gainDb, b.q, b.type, grid, bandDb, bandPhase);
    for (size_t k = 0; k < n; ++k) {
      outDb[k] += bandDb[k];
      outPhaseDisplay[k] += bandPhase[k];
    }
  }
  // The display conversion runs once, on the summed raw phase, not on each section.
  for (size_t k = 0; k < n; ++k) outPhaseDisplay[k] = PhaseToDisplay(outPhaseDisplay[k]);
  return true;
}

ChannelCurveEngine::ChannelCurveEngine(const CurveGrid& grid) : grid_(grid) {}

void ChannelCurveEngine::Invalidate() {
  // With valid_ false, the next Compute rebuilds every group and skips the kept-product path.
  valid_ = false;
  restValid_ = false;
}

namespace {

// The two hot loops are built for the baseline processor and, chosen at run time where the
// processor has it, for x86-64-v3 (AVX2, FMA): the binary stays portable. Sanitizer builds take the
// baseline only: the run-time choice runs before the sanitizer's own start-up and crashes under it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(RM_NO_TARGET_CLONES)
#define RM_CURVE_HOT __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define RM_CURVE_HOT
#endif

// H = N / D with z = e^-jw: N = b0 + b1 z + b2 z^2, D = 1 + a1 z + a2 z^2, on every point.
// Returns how many points are at the floor (|H|^2 not above it, which includes NaN as in the
// per-call routines).
RM_CURVE_HOT int EvaluateOnGrid(const Biquad& f, size_t n, const double* __restrict c1, const double* __restrict s1,
                                const double* __restrict c2, const double* __restrict s2, double* __restrict re,
                                double* __restrict im) {
  // Only a[1] and a[2] are read from the denominator, so a[0] is taken as 1.
  const double b0 = f.b[0], b1 = f.b[1], b2 = f.b[2], a1 = f.a[1], a2 = f.a[2];
  int floored = 0;
#pragma omp simd reduction(+ : floored)
  for (size_t k = 0; k < n; ++k) {
    // With z = e^-jw, z^k = cos kw - j sin kw: the cosines go into the real parts and the negated
    // sines into the imaginary parts.
    const double nr = b0 + b1 * c1[k] + b2 * c2[k];
    const double ni = -(b1 * s1[k] + b2 * s2[k]);
    const double dr = 1.0 + a1 * c1[k] + a2 * c2[k];
    const double di = -(a1 * s1[k] + a2 * s2[k]);
    // H = N * conj(D) / |D|^2, which needs one division per point.
    const double inv = 1.0 / (dr * dr + di * di);
    const double hr = (nr * dr + ni * di) * inv;
    const double hi = (ni * dr - nr * di) * inv;
    re[k] = hr;
    im[k] = hi;
    const double p = hr * hr + hi * hi;
    floored += p > kFloorPower ? 0 : 1;
  }
  return floored;
}

// Points at or below the floor power: their response becomes 1 and their -400 dB is recorded.
RM_CURVE_HOT void MarkFloor(size_t n, double* __restrict re, double* __restrict im, double* __restrict floorDb) {
#pragma omp simd
  for (size_t k = 0; k < n; ++k) {
    // The negated comparison also marks a NaN power as floored, matching EvaluateOnGrid's count.
    const bool floored = !(re[k] * re[k] + im[k] * im[k] > kFloorPower);
    floorDb[k] = floored ? kFloorDb : 0.0;
    // A floored point becomes 1 + 0j, so it leaves the product unchanged, and its loss travels
    // only in floorDb.
    re[k] = floored ? 1.0 : re[k];
    im[k] = floored ? 0.0 : im[k];
  }
}

RM_CURVE_HOT void AddInto(size_t n, double* __restrict sum, const double* __restrict add) {
#pragma omp simd
  for (size_t k = 0; k < n; ++k) sum[k] += add[k];
}

RM_CURVE_HOT void MultiplyInto(size_t n, double* __restrict pr, double* __restrict pi, const double* __restrict hr,
                               const double* __restrict hi) {
#pragma omp simd
  for (size_t k = 0; k < n; ++k) {
    // The real part goes into a temporary, because the imaginary update still needs the old pr[k].
    const double r = pr[k] * hr[k] - pi[k] * hi[k];
    pi[k] = pr[k] * hi[k] + pi[k] * hr[k];
    pr[k] = r;
  }
}

}  // namespace

void ChannelCurveEngine::BuildSection(const Biquad& f, SectionResponse& out) const {
  const size_t n = grid_.size();
  out.re.resize(n);
  out.im.resize(n);
  double* re = out.re.data();
  double* im = out.im.data();
  const int floored = EvaluateOnGrid(f, n, grid_.Cosines().data(), grid_.Sines().data(),
                                     grid_.DoubleAngleCosines().data(), grid_.DoubleAngleSines().data(), re, im);
  // An empty floorDb means no point of this section is floored, and MultiplyGroup tests exactly
  // that.
  out.floorDb.clear();
  if (floored == 0) return;
  // Deep stop bands only: points at the floor contribute -400 dB and no phase.
  out.floorDb.resize(n);
  MarkFloor(n, re, im, out.floorDb.data());
}

void ChannelCurveEngine::BuildFilter(FilterSide side, const CrossoverFilterParams& p, Group& out) const {
  // The section buffers are kept and refilled, so a drag allocates nothing.
  size_t used = 0;
  if (!p.bypass) {
    const CrossoverSections design = DesignCrossoverSections(side, p.fc, p.order, p.type);
    // Slots the design leaves unused give no biquad and are skipped. Only real sections advance
    // used, and any buffers past used stay allocated but are ignored.
    for (int s = 0; s < kMaxCrossoverSections; ++s) {
      const auto section = CrossoverSectionBiquad(design, side, s);
      if (!section) continue;
      // A buffer is added only when a filter needs more sections than this group has ever held.
      if (out.sections.size() <= used) out.sections.emplace_back();
      BuildSection(*section, out.sections[used++]);
    }
  }
  out.used = used;
}

void ChannelCurveEngine::BuildBand(const CurveBandParams& p, Group& out) const {
  // A peaking band of 0 dB has identical numerator and denominator: exactly 1 everywhere.
  if (p.type != kBandTypeAllpass && p.gainDb == 0.0) {
    out.used = 0;
    return;
  }
  if (out.sections.empty()) out.sections.emplace_back();
  BuildSection(DesignBand(grid_.sample_rate(), p.freq, p.gainDb, p.q, p.type), out.sections.front());
  out.used = 1;
}

void ChannelCurveEngine::ResetProduct(Product& p) const {
  const size_t n = grid_.size();
  p.re.assign(n, 1.0);
  p.im.assign(n, 0.0);
  // floorDb is sized but not zeroed. hasFloor false marks its contents as stale until
  // MultiplyGroup zeroes it on the first floored section.
  p.floorDb.resize(n);
  p.hasFloor = false;
}

void ChannelCurveEngine::MultiplyGroup(const Group& g, Product& p) {
  const size_t n = p.re.size();
  for (size_t i = 0; i < g.used; ++i) {
    const SectionResponse& s = g.sections[i];
    MultiplyInto(n, p.re.data(), p.im.data(), s.re.data(), s.im.data());
    if (!s.floorDb.empty()) {
      // Zeroed only on the first floored section, so the floors of later sections add up.
      if (!p.hasFloor) std::fill(p.floorDb.begin(), p.floorDb.end(), 0.0);
      AddInto(n, p.floorDb.data(), s.floorDb.data());
      p.hasFloor = true;
    }
  }
}

const ChannelCurveEngine::Group& ChannelCurveEngine::GroupAt(size_t i) const {
  if (i == 0) return hp_;
  if (i == 1) return lp_;
  return bands_[i - 2];
}

void ChannelCurveEngine::MultiplyAllExcept(size_t skipped, Product& p) const {
  // Passing GroupCount() as skipped matches no index, so every group is multiplied.
  for (size_t i = 0; i < GroupCount(); ++i) {
    if (i != skipped) MultiplyGroup(GroupAt(i), p);
  }
}

void ChannelCurveEngine::WriteTotals(const Product& p, std::span<double> outDb, std::span<double> outPhase) const {
  const size_t n = grid_.size();
  for (size_t k = 0; k < n; ++k) {
    // Floored factors are 1 in the product, so their dB is added here. For example, two sections
    // floored at one point add 2 * kFloorDb to the log of the rest.
    outDb[k] = 10.0 * std::log10(p.re[k] * p.re[k] + p.im[k] * p.im[k]) + (p.hasFloor ? p.floorDb[k] : 0.0);
    outPhase[k] = PhaseToDisplay(std::atan2(p.im[k], p.re[k]));
  }
}

bool ChannelCurveEngine::Compute(const ChannelCurveParams& params, std::span<double> outDb,
                                 std::span<double> outPhaseDisplay) {
  const size_t n = grid_.size();
  if (outDb.size() < n || outPhaseDisplay.size() < n) return false;

  // sameShape needs a valid cache and an unchanged band count. When bands are added or removed,
  // every band is rebuilt and the full product is taken.
  const bool sameShape = valid_ && bandKeys_.size() == params.bands.size();
  std::vector<size_t> changed;
  if (!valid_ || !(hpKey_ == params.hp)) {
    BuildFilter(FilterSide::kHighPass, params.hp, hp_);
    hpKey_ = params.hp;
    changed.push_back(0);
  }
  if (!valid_ || !(lpKey_ == params.lp)) {
    BuildFilter(FilterSide::kLowPass, params.lp, lp_);
    lpKey_ = params.lp;
    changed.push_back(1);
  }
  // The resize keeps existing band buffers. Any band past the old count is built in the loop below
  // because sameShape is false.
  bands_.resize(params.bands.size());
  bandKeys_.resize(params.bands.size());
  for (size_t j = 0; j < params.bands.size(); ++j) {
    if (sameShape && bandKeys_[j] == params.bands[j]) continue;
    BuildBand(params.bands[j], bands_[j]);
    bandKeys_[j] = params.bands[j];
    changed.push_back(2 + j);
  }
  valid_ = true;

  // Nothing changed since the last call, so the stored outputs are copied without multiplying.
  if (sameShape && changed.empty() && lastDb_.size() == n) {
    std::copy(lastDb_.begin(), lastDb_.end(), outDb.begin());
    std::copy(lastPhase_.begin(), lastPhase_.end(), outPhaseDisplay.begin());
    return true;
  }
  // For example, dragging band 3 gives changed = {5}. The first step multiplies groups 0-4 and 6
  // onward into rest_, and each later step with only group 5 changed reuses rest_ and multiplies
  // one group. A single change to another group rebuilds rest_.
  if (sameShape && changed.size() == 1) {
    // One band or filter changed: reuse the product of all the others.
    const size_t g = changed.front();
    if (!restValid_ || restGroup_ != g) {
      ResetProduct(rest_);
      MultiplyAllExcept(g, rest_);
      restGroup_ = g;
      restValid_ = true;
    }
    // Works on a copy, so rest_ stays the product of the others for the next step.
    total_ = rest_;
    MultiplyGroup(GroupAt(g), total_);
  } else {
    // With several groups changed, rest_ no longer matches any one skipped group.
    restValid_ = false;
    ResetProduct(total_);
    MultiplyAllExcept(GroupCount(), total_);
  }
  WriteTotals(total_, outDb, outPhaseDisplay);
  // Kept for the unchanged-parameters path above.
  lastDb_.assign(outDb.begin(), outDb.begin() + static_cast<std::ptrdiff_t>(n));
  lastPhase_.assign(outPhaseDisplay.begin(), outPhaseDisplay.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

std::vector<Biquad> ChannelSections(const ChannelCurveParams& params) {
  std::vector<Biquad> out;
  // The high-pass comes first, then the low-pass; a bypassed filter adds no sections.
  for (auto [side, f] : {std::pair{FilterSide::kHighPass, params.hp}, std::pair{FilterSide::kLowPass, params.lp}}) {
    if (f.bypass) continue;
    const CrossoverSections s = DesignCrossoverSections(side, f.fc, f.order, f.type);
    for (int i = 0; i < kMaxCrossoverSections; ++i) {
      if (auto b = CrossoverSectionBiquad(s, side, i)) out.push_back(*b);
    }
  }
  for (const CurveBandParams& b : params.bands)
    out.push_back(DesignBand(kCurveSampleRate, b.freq, b.gainDb, b.q, b.type));
  return out;
}

}  // namespace rm
