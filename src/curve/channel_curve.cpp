#include "curve/channel_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "curve/frequency_grid.h"
#include "curve/response.h"
#include "curve/section_eval.h"

namespace rm {

CurveGrid::CurveGrid(double sampleRate, int count)
    : sampleRate_(sampleRate), freq_(static_cast<size_t>(std::max(count, 2))) {
  ComputeFrequencyGrid(sampleRate, freq_);
  const double halfRate = freq_[freq_.size() - 2];
  cos_.resize(freq_.size());
  sin_.resize(freq_.size());
  for (size_t k = 0; k < freq_.size(); ++k) {
    // The same expression as EvaluateResponse, so both see the same rotation per point.
    const double w = 2.0 * std::numbers::pi * freq_[k] / (2.0 * halfRate);
    cos_[k] = std::cos(w);
    sin_[k] = std::sin(w);
  }
}

bool ComputeChannelCurveReference(const ChannelCurveParams& params, double sampleRate, std::span<const double> grid,
                                  std::span<double> outDb, std::span<double> outPhaseDisplay) {
  const size_t n = grid.size();
  if (n < 2 || outDb.size() < n || outPhaseDisplay.size() < n) return false;
  std::vector<double> hpDb(n, 0.0), hpPhase(n, 0.0), lpDb(n, 0.0), lpPhase(n, 0.0);
  if (!params.hp.bypass) {
    ComputeCrossoverResponse(FilterSide::kHighPass, params.hp.fc, params.hp.order, params.hp.type, grid, hpDb,
                             hpPhase);
  }
  if (!params.lp.bypass) {
    ComputeCrossoverResponse(FilterSide::kLowPass, params.lp.fc, params.lp.order, params.lp.type, grid, lpDb,
                             lpPhase);
  }
  for (size_t k = 0; k < n; ++k) {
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
  for (size_t k = 0; k < n; ++k) outPhaseDisplay[k] = PhaseToDisplay(outPhaseDisplay[k]);
  return true;
}

ChannelCurveEngine::ChannelCurveEngine(const CurveGrid& grid) : grid_(grid) {}

void ChannelCurveEngine::Invalidate() {
  valid_ = false;
  restValid_ = false;
}

void ChannelCurveEngine::BuildSection(const Biquad& f, SectionResponse& out) const {
  const size_t n = grid_.size();
  out.re.resize(n);
  out.im.resize(n);
  const double* c = grid_.Cosines().data();
  const double* s = grid_.Sines().data();
  bool anyFloor = false;
  for (size_t k = 0; k < n; ++k) {
    const ComplexValue h = EvaluateSectionAt(f, c[k], s[k]);
    const bool above = PowerOf(h) > kFloorPower;
    anyFloor |= !above;
    out.re[k] = above ? h.re : 1.0;
    out.im[k] = above ? h.im : 0.0;
  }
  out.floorDb.clear();
  if (!anyFloor) return;
  // Rare (deep stop bands only): record which points sit at the floor.
  out.floorDb.assign(n, 0.0);
  for (size_t k = 0; k < n; ++k) {
    if (PowerOf(EvaluateSectionAt(f, c[k], s[k])) <= kFloorPower) out.floorDb[k] = kFloorDb;
  }
}

void ChannelCurveEngine::BuildFilter(FilterSide side, const CrossoverFilterParams& p, Group& out) const {
  out.sections.clear();
  if (p.bypass) return;
  const CrossoverSections design = DesignCrossoverSections(side, p.fc, p.order, p.type);
  for (int s = 0; s < kMaxCrossoverSections; ++s) {
    const auto section = CrossoverSectionBiquad(design, side, s);
    if (!section) continue;
    out.sections.emplace_back();
    BuildSection(*section, out.sections.back());
  }
}

void ChannelCurveEngine::BuildBand(const CurveBandParams& p, Group& out) const {
  out.sections.clear();
  // A peaking band of 0 dB has identical numerator and denominator: exactly 1 everywhere.
  if (p.type != kBandTypeAllpass && p.gainDb == 0.0) return;
  out.sections.emplace_back();
  BuildSection(DesignBand(grid_.sample_rate(), p.freq, p.gainDb, p.q, p.type), out.sections.back());
}

void ChannelCurveEngine::ResetProduct(Product& p) const {
  const size_t n = grid_.size();
  p.re.assign(n, 1.0);
  p.im.assign(n, 0.0);
  p.floorDb.assign(n, 0.0);
  p.hasFloor = false;
}

void ChannelCurveEngine::MultiplyGroup(const Group& g, Product& p) {
  const size_t n = p.re.size();
  double* __restrict pr = p.re.data();
  double* __restrict pi = p.im.data();
  for (const SectionResponse& s : g.sections) {
    const double* __restrict hr = s.re.data();
    const double* __restrict hi = s.im.data();
    for (size_t k = 0; k < n; ++k) {
      const double r = pr[k] * hr[k] - pi[k] * hi[k];
      pi[k] = pr[k] * hi[k] + pi[k] * hr[k];
      pr[k] = r;
    }
    if (!s.floorDb.empty()) {
      for (size_t k = 0; k < n; ++k) p.floorDb[k] += s.floorDb[k];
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
  for (size_t i = 0; i < GroupCount(); ++i) {
    if (i != skipped) MultiplyGroup(GroupAt(i), p);
  }
}

void ChannelCurveEngine::WriteTotals(const Product& p, std::span<double> outDb, std::span<double> outPhase) const {
  const size_t n = grid_.size();
  for (size_t k = 0; k < n; ++k) {
    outDb[k] = 10.0 * std::log10(p.re[k] * p.re[k] + p.im[k] * p.im[k]) + p.floorDb[k];
    outPhase[k] = PhaseToDisplay(std::atan2(p.im[k], p.re[k]));
  }
}

bool ChannelCurveEngine::Compute(const ChannelCurveParams& params, std::span<double> outDb,
                                 std::span<double> outPhaseDisplay) {
  const size_t n = grid_.size();
  if (outDb.size() < n || outPhaseDisplay.size() < n) return false;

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
  bands_.resize(params.bands.size());
  bandKeys_.resize(params.bands.size());
  for (size_t j = 0; j < params.bands.size(); ++j) {
    if (sameShape && bandKeys_[j] == params.bands[j]) continue;
    BuildBand(params.bands[j], bands_[j]);
    bandKeys_[j] = params.bands[j];
    changed.push_back(2 + j);
  }
  valid_ = true;

  if (sameShape && changed.empty() && lastDb_.size() == n) {
    std::copy(lastDb_.begin(), lastDb_.end(), outDb.begin());
    std::copy(lastPhase_.begin(), lastPhase_.end(), outPhaseDisplay.begin());
    return true;
  }
  if (sameShape && changed.size() == 1) {
    // One band or filter changed: reuse the product of all the others.
    const size_t g = changed.front();
    if (!restValid_ || restGroup_ != g) {
      ResetProduct(rest_);
      MultiplyAllExcept(g, rest_);
      restGroup_ = g;
      restValid_ = true;
    }
    total_ = rest_;
    MultiplyGroup(GroupAt(g), total_);
  } else {
    restValid_ = false;
    ResetProduct(total_);
    MultiplyAllExcept(GroupCount(), total_);
  }
  WriteTotals(total_, outDb, outPhaseDisplay);
  lastDb_.assign(outDb.begin(), outDb.begin() + static_cast<std::ptrdiff_t>(n));
  lastPhase_.assign(outPhaseDisplay.begin(), outPhaseDisplay.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

}  // namespace rm
