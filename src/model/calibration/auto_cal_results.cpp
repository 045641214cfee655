/*
 * Collects each output's correction bands and spectrum points in any order, with bitsets recording
 * which indices have arrived, and turns them into drawable curves. The range helpers split the 121
 * points and 11 bands into the chunks one reply can hold. StoreBand and StorePoint report the
 * final index so the caller knows when to redraw. CorrectionCurve passes the stored bands to the
 * shared channel-curve computation on a fixed 48 kHz grid.
 */
#include "model/calibration/auto_cal_results.h"

#include "curve/channel_curve.h"

namespace rm {
namespace {

// One request carries at most nine spectrum points or six bands in its reply.
constexpr int kPointsPerRequest = 9;
constexpr int kBandsPerRequest = 6;

// Splits 0 to count-1 into consecutive chunks, cutting the last one at count-1. Example: 121
// points at 9 per request give 14 ranges, ending at [117, 120]. Eleven bands at 6 per request give
// [0, 5] and [6, 10].
std::vector<IrcRange> ranges(int count, int per_request) {
  std::vector<IrcRange> out;
  for (int first = 0; first < count; first += per_request) {
    const int last = first + per_request - 1 < count - 1 ? first + per_request - 1 : count - 1;
    out.push_back({static_cast<uint8_t>(first), static_cast<uint8_t>(last)});
  }
  return out;
}

bool valid_channel(int channel) { return channel >= 0 && channel < kAutoCalOutputs; }

// Built once, on first use, and shared, so the curve values and the frequencies reported for them
// come from the same grid.
const CurveGrid& grid() {
  static const CurveGrid g(kIrcSampleRate);
  return g;
}

}  // namespace

std::vector<IrcRange> SpectrumRequestRanges() { return ranges(kIrcSpectrumPoints, kPointsPerRequest); }

std::vector<IrcRange> EqRequestRanges() { return ranges(kIrcEqBands, kBandsPerRequest); }

std::vector<double> AutoCalCurveFrequencies() {
  const auto f = grid().Frequencies();
  return {f.begin(), f.end()};
}

bool AutoCalResults::StoreBand(uint32_t channel, uint32_t band, int32_t freq, double q, double gain) {
  if (channel >= kAutoCalOutputs || band >= kIrcEqBands) return false;
  Channel& c = channels_[channel];
  c.bands[band] = IrcBand{gain, q, freq, 0};
  c.bands_in.set(band);
  // The true result depends on the index, not on a count of bands stored. Band 10 returns true
  // even when earlier bands are still missing, and it returns true again if it is repeated.
  return band == kIrcEqBands - 1;
}

bool AutoCalResults::StorePoint(uint32_t channel, uint32_t point, double freq, double level) {
  if (channel >= kAutoCalOutputs || point >= kIrcSpectrumPoints) return false;
  Channel& c = channels_[channel];
  c.points[point] = IrcPoint{freq, level};
  c.points_in.set(point);
  return point == kIrcSpectrumPoints - 1;
}

bool AutoCalResults::EqComplete(int channel) const {
  return valid_channel(channel) && channels_[static_cast<size_t>(channel)].bands_in.all();
}

bool AutoCalResults::SpectrumComplete(int channel) const {
  return valid_channel(channel) && channels_[static_cast<size_t>(channel)].points_in.all();
}

bool AutoCalResults::HasEq(int channel) const {
  return valid_channel(channel) && channels_[static_cast<size_t>(channel)].bands_in.any();
}

bool AutoCalResults::HasSpectrum(int channel) const {
  return valid_channel(channel) && channels_[static_cast<size_t>(channel)].points_in.any();
}

const IrcBand& AutoCalResults::Band(int channel, int band) const {
  static const IrcBand none{};
  if (!valid_channel(channel) || band < 0 || band >= kIrcEqBands) return none;
  return channels_[static_cast<size_t>(channel)].bands[static_cast<size_t>(band)];
}

void AutoCalResults::Clear() { channels_ = {}; }

std::vector<double> AutoCalResults::CorrectionCurve(int channel) const {
  std::vector<double> db(grid().size(), 0.0);
  if (!valid_channel(channel)) return db;
  const Channel& c = channels_[static_cast<size_t>(channel)];
  ChannelCurveParams params;  // crossovers stay bypassed: only the correction is drawn
  for (int b = 0; b < kIrcEqBands; ++b) {
    // Only bands that have arrived enter the sum.
    if (!c.bands_in.test(static_cast<size_t>(b))) continue;
    const IrcBand& band = c.bands[static_cast<size_t>(b)];
    params.bands.push_back(CurveBandParams{static_cast<double>(band.freq), band.gain, band.q, band.type});
  }
  std::vector<double> phase(grid().size(), 0.0);
  ComputeChannelCurveReference(params, kIrcSampleRate, grid().Frequencies(), db, phase);
  return db;
}

std::vector<IrcPoint> AutoCalResults::SpectrumCurve(int channel) const {
  std::vector<IrcPoint> out;
  if (!valid_channel(channel)) return out;
  const Channel& c = channels_[static_cast<size_t>(channel)];
  double sum = 0.0;
  for (int p = 0; p < kIrcSpectrumPoints; ++p) {
    if (!c.points_in.test(static_cast<size_t>(p))) continue;
    out.push_back(c.points[static_cast<size_t>(p)]);
    sum += out.back().level;
  }
  if (out.empty()) return out;
  // Example: received levels of 78, 80 and 82 dB have a mean of 80, so they are drawn at -2, 0 and
  // +2.
  const double mean = sum / static_cast<double>(out.size());
  for (IrcPoint& p : out) p.level -= mean;
  return out;
}

}  // namespace rm
