/*
 * Simulates an amplifier's calibration run and its measurement replies. start builds an ordered
 * list of status steps for the selected outputs, and each poll returns the current step as a
 * five-byte status (status, data, 0, progress, reason) and advances. The plan can inject a failure
 * at a chosen status, rename the first channel, or make polling go silent after a number of polls.
 * Spectrum, correction, per-channel and distance replies come from SimRandom seeded by seed_,
 * channel and a salt, so asking again for the same item returns the same values; each reply clips
 * its requested range with clip_range.
 */
#include "sim/calibration_run.h"

#include <algorithm>
#include <cmath>

#include "sim/payload_reader.h"
#include "sim/sim_random.h"

namespace rm::sim {

namespace {

uint8_t lo_byte(int v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

// Channels come from mask bits 0 to 9 in ascending order, and higher bits are ignored; with an
// empty mask the loop body never runs, so front() is never read on an empty list.
void CalibrationRun::start(uint16_t channel_mask, uint8_t eq_mode, const CalibrationPlan& plan) {
  plan_ = plan;
  eq_mode_ = eq_mode;
  channels_.clear();
  for (int c = 0; c < OUTPUTS; ++c)
    if (channel_mask & (1u << c)) channels_.push_back(c);
  steps_.clear();
  for (uint8_t s = CAL_START; s <= CAL_RTA; ++s) steps_.push_back({s, 0});
  for (int c : channels_) {
    // stray_channel changes only the channel number reported in the first channel's two steps, not
    // which channel is measured.
    const int named = (c == channels_.front() && plan.stray_channel >= 0) ? plan.stray_channel : c;
    steps_.push_back({CAL_RTA_UPDATE, static_cast<uint8_t>(named)});
    steps_.push_back({CAL_EQ_DATA_UPDATE, static_cast<uint8_t>(named)});
  }
  steps_.push_back({CAL_DATA_UPDATE, 0});
  steps_.push_back({CAL_DONE, 0});
  next_ = 0;
  running_ = true;
  result_ready_ = false;
  polls_ = 0;
  last_reply_ = {CAL_START, 0, 0, 0, 0};
}

void CalibrationRun::stop() {
  // Keeps the progress byte of the last reply; polls after a stop repeat this CAL_EXIT status.
  if (running_) last_reply_ = {CAL_EXIT, 0, 0, last_reply_[3], 0};
  running_ = false;
}

void CalibrationRun::power_off() {
  stop();
  // Clears the latched silence so the next run answers again.
  silent_ = false;
  plan_.silent_after_polls = -1;
}

std::vector<uint8_t> CalibrationRun::poll() {
  // The check comes before polls_ is counted: with silent_after_polls 2, polls one and two are
  // answered, and from the third on the reply is empty until power_off.
  if (silent_ || (plan_.silent_after_polls >= 0 && polls_ >= plan_.silent_after_polls)) {
    silent_ = true;
    return {};
  }
  ++polls_;
  if (!running_) return last_reply_;
  const Step step = steps_[next_];
  // steps_ always holds at least the two closing steps, so the divisor is never zero; with 11
  // steps the sixth poll (next_ 5) reports 50 and the last reports 100.
  const uint8_t progress = static_cast<uint8_t>(next_ * 100 / (steps_.size() - 1));
  // A failure stops the run without setting result_ready_ and reports fail_status with the plan's
  // reason in the last byte.
  if (plan_.fail_at >= 0 && step.status == plan_.fail_at) {
    running_ = false;
    last_reply_ = {plan_.fail_status, 0, 0, progress, plan_.reason};
    return last_reply_;
  }
  last_reply_ = {step.status, step.data, 0, progress, 0};
  if (next_ + 1 < steps_.size()) {
    ++next_;
  } else {
    running_ = false;  // done: later polls repeat the final status
    result_ready_ = true;
  }
  return last_reply_;
}

uint64_t CalibrationRun::channel_seed(int channel, uint64_t salt) const {
  return seed_ * 1000003ull + static_cast<uint64_t>(channel) * 7919ull + salt;
}

// The noise generator is salted per point, but the shape generator is not, so one channel's dip
// frequency is shared by all of its points; point 0 is 20 Hz, point 60 about 632 Hz and point 120
// is 20 kHz.
CalibrationRun::Point CalibrationRun::spectrum_point(int channel, int point) const {
  SimRandom rnd(channel_seed(channel, 0x5EC0000ull + static_cast<uint64_t>(point)));
  const double t = static_cast<double>(point) / (CAL_SPECTRUM_POINTS - 1);
  const double freq = 20.0 * std::pow(1000.0, t);
  // A speaker in a car: bass boost from the cabin, a dip in the midrange, roll-off at the top.
  SimRandom shape(channel_seed(channel, 0x5A4Eull));
  const double dip = shape.uniform(300.0, 3000.0);
  double level = 80.0 + 6.0 / (1.0 + std::pow(freq / 120.0, 2.0)) -
                 5.0 * std::exp(-std::pow(std::log(freq / dip), 2.0) / 0.3) -
                 8.0 / (1.0 + std::pow(12000.0 / freq, 4.0)) + rnd.uniform(-1.5, 1.5);
  return Point{static_cast<int32_t>(std::lround(freq * 100.0)), static_cast<int32_t>(std::lround(level * 100.0))};
}

std::array<uint8_t, EQ_BAND_BYTES> CalibrationRun::correction_band(int channel, int band) const {
  SimRandom rnd(channel_seed(channel, 0xC0EEull + static_cast<uint64_t>(band)));
  const uint16_t freq = band_frequency(band, CAL_EQ_BANDS);
  const int q_x100 = 70 + rnd.below(231);     // Q 0.70 … 3.00
  const int gain_x10 = -60 + rnd.below(121);  // −6.0 … +6.0 dB
  // For example, gain_x10 -25 (-2.5 dB) gives g 155, stored as bytes 15 and 5.
  const int g = gain_x10 + 180;               // gain + 18 in tenths
  return {static_cast<uint8_t>(freq >> 8),    lo_byte(freq),
          static_cast<uint8_t>(q_x100 / 100), static_cast<uint8_t>(q_x100 % 100),
          static_cast<uint8_t>(g / 10),       static_cast<uint8_t>(g % 10)};
}

std::vector<uint8_t> CalibrationRun::spectrum_reply(int channel, int first, int last) const {
  // A plan with 0 points makes every non-empty request unanswerable.
  const int points = std::clamp(plan_.spectrum_points, 0, static_cast<int>(CAL_SPECTRUM_POINTS));
  // One reply fits (57 - 3) / 5 = 10 points, so a request for 0 to 50 is answered with 0 to 9.
  const ClippedRange range = clip_range(first, last, points, 3, 5);
  if (!range.answerable) return {};
  last = range.last;
  std::vector<uint8_t> out = {lo_byte(channel), lo_byte(first), lo_byte(last)};
  for (int p = first; p <= last; ++p) {
    const Point pt = spectrum_point(channel, p);
    put_u16(out, static_cast<uint16_t>(pt.freq_x100 / 100));
    out.push_back(lo_byte(pt.freq_x100 % 100));
    out.push_back(lo_byte(pt.level_x100 / 100));  // signed integer part
    // Integer division truncates toward zero, so -1234 splits into -12 and -34.
    out.push_back(lo_byte(pt.level_x100 % 100));  // signed hundredths, same sign
  }
  return out;
}

std::vector<uint8_t> CalibrationRun::correction_reply(int channel, int first, int last) const {
  // Six-byte bands allow (57 - 3) / 6 = 9 bands per reply.
  const ClippedRange range = clip_range(first, last, CAL_EQ_BANDS, 3, EQ_BAND_BYTES);
  if (!range.answerable) return {};
  last = range.last;
  std::vector<uint8_t> out = {lo_byte(channel), lo_byte(first), lo_byte(last)};
  for (int b = first; b <= last; ++b) {
    const auto band = correction_band(channel, b);
    out.insert(out.end(), band.begin(), band.end());
  }
  return out;
}

std::vector<uint8_t> CalibrationRun::channel_bytes_reply(uint8_t sub, int first, int last) const {
  // The 55 one-byte entries that would fit exceed OUTPUTS, so only the channel count limits this
  // range.
  const ClippedRange range = clip_range(first, last, OUTPUTS, 2, 1);
  if (!range.answerable) return {};
  last = range.last;
  std::vector<uint8_t> out = {lo_byte(first), lo_byte(last)};
  for (int c = first; c <= last; ++c) {
    SimRandom rnd(channel_seed(c, 0xB17E00ull + sub));
    switch (sub) {
      case 21: out.push_back(static_cast<uint8_t>(rnd.below(13))); break;       // trim, dB
      case 23: out.push_back(static_cast<uint8_t>(1 + rnd.below(3))); break;    // speaker size
      case 24: out.push_back(static_cast<uint8_t>(rnd.below(8) == 0)); break;   // phase reversed
      case 25: out.push_back(static_cast<uint8_t>(70 + rnd.below(20))); break;  // level
      default: out.push_back(static_cast<uint8_t>(20 + rnd.below(15))); break;  // noise level
    }
  }
  return out;
}

std::vector<uint8_t> CalibrationRun::distance_reply(int first, int last) const {
  const ClippedRange range = clip_range(first, last, OUTPUTS, 2, 2);
  if (!range.answerable) return {};
  last = range.last;
  std::vector<uint8_t> out = {lo_byte(first), lo_byte(last)};
  for (int c = first; c <= last; ++c) {
    SimRandom rnd(channel_seed(c, 0xD157ull));
    const int cm = 40 + rnd.below(160);  // 0.40 … 2.00 m
    out.push_back(static_cast<uint8_t>(cm / 100));
    // For example, 137 cm is sent as 1 and 37.
    out.push_back(static_cast<uint8_t>(cm % 100));
  }
  return out;
}

}  // namespace rm::sim
