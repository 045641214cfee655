#pragma once
// The amplifier's automatic room calibration. A run walks through the status codes of the
// measurement (start, speaker check, level, delay, trim, EQ, RTA, then per channel "spectrum
// ready" and "correction ready", then done) one step per status poll, so a test decides the pace,
// not the wall clock. Measured values are generated from a seed: plausible and repeatable.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/amp_profile.h"
#include "sim/amp_protocol.h"

namespace rm::sim {

// Status codes reported by the status poll.
enum CalStatus : uint8_t {
  CAL_START = 0,
  CAL_SPK_STATUS = 1,
  CAL_LEVEL = 2,
  CAL_DELAY = 3,
  CAL_TRIM = 4,
  CAL_EQ = 5,
  CAL_RTA = 6,
  CAL_RTA_UPDATE = 7,
  CAL_EQ_DATA_UPDATE = 8,
  CAL_DATA_UPDATE = 9,
  CAL_DONE = 10,
  CAL_FAIL = 11,
  CAL_EXIT = 12,
};

// What a test makes the run do besides succeeding.
struct CalibrationPlan {
  // When the run reaches fail_at (a status code), it reports fail_status with reason instead and
  // stays there. fail_at < 0: the run succeeds. A fail_status other than CAL_FAIL (or a reason past
  // the known ones) is an error report the host does not know.
  int fail_at = -1;
  uint8_t reason = 1;  // 1 = no microphone
  uint8_t fail_status = CAL_FAIL;
  // After this many answered status polls the device answers nothing at all any more (it hangs).
  int silent_after_polls = -1;
  // The spectrum-ready and correction-ready reports of the first chosen output name this output
  // instead (one that was not chosen).
  int stray_channel = -1;
  // Spectra end after this many points; requests past them are refused.
  int spectrum_points = CAL_SPECTRUM_POINTS;
};

class CalibrationRun {
 public:
  explicit CalibrationRun(uint64_t seed) : seed_(seed) {}

  void select_module(uint8_t module) { module_ = module; }
  uint8_t module() const { return module_; }
  void start(uint16_t channel_mask, uint8_t eq_mode, const CalibrationPlan& plan);
  void stop();
  // The device lost power: the run ends and a hung device answers again.
  void power_off();
  // Forgets the result (after apply or discard).
  void clear_result() { result_ready_ = false; }

  // Advances one step and returns the status reply payload: status, data, 0, progress, fail reason
  // (empty once the device has fallen silent).
  std::vector<uint8_t> poll();

  bool result_ready() const { return result_ready_; }
  bool running() const { return running_; }
  // The device hangs: set once silent_after_polls status polls have been answered.
  bool silent() const { return silent_; }
  const std::vector<int>& channels() const { return channels_; }
  uint8_t eq_mode() const { return eq_mode_; }

  // Reply payloads of the data requests; bands and channels are clipped to what exists and fits.
  std::vector<uint8_t> spectrum_reply(int channel, int first, int last) const;
  std::vector<uint8_t> correction_reply(int channel, int first, int last) const;
  // Per-channel byte values (trim, size, phase, level, noise level) for subcommands 21, 23 … 27.
  std::vector<uint8_t> channel_bytes_reply(uint8_t sub, int first, int last) const;
  std::vector<uint8_t> distance_reply(int first, int last) const;

  // Correction band b of an output, in the byte form of the output EQ (type 0).
  std::array<uint8_t, EQ_BAND_BYTES> correction_band(int channel, int band) const;
  // Spectrum point: frequency and level, both in hundredths.
  struct Point {
    int32_t freq_x100;
    int32_t level_x100;
  };
  Point spectrum_point(int channel, int point) const;

 private:
  struct Step {
    uint8_t status;
    uint8_t data;
  };
  uint64_t channel_seed(int channel, uint64_t salt) const;

  uint64_t seed_;
  uint8_t module_ = 0;
  uint8_t eq_mode_ = 0;
  CalibrationPlan plan_;
  std::vector<int> channels_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool running_ = false;
  bool result_ready_ = false;
  int polls_ = 0;
  bool silent_ = false;
  std::vector<uint8_t> last_reply_ = {CAL_EXIT, 0, 0, 0, 0};
};

}  // namespace rm::sim
