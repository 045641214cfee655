#pragma once
// The total response of one output channel: high-pass, low-pass and every equaliser band in use,
// magnitude in dB and phase in display units on the fixed grid.
//
// Two implementations give the same figures:
// - ComputeChannelCurveReference evaluates every section point by point with the per-call routines
//   (cosine and sine per point and section, one log10 and one atan2 per point and section);
// - ChannelCurveEngine keeps each section's complex response on the fixed grid, multiplies the
//   cached responses and takes one log10 and one atan2 per point. A section whose parameters did
//   not change is not evaluated again, and while a single band or filter keeps changing (a drag)
//   the product of all other sections is kept as well.
// The engine evaluates each section in direct form on the cached cos w, sin w, cos 2w and sin 2w of
// every point (no dependency chain, so the compiler can vectorise it); the figures agree with the
// reference to rounding. Sections at the -400 dB floor are counted, not multiplied, so the floor
// behaves as in the reference.
#include <span>
#include <vector>

#include "curve/crossover_design.h"
#include "curve/curve_types.h"

namespace rm {

struct CrossoverFilterParams {
  double fc = 20.0;
  int order = 0;
  int type = 0;
  bool bypass = true;  // a bypassed filter adds exactly 0 dB and 0 phase
  bool operator==(const CrossoverFilterParams&) const = default;
};

// One band as the curve sees it: the gain is already 0 when the band is disabled or the channel's
// equaliser is bypassed.
struct CurveBandParams {
  double freq = 1000.0;
  double gainDb = 0.0;
  double q = 1.0;
  int type = 0;
  bool operator==(const CurveBandParams&) const = default;
};

struct ChannelCurveParams {
  CrossoverFilterParams hp;
  CrossoverFilterParams lp;
  std::vector<CurveBandParams> bands;
};

// The fixed grid with the cosine and sine of each point's angular frequency w and of 2w, computed once.
class CurveGrid {
 public:
  explicit CurveGrid(double sampleRate = kCurveSampleRate, int count = kCurvePointCount);
  std::span<const double> Frequencies() const { return freq_; }
  std::span<const double> Cosines() const { return cos_; }
  std::span<const double> Sines() const { return sin_; }
  std::span<const double> DoubleAngleCosines() const { return cos2_; }
  std::span<const double> DoubleAngleSines() const { return sin2_; }
  size_t size() const { return freq_.size(); }
  double sample_rate() const { return sampleRate_; }

 private:
  double sampleRate_;
  std::vector<double> freq_, cos_, sin_, cos2_, sin2_;
};

// Every designed section of a channel (high-pass, low-pass, then the bands at kCurveSampleRate),
// for evaluations outside the engine such as accuracy checks against higher precision.
std::vector<Biquad> ChannelSections(const ChannelCurveParams& params);

// Reference computation with the per-call routines. outDb and outPhase must hold grid.size()
// values; returns false otherwise. Bands are designed at sampleRate.
bool ComputeChannelCurveReference(const ChannelCurveParams& params, double sampleRate, std::span<const double> grid,
                                  std::span<double> outDb, std::span<double> outPhaseDisplay);

class ChannelCurveEngine {
 public:
  // The grid must outlive the engine.
  explicit ChannelCurveEngine(const CurveGrid& grid);

  // Writes the channel's total magnitude (dB) and phase (display units). Returns false (outputs
  // untouched) when an output is shorter than the grid.
  bool Compute(const ChannelCurveParams& params, std::span<double> outDb, std::span<double> outPhaseDisplay);

  // Forgets every cached response (the next Compute evaluates all sections).
  void Invalidate();

 private:
  // Complex response of one section per grid point; a point at the floor holds 1 and is counted
  // in floorDb instead.
  struct SectionResponse {
    std::vector<double> re, im, floorDb;
  };
  // A crossover filter (up to four sections) or one band (one section, none when it is flat).
  struct Group {
    std::vector<SectionResponse> sections;  // buffers, reused
    size_t used = 0;                        // sections in use
  };
  struct Product {
    std::vector<double> re, im, floorDb;  // floorDb is meaningful only while hasFloor
    bool hasFloor = false;
  };

  void BuildSection(const Biquad& f, SectionResponse& out) const;
  void BuildFilter(FilterSide side, const CrossoverFilterParams& p, Group& out) const;
  void BuildBand(const CurveBandParams& p, Group& out) const;
  void ResetProduct(Product& p) const;
  static void MultiplyGroup(const Group& g, Product& p);
  void MultiplyAllExcept(size_t skipped, Product& p) const;
  void WriteTotals(const Product& p, std::span<double> outDb, std::span<double> outPhase) const;
  size_t GroupCount() const { return 2 + bands_.size(); }
  const Group& GroupAt(size_t i) const;

  const CurveGrid& grid_;
  bool valid_ = false;
  CrossoverFilterParams hpKey_, lpKey_;
  std::vector<CurveBandParams> bandKeys_;
  Group hp_, lp_;
  std::vector<Group> bands_;
  // Product of every group but restGroup_, valid while only that group keeps changing.
  Product rest_;
  size_t restGroup_ = 0;
  bool restValid_ = false;
  Product total_;
  std::vector<double> lastDb_, lastPhase_;
};

}  // namespace rm
