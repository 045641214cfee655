// The calibration run: statuses advance per poll, data per channel, apply/discard, failures,
// and repeatable measured values.
#include <gtest/gtest.h>

#include "raw_host.h"

namespace rm::sim::test {
namespace {

// Drives the amplifier's calibration run through a raw host, with requests to DSP sub 19 to start,
// stop, apply, discard and poll, and requests to other DSP subs for spectrum, correction, live EQ,
// noise and clip data. start() begins a run for a bit mask of outputs. run_to_end() then polls
// until a status at or above CAL_DONE, so each test sees the run as an ordered list of Poll
// records. Calibration plans set on the fixture's amplifier before start() inject failures, odd
// statuses, stray outputs, short spectra and silence.
struct Poll {
  uint8_t status;
  uint8_t data;
  uint8_t progress;
  uint8_t reason;
};

class AmpCalibration : public ::testing::Test {
 protected:
  // Every test needs an open handle, and a failed open stops the test before any request is sent.
  void SetUp() override { ASSERT_TRUE(host.open()); }
  void start(uint16_t mask) {
    EXPECT_EQ(hex(host.ask(CLS_DSP, 30, OPC_SET, bytes({7})).payload), hex({STATUS_READY}));
    // The mask goes big-endian into the two bytes after the leading 1, so 0x0010 sends 1, 0x00,
    // 0x10, 0. In the tests below, first bytes 0, 2 and 3 on this sub stop, apply and discard.
    EXPECT_EQ(hex(host.ask(CLS_DSP, 19, OPC_SET, bytes({1, mask >> 8, mask & 0xFF, 0})).payload), hex({STATUS_READY}));
  }
  Poll poll() {
    const auto p = host.ask(CLS_DSP, 19, OPC_GET).payload;
    EXPECT_EQ(p.size(), 5u);
    // Reply byte 2 is not kept. A reply of the wrong size fails the expectation above and yields
    // an all-zero Poll, so callers still get a record.
    return p.size() == 5 ? Poll{p[0], p[1], p[3], p[4]} : Poll{};
  }
  std::vector<Poll> run_to_end() {
    std::vector<Poll> polls;
    // At most 100 polls, so a run that never ends cannot loop forever. The failure tests rely on
    // CAL_FAIL ending the loop.
    for (int i = 0; i < 100; ++i) {
      polls.push_back(poll());
      if (polls.back().status >= CAL_DONE) break;
    }
    return polls;
  }

  ManualClock clock;
  VirtualAmplifier amp{clock, fast_options()};
  RawHost host{amp};
};

TEST_F(AmpCalibration, RunWalksThroughEveryStatusToDone) {
  // Bits 0 and 1 select outputs 0 and 1.
  start(0x0003);
  const auto polls = run_to_end();
  std::vector<std::pair<int, int>> seen;
  for (const Poll& p : polls) seen.emplace_back(p.status, p.data);
  // Statuses 7 and 8 repeat once per selected output, with the output index as data. Every other
  // status appears once, with data 0.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                                     {7, 0}, {8, 0}, {7, 1}, {8, 1}, {9, 0}, {10, 0}};
  EXPECT_EQ(seen, expected);
  for (size_t i = 1; i < polls.size(); ++i) EXPECT_GE(polls[i].progress, polls[i - 1].progress);
  EXPECT_EQ(polls.back().progress, 100);
  EXPECT_EQ(poll().status, CAL_DONE);  // stays done
}

TEST_F(AmpCalibration, SpectrumHas121RisingPointsAtPlausibleLevels) {
  start(0x0001);
  std::vector<std::pair<double, double>> points;
  // Nine-point windows start at 0, 9, … 117. The last window, 117..120, holds four points, so 13
  // full windows plus 4 points make 121.
  for (int first = 0; first <= 120; first += 9) {
    const int last = std::min(first + 8, 120);
    const auto p = host.ask(CLS_DSP, 26, OPC_GET, bytes({0, first, last})).payload;
    ASSERT_EQ(p.size(), 3u + 5u * static_cast<size_t>(last - first + 1));
    EXPECT_EQ(p[1], first);
    EXPECT_EQ(p[2], last);
    for (size_t k = 3; k < p.size(); k += 5) {
      // The frequency is a big-endian whole part plus hundredths, so 0x4E, 0x20, 0 gives 20000.00.
      const double freq = (p[k] << 8 | p[k + 1]) + p[k + 2] / 100.0;
      // Both level bytes are signed, so 70 and 25 give 70.25, and negative bytes subtract.
      const double level = static_cast<int8_t>(p[k + 3]) + static_cast<int8_t>(p[k + 4]) / 100.0;
      points.emplace_back(freq, level);
    }
  }
  ASSERT_EQ(points.size(), 121u);
  EXPECT_NEAR(points.front().first, 20.0, 0.5);
  EXPECT_NEAR(points.back().first, 20000.0, 1.0);
  for (size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].first, points[i - 1].first);
  for (const auto& [f, level] : points) {
    EXPECT_GT(level, 55.0) << f;
    EXPECT_LT(level, 100.0) << f;
  }
}

TEST_F(AmpCalibration, CorrectionHasElevenBandsWithinSixDb) {
  start(0x0001);
  // Bands 0..5 and 6..10 of output 0 arrive in two requests, each a three-byte header followed by
  // six bytes per band.
  const auto a = host.ask(CLS_DSP, 22, OPC_GET, bytes({0, 0, 5})).payload;
  const auto b = host.ask(CLS_DSP, 22, OPC_GET, bytes({0, 6, 10})).payload;
  ASSERT_EQ(a.size(), 3u + 6 * 6);
  ASSERT_EQ(b.size(), 3u + 5 * 6);
  std::vector<uint8_t> bands(a.begin() + 3, a.end());
  bands.insert(bands.end(), b.begin() + 3, b.end());
  for (size_t k = 0; k < bands.size(); k += 6) {
    // Q is a whole part plus hundredths, and gain is a whole part plus tenths less 18, so bytes
    // 18, 0 mean 0 dB and 12, 0 mean -6 dB. The first two bytes of each band are not checked.
    const double q = bands[k + 2] + bands[k + 3] / 100.0;
    const double gain = bands[k + 4] + bands[k + 5] / 10.0 - 18.0;
    EXPECT_GE(q, 0.7);
    EXPECT_LE(q, 3.0);
    EXPECT_GE(gain, -6.0);
    EXPECT_LE(gain, 6.0);
  }
}

TEST_F(AmpCalibration, MeasurementsDependOnlyOnTheSeed) {
  // Each call builds a fresh amplifier on the shared clock, changing only the seed, and reads
  // points 0..8 of output 2 without starting a run.
  auto spectrum = [&](uint64_t seed) {
    AmpOptions o = fast_options();
    o.seed = seed;
    VirtualAmplifier other(clock, o);
    RawHost h(other);
    EXPECT_TRUE(h.open());
    return h.ask(CLS_DSP, 26, OPC_GET, bytes({2, 0, 8})).payload;
  };
  EXPECT_EQ(hex(spectrum(7)), hex(spectrum(7)));
  EXPECT_NE(hex(spectrum(7)), hex(spectrum(8)));
}

TEST_F(AmpCalibration, ApplyWritesCorrectionIntoLiveEq) {
  start(0x0010);  // output 4
  run_to_end();
  // The correction for bands 0..5 of output 4 is read before applying, so it can be compared with
  // the live EQ afterwards.
  const auto correction = host.ask(CLS_DSP, 22, OPC_GET, bytes({4, 0, 5})).payload;
  EXPECT_EQ(hex(host.ask(CLS_DSP, 19, OPC_SET, bytes({2, 0, 0, 0})).payload), hex({STATUS_READY}));
  // The live EQ reply has five echoed header bytes, then the same six-byte band layout as the
  // correction: 6 bands make 36 bytes.
  const auto eq = host.ask(CLS_DSP, 6, OPC_GET, bytes({0, 0, 4, 0, 5})).payload;
  ASSERT_EQ(eq.size(), 5u + 36);
  EXPECT_EQ(hex(std::vector<uint8_t>(eq.begin() + 5, eq.end())),
            hex(std::vector<uint8_t>(correction.begin() + 3, correction.end())));
}

TEST_F(AmpCalibration, DiscardLeavesLiveEqAlone) {
  // The snapshot is taken before any run, so the comparison covers everything the run and both
  // commands could touch.
  const auto before = host.ask(CLS_DSP, 6, OPC_GET, bytes({0, 0, 4, 0, 5})).payload;
  start(0x0010);
  run_to_end();
  host.ask(CLS_DSP, 19, OPC_SET, bytes({3, 0, 0, 0}));
  host.ask(CLS_DSP, 19, OPC_SET, bytes({2, 0, 0, 0}));  // nothing left to apply
  EXPECT_EQ(hex(host.ask(CLS_DSP, 6, OPC_GET, bytes({0, 0, 4, 0, 5})).payload), hex(before));
}

TEST_F(AmpCalibration, ConfiguredFailureStopsTheRunWithItsReason) {
  struct Case {
    int fail_at;
    uint8_t reason;
  };
  // The fixture amplifier is reused, so each case sets its own plan and starts a new run.
  for (const Case c : {Case{CAL_START, 1}, Case{CAL_DELAY, 3}, Case{CAL_EQ_DATA_UPDATE, 5}, Case{CAL_LEVEL, 7}}) {
    amp.set_calibration_plan(CalibrationPlan{c.fail_at, c.reason});
    start(0x0001);
    const auto polls = run_to_end();
    EXPECT_EQ(polls.back().status, CAL_FAIL);
    EXPECT_EQ(polls.back().reason, c.reason);
    // Every poll before the last shows a status below the failing step, so the failing step itself
    // is never reported.
    for (size_t i = 0; i + 1 < polls.size(); ++i) EXPECT_LT(polls[i].status, c.fail_at);
  }
}

// The odd behaviour a plan adds: an unknown error report, a hang, a stray output, a short spectrum.
TEST_F(AmpCalibration, PlanMakesTheRunMisbehave) {
  {
    // fail_status replaces CAL_FAIL as the final status reported.
    amp.set_calibration_plan(CalibrationPlan{.fail_at = CAL_TRIM, .reason = 0, .fail_status = 0x20});
    start(0x0001);
    EXPECT_EQ(run_to_end().back().status, 0x20);
  }
  {
    amp.set_calibration_plan(CalibrationPlan{.stray_channel = 6});
    start(0x0003);
    std::vector<std::pair<int, int>> data_reports;
    for (const Poll& p : run_to_end())
      if (p.status == CAL_RTA_UPDATE || p.status == CAL_EQ_DATA_UPDATE) data_reports.emplace_back(p.status, p.data);
    // Output 6, which mask 0x0003 does not select, is reported in place of output 0, and output 1
    // follows as usual.
    EXPECT_EQ(data_reports, (std::vector<std::pair<int, int>>{{7, 6}, {8, 6}, {7, 1}, {8, 1}}));
  }
  {
    amp.set_calibration_plan(CalibrationPlan{.spectrum_points = 100});
    start(0x0001);
    // With 100 points the last index is 99, so a request for 95..103 is cut to 95..99.
    const auto p = host.ask(CLS_DSP, 26, OPC_GET, bytes({0, 95, 103})).payload;
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[2], 99);  // answered up to the last point there is
    // A window lying wholly past the end gets a bare OPC_ACK instead of data.
    EXPECT_EQ(host.ask(CLS_DSP, 26, OPC_GET, bytes({0, 108, 116})).op, OPC_ACK);
  }
}

TEST_F(AmpCalibration, HungDeviceAnswersNothingUntilUnplugged) {
  amp.set_calibration_plan(CalibrationPlan{.silent_after_polls = 3});
  start(0x0001);
  for (int i = 0; i < 3; ++i) poll();
  for (const uint8_t sub : {19, 26}) {
    // Sending still succeeds and only the reply is missing, for the poll sub and the spectrum sub
    // alike.
    ASSERT_TRUE(host.send(CLS_DSP, sub, OPC_GET, bytes({0, 0, 8})));
    EXPECT_TRUE(host.read().empty()) << int(sub);
  }
  // A replug clears the hang, and the abandoned run then reports CAL_EXIT on the new handle.
  amp.plug_out();
  amp.plug_in();
  ASSERT_TRUE(host.open());
  EXPECT_EQ(poll().status, CAL_EXIT);
}

TEST_F(AmpCalibration, StopReportsExit) {
  start(0x0001);
  poll();
  poll();
  host.ask(CLS_DSP, 19, OPC_SET, bytes({0, 0, 0, 0}));
  EXPECT_EQ(poll().status, CAL_EXIT);
}

TEST_F(AmpCalibration, InputNoiseMovesWithinRangeAndRepeatsPerSeed) {
  std::vector<std::vector<uint8_t>> readings;
  for (int i = 0; i < 20; ++i) {
    // Noise of inputs 0..7: two header bytes, then two bytes per input.
    const auto p = host.ask(CLS_DSP, 39, OPC_GET, bytes({0, 7})).payload;
    ASSERT_EQ(p.size(), 2u + 16);
    for (size_t k = 2; k < p.size(); k += 2) {
      // The first byte is offset by 100 and the second adds tenths, so 40, 5 gives -59.5.
      const double noise = p[k] - 100 + p[k + 1] / 10.0;
      EXPECT_GE(noise, -99.0);
      EXPECT_LE(noise, -30.0);
    }
    readings.push_back(p);
  }
  // The readings change across the 20 requests even though the clock never moves.
  EXPECT_NE(hex(readings.front()), hex(readings.back()));
  // Same default options, hence the same seed, so the first reading repeats.
  VirtualAmplifier twin(clock, fast_options());
  RawHost h(twin);
  ASSERT_TRUE(h.open());
  EXPECT_EQ(hex(h.ask(CLS_DSP, 39, OPC_GET, bytes({0, 7})).payload), hex(readings.front()));
}

TEST_F(AmpCalibration, ClipFlagsCoverTheRequestedChannels) {
  // The reply echoes the last three request bytes, then one 0-or-1 flag per input 0..7.
  const auto in = host.ask(CLS_DSP, 64, OPC_GET, bytes({0, 2, 0, 7})).payload;
  ASSERT_EQ(in.size(), 3u + 8);
  EXPECT_EQ(hex(std::vector<uint8_t>(in.begin(), in.begin() + 3)), hex(bytes({2, 0, 7})));
  for (size_t k = 3; k < in.size(); ++k) EXPECT_LE(in[k], 1);
  const auto out = host.ask(CLS_DSP, 65, OPC_GET, bytes({0, 0, 0, 15})).payload;
  // A request for outputs 0..15 yields ten flags, not sixteen.
  EXPECT_EQ(out.size(), 3u + 10);
}

}  // namespace
}  // namespace rm::sim::test
