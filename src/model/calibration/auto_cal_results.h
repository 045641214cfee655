#pragma once
// What a calibration run reports per output, as it arrives one record at a time: the correction EQ
// (11 bands of frequency, Q and gain) and the measured spectrum (121 points of frequency and level),
// and the curves drawn from them. A channel's correction curve is the summed response of its bands
// on the curve grid; its spectrum is drawn relative to its own mean level, so that a measurement
// around 80 dB lies on the same level scale as the correction around 0 dB.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "model/calibration/auto_cal_choice.h"

namespace rm {

inline constexpr int kIrcEqBands = 11;
inline constexpr int kIrcSpectrumPoints = 121;
inline constexpr double kIrcSampleRate = 48000.0;

struct IrcBand {
  double gain = 0.0;  // dB
  double q = 1.0;
  int32_t freq = 1000;
  int type = 0;  // peaking
};

struct IrcPoint {
  double freq = 0.0;   // Hz
  double level = 0.0;  // dB
};

// The [first, last] ranges a channel's spectrum and correction EQ are asked for, in order.
struct IrcRange {
  uint8_t first;
  uint8_t last;
};
std::vector<IrcRange> SpectrumRequestRanges();
std::vector<IrcRange> EqRequestRanges();

class AutoCalResults {
 public:
  // Stores band `band` of a channel; true when it was the last band (10), the moment the
  // correction curve is redrawn. Records of outputs or bands outside the table are dropped (false).
  bool StoreBand(uint32_t channel, uint32_t band, int32_t freq, double q, double gain);
  // Stores point `point` of a channel's spectrum; true when it was point 120.
  bool StorePoint(uint32_t channel, uint32_t point, double freq, double level);

  bool EqComplete(int channel) const;
  bool SpectrumComplete(int channel) const;
  bool HasEq(int channel) const;
  bool HasSpectrum(int channel) const;
  const IrcBand& Band(int channel, int band) const;

  // Forgets everything (a new run).
  void Clear();

  // The summed response of the channel's bands on the curve grid (dB per grid point; flat when
  // no band has arrived).
  std::vector<double> CorrectionCurve(int channel) const;
  // The points of the channel's spectrum that have arrived, levels relative to their mean.
  std::vector<IrcPoint> SpectrumCurve(int channel) const;

 private:
  struct Channel {
    std::array<IrcBand, kIrcEqBands> bands{};
    std::array<IrcPoint, kIrcSpectrumPoints> points{};
    std::bitset<kIrcEqBands> bands_in;
    std::bitset<kIrcSpectrumPoints> points_in;
  };
  std::array<Channel, kAutoCalOutputs> channels_{};
};

// The frequencies of the curve grid CorrectionCurve answers on.
std::vector<double> AutoCalCurveFrequencies();

}  // namespace rm
