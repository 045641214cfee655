// The calibration window driven by its named controls against the virtual amplifier: which outputs
// can be measured, what a start sends, a whole run with its curves, apply and discard, stop and
// close during a run, every way the amplifier can misbehave, the step before a start, and
// screenshots in the three languages.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/dialog_rig.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "dialogs/languages.h"
#include "link/dsp_subcommands.h"
#include "model/calibration/auto_cal_results.h"
#include "model/profile/output_roles.h"
#include "sim/amp_device.h"
#include "ui/controls/circle_progress.h"
#include "ui/controls/ui_equalizer_ac.h"
#include "ui/message_box.h"

namespace rm::dialogs::test {
namespace {

// Each test gets its own DialogRig; SetUp clears the text manager and message box hooks so answers
// queued or boxes shown in one test cannot reach the next.
class AutoCalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TextManager::instance().reset();
    ui::MessageBox::reset_hooks();
  }
  void TearDown() override { ui::MessageBox::reset_hooks(); }

  // The optional before-step is handed to the window, which runs it ahead of a start and waits for
  // it to call its done callback.
  std::unique_ptr<AutoCalWindow> open(AutoCalWindow::BeforeStart before = {}) {
    return std::make_unique<AutoCalWindow>(nullptr, rig.manager, rig.link, std::move(before));
  }
  static void click(AutoCalWindow& w, const char* name) {
    w.send_notification(w.find(QLatin1String(name)), QStringLiteral("click"));
  }
  // The assertion stops only this helper, but it makes a misspelled control name fail the test
  // instead of silently doing nothing.
  static void choose(AutoCalWindow& w, const QString& name, bool on) {
    ui::Control c = w.control(name);
    ASSERT_TRUE(c.exists()) << name.toStdString();
    c.set_selected(on);
    w.send_notification(c.widget(), QStringLiteral("selectchanged"));
  }
  // Every one of the kAutoCalOutputs boxes is set, so boxes not listed, including the first output
  // that starts selected, are turned off.
  static void choose_outputs(AutoCalWindow& w, std::initializer_list<int> outputs) {
    for (int i = 0; i < kAutoCalOutputs; ++i)
      choose(w, QStringLiteral("ch_checkbox_%1").arg(i), std::find(outputs.begin(), outputs.end(), i) != outputs.end());
  }
  // Lets the window's worker finish and its result (behind every reply) reach the window.
  static void settle(AutoCalWindow& w) {
    ASSERT_TRUE(rm::test::eventually([&] {
      QCoreApplication::processEvents();
      return !w.busy();
    }));
    // The extra rounds let results posted as queued events after busy() turns false reach the
    // window before the test reads them.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Starts with EQ correction on the given outputs.
  void start(AutoCalWindow& w, std::initializer_list<int> outputs) {
    choose(w, QStringLiteral("irc_eq"), true);
    choose_outputs(w, outputs);
    click(w, "start_auto_cal");
    settle(w);
  }
  // Fires the status poll until the run ends (at most `limit` polls); the statuses seen.
  std::vector<int> run(AutoCalWindow& w, int limit = 60) {
    std::vector<int> seen;
    // The poll timer is fired by hand, so no real time passes; the loop also stops when fire_timer
    // reports the timer is not running. The status is read after each settle, so the last entry is
    // the run's final status.
    for (int i = 0; i < limit && w.running(); ++i) {
      if (!w.fire_timer(kAutoCalPollTimer)) break;
      settle(w);
      seen.push_back(w.status());
    }
    return seen;
  }
  template <class F>
  auto device(F f) {
    using R = decltype(f(std::declval<sim::AmpDevice&>()));
    // The result is held in an optional because R need not be default-constructible; dereferencing
    // it requires with_device to call the lambda before it returns.
    std::optional<R> out;
    rig.amp.with_device([&](sim::AmpDevice& d) { out = f(d); });
    return *out;
  }
  // Concatenates the raw bytes of every band of one output's live EQ, for whole-EQ comparisons and
  // for reading a band's fields.
  std::vector<uint8_t> live_eq(int output) {
    return device([&](sim::AmpDevice& d) {
      std::vector<uint8_t> bytes;
      for (int b = 0; b < kIrcEqBands; ++b) {
        const uint8_t* band = d.live().eq_band(output, b);
        bytes.insert(bytes.end(), band, band + sim::EQ_BAND_BYTES);
      }
      return bytes;
    });
  }
  QString last_message() const {
    const auto shown = ui::MessageBox::last_shown();
    return shown ? shown->text : QString();
  }

  DialogRig rig;
};

// Outputs 1-8 only; the odd output of a bridged pair and an output without a role cannot be chosen.
TEST_F(AutoCalTest, OnlyMeasurableOutputsCanBeChosen) {
  struct Case {
    const char* what;
    std::function<void(SceneProfile&)> set_up;
    std::array<bool, kAutoCalOutputs> enabled;
    std::array<bool, kAutoCalOutputs> selected;
  };
  // In each case output 1 is selected by default when its box is enabled; an empty role for output
  // 1 leaves nothing selected.
  constexpr std::array<bool, 8> all = {true, true, true, true, true, true, true, true};
  constexpr std::array<bool, 8> first = {true, false, false, false, false, false, false, false};
  const Case cases[] = {
      {"plain", [](SceneProfile&) {}, all, first},
      {"pair 2 bridged",
       [](SceneProfile& p) { p.bridge.set(1, 1); },
       {true, true, true, false, true, true, true, true},
       first},
      {"output 6 empty",
       [](SceneProfile& p) { p.outputRole.set(5, kRoleEmpty); },
       {true, true, true, true, true, false, true, true},
       first},
      {"output 1 empty",
       [](SceneProfile& p) { p.outputRole.set(0, kRoleEmpty); },
       {false, true, true, true, true, true, true, true},
       {}},
  };
  for (const Case& c : cases) {
    // The live profile is reset before each case so one case's bridge or role does not carry into
    // the next.
    rig.manager.LiveProfile() = SceneProfile();
    c.set_up(rig.manager.LiveProfile());
    auto w = open();
    auto* ac = w->control(QStringLiteral("equalizer_ac")).as<ui::UIEqualizerAc>();
    ASSERT_TRUE(ac);
    for (int i = 0; i < kAutoCalOutputs; ++i) {
      const ui::Control box = w->control(QStringLiteral("ch_checkbox_%d"), i);
      EXPECT_EQ(box.enabled(), c.enabled[static_cast<size_t>(i)]) << c.what << " output " << i;
      EXPECT_EQ(box.selected(), c.selected[static_cast<size_t>(i)]) << c.what << " output " << i;
      EXPECT_EQ(box.text_color() == 0xFF888888, !c.enabled[static_cast<size_t>(i)]) << c.what << " output " << i;
      EXPECT_EQ(ac->eqVisible(i), c.selected[static_cast<size_t>(i)]) << c.what << " output " << i;
    }
    EXPECT_FALSE(w->control(QStringLiteral("ch_checkbox_8")).exists());
    // A disabled box is never measured, even when a test forces it on: with no output left, Start only warns.
    if (!c.enabled[0]) {
      choose(*w, QStringLiteral("irc_eq"), true);
      w->control(QStringLiteral("ch_checkbox_0")).set_selected(true);
      ui::MessageBox::set_next_answer(1);
      click(*w, "start_auto_cal");
      settle(*w);
      EXPECT_EQ(last_message(), QStringLiteral("${irc_channel_warning_tips}")) << c.what;
      EXPECT_FALSE(w->running()) << c.what;
      EXPECT_FALSE(device([](sim::AmpDevice& d) { return d.calibration().running(); })) << c.what;
    }
  }
}

TEST_F(AutoCalTest, StartWithoutCorrectionOnlyWarns) {
  auto w = open();
  ui::MessageBox::set_next_answer(1);
  click(*w, "start_auto_cal");
  settle(*w);
  // With no correction option chosen, Start only warns, and the device's module stays 0.
  EXPECT_EQ(last_message(), QStringLiteral("${irc_option_warning_tips}"));
  EXPECT_FALSE(w->running());
  EXPECT_FALSE(device([](sim::AmpDevice& d) { return d.calibration().running(); }));
  EXPECT_EQ(device([](sim::AmpDevice& d) { return d.calibration().module(); }), 0);
}

// What a start sends: the correction bits, the output mask and the first chosen effect preset.
TEST_F(AutoCalTest, StartSendsTheChoices) {
  struct Case {
    std::vector<const char*> options;
    std::initializer_list<int> outputs;
    std::vector<int> effects;
    uint32_t module;
    uint16_t mask;
    uint8_t eq_mode;
  };
  // Worked values: irc_eq, irc_delay and irc_phase set bits 1, 2 and 4, so all three give module
  // 7; outputs 0 and 2 give mask 0x0005, outputs 1 and 7 give 0x0082; eq_mode is the first chosen
  // effect plus one, 4 for effects 3 and 5, and 0 when none is chosen.
  const Case cases[] = {
      {{"irc_eq"}, {0}, {}, 1, 0x0001, 0},
      {{"irc_eq", "irc_delay", "irc_phase"}, {0, 2}, {3, 5}, 7, 0x0005, 4},
      {{"irc_delay"}, {1, 7}, {0}, 2, 0x0082, 1},
  };
  for (const Case& c : cases) {
    auto w = open();
    for (const char* o : c.options) choose(*w, QLatin1String(o), true);
    choose_outputs(*w, c.outputs);
    for (int e : c.effects) choose(*w, QStringLiteral("audio_effect_%1").arg(e), true);
    click(*w, "start_auto_cal");
    settle(*w);
    EXPECT_TRUE(w->running());
    EXPECT_TRUE(w->timer_running(kAutoCalPollTimer));
    EXPECT_EQ(device([](sim::AmpDevice& d) { return d.calibration().module(); }), c.module);
    EXPECT_EQ(device([](sim::AmpDevice& d) { return d.calibration().eq_mode(); }), c.eq_mode);
    EXPECT_EQ(w->channel_mask(), c.mask);
    std::vector<int> expected;
    // The expected channel list is read back from the mask bit by bit, lowest output first.
    for (int i = 0; i < kAutoCalOutputs; ++i)
      if (c.mask & (1u << i)) expected.push_back(i);
    EXPECT_EQ(device([](sim::AmpDevice& d) { return d.calibration().channels(); }), expected);
    // Stopping leaves the shared rig's calibration idle, so the next case starts fresh.
    click(*w, "start_auto_cal");  // stop
    settle(*w);
  }
}

TEST_F(AutoCalTest, SpectrumAndCorrectionAreAskedInTheirRanges) {
  const auto spectrum = SpectrumRequestRanges();
  // Fourteen requests cover spectrum points 0 to 120, which is 121 points, the count the curve
  // widget draws per measured output.
  ASSERT_EQ(spectrum.size(), 14u);
  EXPECT_EQ(spectrum.front().first, 0);
  EXPECT_EQ(spectrum.front().last, 8);
  EXPECT_EQ(spectrum.back().first, 117);
  EXPECT_EQ(spectrum.back().last, 120);
  // The correction bands are asked for in two requests, indices 0 to 5 and 6 to 10.
  const auto eq = EqRequestRanges();
  ASSERT_EQ(eq.size(), 2u);
  EXPECT_EQ(eq[0].last, 5);
  EXPECT_EQ(eq[1].first, 6);
  EXPECT_EQ(eq[1].last, 10);
}

// A whole run: statuses in order with their texts, curves for the chosen outputs only, apply.
TEST_F(AutoCalTest, WholeRunDrawsTheChosenOutputsAndApplies) {
  auto w = open();
  start(*w, {0, 4});
  const std::vector<int> seen = run(*w);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), IRC_RET_TEST_DONE);
  // Every status from IRC_RET_START_TEST to IRC_RET_TEST_DONE must show up at least once; the loop
  // takes those values as a contiguous range.
  for (int s = IRC_RET_START_TEST; s <= IRC_RET_TEST_DONE; ++s)
    EXPECT_NE(std::find(seen.begin(), seen.end(), s), seen.end()) << "status " << s;
  EXPECT_TRUE(w->completed());
  EXPECT_FALSE(w->running());
  EXPECT_EQ(w->control(QStringLiteral("tips")).text(), QStringLiteral("${irc_completed}"));
  auto* progress = w->control(QStringLiteral("progress")).as<ui::CircleProgress>();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->value(), 100);
  EXPECT_TRUE(w->control(QStringLiteral("closebtn")).enabled());
  for (int i = 0; i < kAutoCalOutputs; ++i) {
    const bool measured = i == 0 || i == 4;
    EXPECT_EQ(w->results().EqComplete(i), measured) << i;
    EXPECT_EQ(w->results().SpectrumComplete(i), measured) << i;
  }
  // The drawn correction of output 1 is the summed response of the bands the amplifier computed.
  const auto curve = w->results().CorrectionCurve(0);
  // More than 1 dB between the curve's highest and lowest points shows the correction is not flat.
  EXPECT_GT(*std::max_element(curve.begin(), curve.end()) - *std::min_element(curve.begin(), curve.end()), 1.0);
  auto* ac = w->control(QStringLiteral("equalizer_ac")).as<ui::UIEqualizerAc>();
  ASSERT_TRUE(ac);
  // The widget is given a size before its drawn points are read.
  ac->resize(600, 300);
  EXPECT_EQ(ac->spectrumPoints(0).size(), 121u);
  EXPECT_TRUE(ac->spectrumPoints(1).empty());
  EXPECT_EQ(ac->legendChannels(), (std::vector<int>{0, 4}));
  // Clearing a box hides that output's legend entry and EQ curve; setting it again brings both
  // back.
  choose(*w, QStringLiteral("ch_checkbox_4"), false);  // a box hides its output's curves
  EXPECT_EQ(ac->legendChannels(), (std::vector<int>{0}));
  EXPECT_FALSE(ac->eqVisible(4));
  choose(*w, QStringLiteral("ch_checkbox_4"), true);
  EXPECT_EQ(ac->legendChannels(), (std::vector<int>{0, 4}));
  // Turning off display_spk hides the measured spectrum but leaves the correction EQ shown.
  choose(*w, QStringLiteral("display_spk"), false);
  EXPECT_FALSE(ac->spectrumVisible(4));
  EXPECT_TRUE(ac->eqVisible(4));

  // Apply: the amplifier's EQ of the measured outputs becomes the correction.
  const auto band0 = w->results().Band(0, 0);
  click(*w, "irc_save_data");
  settle(*w);
  EXPECT_TRUE(w->applied());
  EXPECT_EQ(w->control(QStringLiteral("tips")).text(), QStringLiteral("${irc_applyed}"));
  const auto eq = live_eq(0);
  // The first two bytes of band 0 hold its frequency, high byte first, and must equal the computed
  // band's.
  EXPECT_EQ((eq[0] << 8 | eq[1]), band0.freq);
  click(*w, "irc_save_data");  // a second time: only the hint
  settle(*w);
  EXPECT_EQ(w->control(QStringLiteral("tips")).text(), QStringLiteral("${irc_start_tips}"));
  click(*w, "closebtn");
  settle(*w);
  // Closing after an apply gives 1.
  EXPECT_EQ(w->modal_result(), 1);
}

TEST_F(AutoCalTest, DiscardLeavesTheAmplifierAsItWas) {
  const auto before = live_eq(0);
  auto w = open();
  start(*w, {0});
  run(*w);
  ASSERT_TRUE(w->completed());
  click(*w, "irc_cancel_data");
  settle(*w);
  EXPECT_EQ(w->control(QStringLiteral("tips")).text(), QStringLiteral("${irc_canceled}"));
  EXPECT_EQ(live_eq(0), before);
  EXPECT_FALSE(device([](sim::AmpDevice& d) { return d.calibration().result_ready(); }));
  click(*w, "closebtn");
  settle(*w);
  // After a discard the device no longer holds a result, and closing gives 0.
  EXPECT_EQ(w->modal_result(), 0);  // nothing to read again
}

// Closing after a finished, undecided run asks; declining discards and needs no new read.
TEST_F(AutoCalTest, CloseAsksAboutAnUndecidedResult) {
  // Answer 1 applies, changing output 0's EQ and closing with 1; answer 0 discards, leaving the EQ
  // as it was and closing with 0.
  for (const int answer : {0, 1}) {
    const auto before = live_eq(0);
    auto w = open();
    start(*w, {0});
    run(*w);
    ASSERT_TRUE(w->completed());
    ui::MessageBox::set_next_answer(answer);
    click(*w, "closebtn");
    settle(*w);
    EXPECT_EQ(last_message(), QStringLiteral("${irc_apply_tips}"));
    EXPECT_EQ(w->modal_result(), answer);
    EXPECT_EQ(live_eq(0) != before, answer == 1);
    EXPECT_FALSE(device([](sim::AmpDevice& d) { return d.calibration().result_ready(); }));
  }
}

TEST_F(AutoCalTest, StopDuringTheRunStopsTheAmplifier) {
  auto w = open();
  start(*w, {0});
  // Three polls leave the run in progress.
  run(*w, 3);
  ASSERT_TRUE(w->running());
  // While a run is going, close is disabled and the start button turns into a stop button.
  EXPECT_FALSE(w->control(QStringLiteral("closebtn")).enabled());
  EXPECT_EQ(w->control(QStringLiteral("start_auto_cal")).text(), QStringLiteral("${stop}"));
  click(*w, "start_auto_cal");
  settle(*w);
  EXPECT_FALSE(w->running());
  EXPECT_FALSE(w->timer_running(kAutoCalPollTimer));
  EXPECT_FALSE(device([](sim::AmpDevice& d) { return d.calibration().running(); }));
  EXPECT_EQ(w->control(QStringLiteral("tips")).text(), QStringLiteral("${irc_stoped}"));
  EXPECT_EQ(w->control(QStringLiteral("start_auto_cal")).text(), QStringLiteral("${start_irc}"));
  EXPECT_TRUE(w->control(QStringLiteral("closebtn")).enabled());
  // A stopped run has no result, so saving only shows the start hint.
  click(*w, "irc_save_data");
  EXPECT_EQ(w->control(QStringLiteral("tips")).text(), QStringLiteral("${irc_start_tips}"));
}

// Closing the window during a run stops the run on the amplifier first, then closes with 0.
TEST_F(AutoCalTest, ClosingDuringTheRunStopsItFirst) {
  auto w = open();
  start(*w, {0});
  run(*w, 4);
  ASSERT_TRUE(w->running());
  QCloseEvent event;
  QCoreApplication::sendEvent(w.get(), &event);
  // The close event is refused at first; the window stops the run on the amplifier and then closes
  // itself with 0.
  EXPECT_FALSE(event.isAccepted());
  settle(*w);
  EXPECT_FALSE(device([](sim::AmpDevice& d) { return d.calibration().running(); }));
  EXPECT_FALSE(w->running());
  EXPECT_EQ(w->modal_result(), 0);
}

// Every way the amplifier can misbehave ends the run with a message.
TEST_F(AutoCalTest, MisbehavingAmplifierEndsTheRunWithAMessage) {
  struct Case {
    const char* what;
    sim::CalibrationPlan plan;
    bool unplug_mid_run;
    const char* tips;  // what the window says afterwards
    bool message;      // also in a message box
    bool stopped;      // the measurement was stopped on the amplifier
    sim::FaultPlan faults;
  };
  // The first correction-EQ range request of a poll gets no answer.
  sim::FaultPlan unanswered_range;
  // Only the reply to the correction-EQ range request is dropped; every other command is answered.
  unanswered_range.drop_reply = sim::CommandMatch{CMD_DSP, DSP_IRC_EQ};
  // The hang and unanswered-request cases end with a message box but need no stop; unknown status,
  // unknown reason, stray output and a 100-point spectrum, short of 121, also stop the measurement
  // on the amplifier.
  const Case cases[] = {
      {"no microphone", {.fail_at = sim::CAL_DELAY, .reason = 1}, false, "${irc_failed_mic}", false, false, {}},
      {"level too low", {.fail_at = sim::CAL_START, .reason = 0}, false, "${irc_failed_level}", false, false, {}},
      {"correction failed",
       {.fail_at = sim::CAL_EQ_DATA_UPDATE, .reason = 5},
       false,
       "${irc_failed_eq}",
       false,
       false,
       {}},
      {"hangs", {.silent_after_polls = 4}, false, "${irc_no_answer}", true, false, {}},
      {"unknown error status",
       {.fail_at = sim::CAL_TRIM, .fail_status = 0x20},
       false,
       "${irc_no_status}",
       true,
       true,
       {}},
      {"unknown failure reason", {.fail_at = sim::CAL_TRIM, .reason = 9}, false, "${irc_no_status}", true, true, {}},
      {"stray output", {.stray_channel = 6}, false, "${irc_bad_channel}", true, true, {}},
      {"short spectrum", {.spectrum_points = 100}, false, "${irc_data_incomplete}", true, true, {}},
      {"unplugged", {}, true, "${irc_device_lost}", true, false, {}},
      {"range request unanswered", {}, false, "${irc_no_answer}", true, false, unanswered_range},
  };
  for (const Case& c : cases) {
    // A fresh rig per case keeps one case's calibration plan and faults away from the next.
    DialogRig local;
    local.amp.set_calibration_plan(c.plan);
    local.amp.set_faults(c.faults);
    ui::MessageBox::reset_hooks();
    // Three answers are queued so any box shown during the run returns at once.
    for (int i = 0; i < 3; ++i) ui::MessageBox::set_next_answer(1);  // no box may wait for a click
    AutoCalWindow w(nullptr, local.manager, local.link);
    // Only irc_eq is chosen; the run measures output 1, which is selected by default.
    choose(w, QStringLiteral("irc_eq"), true);
    click(w, "start_auto_cal");
    settle(w);
    ASSERT_TRUE(w.running()) << c.what;
    if (c.unplug_mid_run) {
      // Three polls get the run going before the amplifier is unplugged.
      for (int i = 0; i < 3; ++i) {
        w.fire_timer(kAutoCalPollTimer);
        settle(w);
      }
      // The main window closes the link when the amplifier leaves the bus.
      local.amp.plug_out();
      local.link.close(false);
    }
    // At most 60 polls are fired; each failure has to end the run well within that.
    for (int i = 0; i < 60 && w.running(); ++i) {
      w.fire_timer(kAutoCalPollTimer);
      settle(w);
    }
    EXPECT_FALSE(w.running()) << c.what;
    EXPECT_FALSE(w.completed()) << c.what;
    EXPECT_TRUE(w.control(QStringLiteral("tips")).text().contains(QLatin1String(c.tips)))
        << c.what << ": " << w.control(QStringLiteral("tips")).text().toStdString();
    EXPECT_EQ(ui::MessageBox::shown_count() > 0, c.message) << c.what;
    EXPECT_TRUE(w.control(QStringLiteral("closebtn")).enabled()) << c.what;
    EXPECT_TRUE(w.control(QStringLiteral("start_auto_cal")).enabled()) << c.what;
    if (c.stopped) {
      bool running = true;
      local.amp.with_device([&](sim::AmpDevice& d) { running = d.calibration().running(); });
      EXPECT_FALSE(running) << c.what;
    }
    // After any failure there is no result, so saving only shows the start hint.
    click(w, "irc_save_data");
    EXPECT_EQ(w.control(QStringLiteral("tips")).text(), QStringLiteral("${irc_start_tips}")) << c.what;
  }
}

// The step before a start (the opener's backup) runs before anything is sent; a refusal sends nothing.
TEST_F(AutoCalTest, StepBeforeStartRunsFirst) {
  for (const bool go_on : {false, true}) {
    bool started_before = true;
    int calls = 0;
    // The step counts its calls and records whether the device was already measuring, then lets
    // the start go on or refuses it with go_on.
    auto w = open([&](std::function<void(bool)> done) {
      ++calls;
      started_before = device([](sim::AmpDevice& d) { return d.calibration().running(); });
      done(go_on);
    });
    choose(*w, QStringLiteral("irc_eq"), true);
    click(*w, "start_auto_cal");
    settle(*w);
    // The step runs exactly once and before anything is sent; a refusal leaves both the window and
    // the device idle, with Start still enabled.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(started_before);
    EXPECT_EQ(w->running(), go_on);
    EXPECT_EQ(device([](sim::AmpDevice& d) { return d.calibration().running(); }), go_on);
    EXPECT_TRUE(w->control(QStringLiteral("start_auto_cal")).enabled());
    if (go_on) {
      // A started run is stopped so the next iteration begins with the device idle.
      click(*w, "start_auto_cal");
      settle(*w);
    }
  }
}

// Every label and button shows its whole text.
void ExpectNothingClipped(QWidget* root, const QString& where) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // Word-wrapped labels are skipped since their text may span several lines.
      if (label->wordWrap()) continue;
      text = label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    // Empty texts and widgets hidden within the window are not checked.
    if (text.isEmpty() || !w->isVisibleTo(root)) continue;
    const int extra = qobject_cast<QAbstractButton*>(w) ? 24 : 0;  // a check box's indicator
    const int needed = QFontMetrics(w->font()).horizontalAdvance(text) + extra;
    EXPECT_LE(needed, w->width()) << where.toStdString() << ": " << w->objectName().toStdString() << " \""
                                  << text.toStdString() << "\"";
  }
}

// Runs the fixture once per language code.
class AutoCalScreens : public AutoCalTest, public ::testing::WithParamInterface<const char*> {};

// The window idle, mid-run and with results, in every language; saved when RM_SCREENSHOT_DIR is set.
TEST_P(AutoCalScreens, NothingClippedInAnyPhase) {
  const QString language = QLatin1String(GetParam());
  use_language(GetParam());
  const QString folder = qEnvironmentVariable("RM_SCREENSHOT_DIR");
  auto w = open();
  w->show();
  // Each shot processes events so the layout is current, checks for clipped text and, when a
  // folder is set, saves a PNG named auto_cal_<phase>_<language>.
  auto shot = [&](const char* phase) {
    QCoreApplication::processEvents();
    const QString where = QStringLiteral("auto_cal_%1_%2").arg(QLatin1String(phase), language);
    ExpectNothingClipped(w.get(), where);
    if (!folder.isEmpty()) w->grab().save(QDir(folder).filePath(where + QStringLiteral(".png")));
  };
  shot("idle");
  choose(*w, QStringLiteral("irc_eq"), true);
  choose(*w, QStringLiteral("irc_delay"), true);
  choose_outputs(*w, {0, 1, 2, 3});
  click(*w, "start_auto_cal");
  settle(*w);
  // Twelve polls reach the first outputs' measured data while the run is still going.
  run(*w, 12);  // into the measured data of the first outputs
  ASSERT_TRUE(w->running());
  shot("running");
  run(*w);
  ASSERT_TRUE(w->completed());
  shot("results");
}

// The three languages the dialog is checked in; each gets its own test instance.
INSTANTIATE_TEST_SUITE_P(Languages, AutoCalScreens, ::testing::Values("en", "cn_zh", "ru"));

}  // namespace
}  // namespace rm::dialogs::test
