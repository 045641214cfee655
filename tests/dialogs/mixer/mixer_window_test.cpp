// The input mixer driven by its named controls against the virtual amplifier: cells, phases and
// cross-source rows per source, bridged pairs, reset, focus, clip lamps and the window's shape.
#include "dialogs/mixer/mixer_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "dialogs/languages.h"
#include "link/dsp_subcommands.h"
#include "model/edit/input_mixer.h"
#include "model/sync/read_plan.h"
#include "sim/amp_profile.h"
#include "ui/display_scale.h"

namespace rm::dialogs::test {
namespace {

// The amplifier's live bytes.
int amp_trim(DialogRig& rig, int source, int input, int output) {
  // Reads the trim byte as signed, so 0xF6 reads as -10. A missing entry gives -1000, which no
  // signed byte can hold, so it cannot pass as a level.
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().mix_trim_at(source, input, output);
    return e ? static_cast<int>(static_cast<int8_t>(*e)) : -1000;
  });
}

// For DSP_MIX_CH, the two bytes form a big-endian mask: 0x01, 0x20 gives 288. Other subcommands
// use the first byte only. A missing entry gives -1.
int amp_family(DialogRig& rig, uint8_t sub, int source, int channel) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().entry(*sim::find_channel_family(sub), source, channel);
    if (!e) return -1;
    return sub == DSP_MIX_CH ? (e[0] << 8 | e[1]) : static_cast<int>(e[0]);
  });
}

// The entry's three bytes are source, channel and gain byte, as the cross-source tests below
// compare them. A missing entry gives an empty vector.
std::vector<int> amp_cross(DialogRig& rig, int source, int channel) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().cross_mix_at(source, channel);
    return e ? std::vector<int>{e[0], e[1], e[2]} : std::vector<int>{};
  });
}

// rig is declared before window, so the rig is built first and destroyed last, and the manager and
// link the window holds outlive it.
struct Mixer {
  explicit Mixer(int source, sim::AmpOptions options = quick_amp()) : rig(options) {
    use_language("en");
    // The source is set before the window is built, so the window opens on that source's rows.
    rig.manager.LiveProfile().currentSource = source;
    window = std::make_unique<MixerWindow>(nullptr, rig.manager, rig.link);
  }
  // The ASSERT stops only this helper; the calling test continues with the failure recorded.
  void notify(const QString& name, const char* event) {
    QWidget* w = window->find(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    window->send_notification(w, event);
  }
  // Each of these helpers sets the control's state first and then sends the event the toolkit
  // would send, so the window's handler reads the new value.
  void enable(int o, int r, bool on) {
    window->cell("box_enable", o, r).set_selected(on);
    notify(QStringLiteral("box_enable_%1_%2").arg(o).arg(r), "selectchanged");
  }
  void slide(int o, int r, int value) {
    window->cell("box_volume", o, r).set_value(value);
    notify(QStringLiteral("box_volume_%1_%2").arg(o).arg(r), "valuechanged");
  }
  void type(int o, int r, const QString& text, const char* event = "return") {
    window->cell("box_edit", o, r).set_text(text);
    notify(QStringLiteral("box_edit_%1_%2").arg(o).arg(r), event);
  }
  // Reads the level from the model, not from the amplifier, so it is correct before any settle.
  int level(int source, int input, int o) { return MixCellLevel(rig.manager.LiveProfile(), source, input, o); }

  DialogRig rig;
  std::unique_ptr<MixerWindow> window;
};

struct SourceCase {
  int source;
  int inputs;
  // The row must lie within the source's own inputs, not its cross-source rows.
  int row;  // a row of the source's own inputs
  int output;
};

// Enabling a cell whose level is 0 sends 100, the slider and the edit send their level, disabling
// sends 0 and keeps 0; the mask follows; each source keeps its own.
TEST(MixerWindow, CellsReachTheAmplifierPerSource) {
  // Sources 4 and 5 have eight inputs, and sources 0 and 6 have two.
  for (const SourceCase c :
       {SourceCase{4, 8, 7, 3}, SourceCase{5, 8, 2, 9}, SourceCase{0, 2, 1, 0}, SourceCase{6, 2, 0, 5}}) {
    SCOPED_TRACE(c.source);
    Mixer m(c.source);
    EXPECT_EQ(m.window->inputs(), c.inputs);
    // This is the mask bit of the row: row 7 gives 128.
    const int bit = 1 << c.row;
    // Disabling first gives an empty cell whatever the factory routing holds, so enabling it
    // starts from level 0.
    m.enable(c.output, c.row, false);  // start from an empty cell whatever the factory routing
    ASSERT_TRUE(m.rig.settle());

    m.enable(c.output, c.row, true);
    EXPECT_EQ(m.level(c.source, c.row, c.output), 100);
    EXPECT_EQ(m.window->cell("box_edit", c.output, c.row).text(), "100");
    EXPECT_EQ(m.window->cell("box_volume", c.output, c.row).value(), 100);
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_trim(m.rig, c.source, c.row, c.output), 100);
    // The amplifier takes the model's mask of the output, with the cell's bit.
    EXPECT_EQ(amp_family(m.rig, DSP_MIX_CH, c.source, c.output),
              static_cast<int>(m.rig.manager.LiveProfile().mixMask.value_or(c.source, c.output, 0)));
    EXPECT_EQ(amp_family(m.rig, DSP_MIX_CH, c.source, c.output) & bit, bit);

    m.slide(c.output, c.row, 40);
    EXPECT_EQ(m.window->cell("box_edit", c.output, c.row).text(), "40");
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_trim(m.rig, c.source, c.row, c.output), 40);

    // 250 is clamped to the slider's 100, and the text "63.6" is rounded to 64.
    m.type(c.output, c.row, "250");  // limited by the slider
    EXPECT_EQ(m.window->cell("box_edit", c.output, c.row).text(), "100");
    m.type(c.output, c.row, "63.6");
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_trim(m.rig, c.source, c.row, c.output), 64);

    m.enable(c.output, c.row, false);
    EXPECT_EQ(m.level(c.source, c.row, c.output), 0);
    // Disabling clears the stored level itself, which is why enabling again sends 100 rather than
    // 64.
    EXPECT_EQ(*m.rig.manager.LiveProfile().inputMix.level.at(c.source)->at(c.row, c.output), 0);
    EXPECT_FALSE(m.window->cell("box_enable", c.output, c.row).selected());
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_trim(m.rig, c.source, c.row, c.output), 0);
    EXPECT_EQ(amp_family(m.rig, DSP_MIX_CH, c.source, c.output) & bit, 0);

    m.enable(c.output, c.row, true);  // the level was cleared: 100 again
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_trim(m.rig, c.source, c.row, c.output), 100);
    // Another source's cell is untouched.
    EXPECT_EQ(amp_trim(m.rig, c.source == 4 ? 5 : 4, c.row, c.output), 0);
  }
}

TEST(MixerWindow, EditStepsAndRefusals) {
  Mixer m(4);
  // The arrow events step by one: 50 up gives 51, and two steps down give 49. Text that is no
  // number leaves 49 in place, both in the window and on the amplifier.
  m.type(2, 3, "50");
  m.notify("box_edit_2_3", "valuechangedup");
  EXPECT_EQ(m.window->cell("box_edit", 2, 3).text(), "51");
  m.notify("box_edit_2_3", "valuechangeddown");
  m.notify("box_edit_2_3", "valuechangeddown");
  EXPECT_EQ(m.level(4, 3, 2), 49);
  m.type(2, 3, "loud");  // no number: the cell keeps its level
  EXPECT_EQ(m.window->cell("box_edit", 2, 3).text(), "49");
  ASSERT_TRUE(m.rig.settle());
  EXPECT_EQ(amp_trim(m.rig, 4, 3, 2), 49);
}

TEST(MixerWindow, PhasePerInputRowReachesTheAmplifier) {
  for (const SourceCase c : {SourceCase{4, 8, 6, 0}, SourceCase{2, 2, 1, 0}}) {
    SCOPED_TRACE(c.source);
    Mixer m(c.source);
    // control formats "in_phase_%d" with the row, so each input row has its own phase box.
    ui::Control phase = m.window->control("in_phase_%d", c.row);
    phase.set_selected(true);
    m.notify(phase.name(), "selectchanged");
    EXPECT_EQ(phase.text(), "Phase 180°");
    EXPECT_EQ(*m.rig.manager.LiveProfile().inputMix.inputPhase.at(c.source, c.row), 1);
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_family(m.rig, DSP_INPUT_CH_PHASE, c.source, c.row), 1);
    // The other input row (1 for row 0, 0 otherwise) stays at 0, which shows that phase is set per
    // row.
    EXPECT_EQ(amp_family(m.rig, DSP_INPUT_CH_PHASE, c.source, c.row == 0 ? 1 : 0), 0);
  }
}

TEST(MixerWindow, BridgedPairRepeatsTheChangeOnItsMate) {
  Mixer m(4);
  // The test expects ch_bridge_1 to bridge outputs 2 and 3, so changes on output 2 must repeat on
  // output 3, mask bit included.
  ui::Control bridge = m.window->control("ch_bridge_1");
  bridge.set_selected(true);
  m.notify("ch_bridge_1", "selectchanged");
  EXPECT_TRUE(m.rig.manager.LiveProfile().IsBridged(2));
  m.enable(2, 5, true);
  m.slide(2, 5, 70);
  EXPECT_EQ(m.window->cell("box_edit", 3, 5).text(), "70");
  EXPECT_TRUE(m.window->cell("box_enable", 3, 5).selected());
  ASSERT_TRUE(m.rig.settle());
  EXPECT_EQ(amp_trim(m.rig, 4, 5, 2), 70);
  EXPECT_EQ(amp_trim(m.rig, 4, 5, 3), 70);
  EXPECT_EQ(amp_family(m.rig, DSP_MIX_CH, 4, 3) & (1 << 5), 1 << 5);
  // Output 4 is not bridged: its cell stays.
  EXPECT_EQ(amp_trim(m.rig, 4, 5, 4), 0);
}

TEST(MixerWindow, ResetClearsTheSourceOnly) {
  Mixer m(5);
  m.enable(0, 0, true);
  m.enable(7, 4, true);
  ASSERT_TRUE(m.rig.settle());
  // The reset acts on the current source 5 only; source 4's nonzero mask on output 0 shows it was
  // not touched.
  m.notify("btn_reset_input", "click");
  for (int o = 0; o < kOutputCount; ++o) {
    // A default of 1 makes a missing mask entry fail the check instead of passing as 0.
    EXPECT_EQ(m.rig.manager.LiveProfile().mixMask.value_or(5, o, 1), 0u) << o;
    EXPECT_FALSE(m.window->cell("box_enable", o, 0).selected()) << o;
  }
  EXPECT_EQ(m.window->cell("box_edit", 7, 4).text(), "0");
  ASSERT_TRUE(m.rig.settle());
  EXPECT_EQ(amp_trim(m.rig, 5, 0, 0), 0);
  EXPECT_EQ(amp_trim(m.rig, 5, 4, 7), 0);
  for (int o = 0; o < kOutputCount; ++o) EXPECT_EQ(amp_family(m.rig, DSP_MIX_CH, 5, o), 0) << o;
  EXPECT_NE(amp_family(m.rig, DSP_MIX_CH, 4, 0), 0);  // source 4 keeps its factory routing
}

// Right from output 9 wraps to output 0 of the next row; past the last row to row 0.
TEST(MixerWindow, LeftAndRightWalkTheVisibleRows) {
  // Each case gives the cell that has focus and the cell expected to receive it. Source 0 shows
  // only rows 0, 1, 8 and 9, so right from (9, 1) skips the hidden rows 2 to 7 and lands on (0,
  // 8).
  struct Case {
    int source, o, r;
    const char* event;
    int to_o, to_r;
  };
  const Case cases[] = {
      {4, 9, 9, "valuechangedright", 0, 0}, {4, 0, 0, "valuechangedleft", 9, 9},  {4, 9, 3, "valuechangedright", 0, 4},
      {4, 5, 3, "valuechangedright", 6, 3}, {0, 9, 1, "valuechangedright", 0, 8}, {0, 0, 8, "valuechangedleft", 9, 1},
  };
  // Both windows are kept across cases, because each focus move depends only on the window and its
  // visible rows.
  Mixer eight(4);
  Mixer two(0);
  for (const Case& c : cases) {
    Mixer& m = c.source == 4 ? eight : two;
    m.notify(QStringLiteral("box_edit_%1_%2").arg(c.o).arg(c.r), c.event);
    EXPECT_EQ(m.window->focusWidget(), m.window->cell("box_edit", c.to_o, c.to_r).widget())
        << c.source << ": " << c.o << "," << c.r << " " << c.event;
  }
}

TEST(MixerWindow, TitlesRowsAndSizeFollowTheSource) {
  Mixer eight(4);
  Mixer two(0);
  EXPECT_EQ(two.window->control("title_label_0").text(), "Optical L");
  EXPECT_EQ(two.window->control("title_label_1").text(), "Optical R");
  EXPECT_EQ(eight.window->control("title_label_2").text(), "Low Level3");
  EXPECT_EQ(eight.window->control("title_label_8").text(), "Cross-Source 1");
  // A two-input source hides six rows of 56 unscaled pixels each, 336 in all before scaling. The
  // width does not change.
  EXPECT_EQ(eight.window->height() - two.window->height(), ui::scaled(6 * 56));
  EXPECT_EQ(eight.window->width(), two.window->width());
  for (int r = 0; r < 10; ++r) {
    // With two inputs, rows 0 and 1 and the two cross-source rows 8 and 9 exist.
    const bool exists = r < 2 || r >= 8;
    EXPECT_EQ(two.window->control("mixer_row_%d", r).visible(), exists) << r;
    EXPECT_EQ(two.window->control("box_3_" + QString::number(r)).visible(), exists) << r;
  }
  EXPECT_FALSE(two.window->control("left_grap_1").visible());  // row 2 does not exist
  EXPECT_TRUE(two.window->control("left_grap_8").visible());
  EXPECT_FALSE(two.window->control("left_grap_9").visible());
  EXPECT_TRUE(eight.window->control("cmb_csm_vice_source_1").visible());
}

// Opening shows the model: cells, phases, bridges, cross-source choices and gains.
TEST(MixerWindow, OpensWithTheModel) {
  DialogRig rig;
  use_language("en");
  // The model is set before the window opens, so every value shown comes from the model as the
  // window reads it on opening.
  SceneProfile& p = rig.manager.LiveProfile();
  p.currentSource = 5;
  p.mixMask.set(5, 6, 1u << 3);
  p.inputMix.level.at(5)->set(3, 6, 35);
  // Only bit 3 is set in output 6's mask, so row 4's level of 80 has no bit and shows as 0.
  p.inputMix.level.at(5)->set(4, 6, 80);  // level without its mask bit: shown 0
  p.inputMix.inputPhase.set(5, 2, 1);
  p.bridge.set(4, 1);
  // Input 9 of source 5 is the second cross-source row (n = 8), so its choice, source 0 channel 1,
  // shows in cmb_csm_vice_source_1 while row 0 shows OFF.
  p.inputMix.viceSource.set(5, 9, 0);
  p.inputMix.viceChannel.set(5, 9, 1);
  p.inputMix.viceGain.set(5, 9, -12);
  MixerWindow w(nullptr, rig.manager, rig.link);
  EXPECT_EQ(w.cell("box_edit", 6, 3).text(), "35");
  EXPECT_TRUE(w.cell("box_enable", 6, 3).selected());
  EXPECT_EQ(w.cell("box_edit", 6, 4).text(), "0");
  EXPECT_TRUE(w.control("in_phase_2").selected());
  EXPECT_TRUE(w.control("ch_bridge_4").selected());
  EXPECT_FALSE(w.control("ch_bridge_3").selected());
  EXPECT_EQ(w.control("cmb_csm_vice_source_1").text(), "Optical R");
  EXPECT_EQ(w.control("cmb_csm_vice_source_0").text(), "OFF");
  EXPECT_EQ(w.control("csm_vice_gain_edit_1").text(), "-12dB");
}

struct GainCase {
  const char* typed;
  const char* shown;
  int byte;
};

TEST(MixerWindow, CrossSourceGainIsLimitedAndSentWithOffset) {
  // The gain is clamped to the range -32 to 6 dB and sent as dB plus 32: -40 becomes -32 and is
  // sent as 0, 10 becomes 6 and is sent as 38, and -6 is sent as 26. Text that is no number shows
  // 0dB.
  for (const GainCase c : {GainCase{"-40", "-32dB", 0}, GainCase{"10", "6dB", 38}, GainCase{"-6dB", "-6dB", 26}}) {
    SCOPED_TRACE(c.typed);
    Mixer m(4);
    m.window->control("csm_vice_gain_edit_0").set_text(c.typed);
    m.notify("csm_vice_gain_edit_0", "return");
    EXPECT_EQ(m.window->control("csm_vice_gain_edit_0").text(), c.shown);
    ASSERT_TRUE(m.rig.settle());
    // Cross row 0 of source 4 is input 8, because source 4 has eight inputs.
    EXPECT_EQ(amp_cross(m.rig, 4, 8).at(2), c.byte);
  }
  Mixer m(4);
  m.window->control("csm_vice_gain_edit_1").set_text("quiet");
  m.notify("csm_vice_gain_edit_1", "return");
  EXPECT_EQ(m.window->control("csm_vice_gain_edit_1").text(), "0dB");
}

void choose(Mixer& m, int k, CrossChoice c) {
  auto* box = m.window->control("cmb_csm_vice_source_%d", k).as<QComboBox>();
  ASSERT_NE(box, nullptr);
  // The box's item data is the source and then the channel, each as two digits: {5, 6} is "0506".
  // The ASSERT fails when no item carries that tag.
  const int at = box->findData(QString::asprintf("%02d%02d", c.source, c.channel));
  ASSERT_GE(at, 0);
  box->setCurrentIndex(at);
  m.notify(box->objectName(), "itemselect");
}

// What the window writes for a cross-source row is read back by the connection's own read of the
// cross-source entries (inputs N and N + 1 of each source) as the same values.
TEST(MixerWindow, CrossSourceRowsReadBackAsWritten) {
  for (int source : {4, 0, 1}) {
    SCOPED_TRACE(source);
    Mixer m(source);
    const int n = MixerInputCount(source);
    // After {5, 6} is picked on row 1, row 0 follows with channel 0 of source 5, so row 0 expects
    // {5, 0, 36}: gain 4 plus 32. Row 1 expects {5, 6, 23}: gain -9 plus 32.
    choose(m, 0, {2, 1});
    choose(m, 1, {5, 6});  // row 0 follows with channel 0 of source 5
    for (const auto& [k, gain] : {std::pair{0, "4"}, std::pair{1, "-9"}}) {
      m.window->control("csm_vice_gain_edit_%d", k).set_text(gain);
      m.notify(QStringLiteral("csm_vice_gain_edit_%1").arg(k), "return");
    }
    ASSERT_TRUE(m.rig.settle());
    EXPECT_EQ(amp_cross(m.rig, source, n), (std::vector<int>{5, 0, 36}));
    EXPECT_EQ(amp_cross(m.rig, source, n + 1), (std::vector<int>{5, 6, 23}));
    // Only the MixSource2 steps of the initial read plan for this source are sent. Their answers
    // fill rig.readback, which is then compared with what the window wrote.
    for (const ReadStep& step : InitialReadPlan()) {
      if (step.op == ReadOp::MixSource2 && step.source == source) {
        ASSERT_TRUE(m.rig.ask([&](DeviceLink& l) { return SendReadStep(l, step) == StepResult::Answered; }));
      }
    }
    const InputMixSettings& wrote = m.rig.manager.LiveProfile().inputMix;
    const InputMixSettings& read = m.rig.readback.LiveProfile().inputMix;
    for (int k = 0; k < 2; ++k) {
      // The different defaults, -1 and -2, make a missing entry on either side fail the
      // comparison.
      EXPECT_EQ(read.viceSource.value_or(source, n + k, -1), wrote.viceSource.value_or(source, n + k, -2)) << k;
      EXPECT_EQ(read.viceChannel.value_or(source, n + k, -1), wrote.viceChannel.value_or(source, n + k, -2)) << k;
      EXPECT_EQ(read.viceGain.value_or(source, n + k, -1), wrote.viceGain.value_or(source, n + k, -2)) << k;
    }
  }
}

// A source picked on one row is followed by the other row with the partner channel, unless that
// row is off or already takes another channel of the same source.
TEST(MixerWindow, OtherCrossRowFollowsWithThePartnerChannel) {
  struct Case {
    const char* name;
    int source;
    CrossChoice other_before;
    CrossChoice pick;
    CrossChoice other_after;
  };
  const Case cases[] = {
      {"follows_left_to_right", 4, {2, 0}, {0, 0}, {0, 1}},
      {"follows_right_to_left", 4, {2, 0}, {0, 1}, {0, 0}},
      {"off_row_stays_off", 4, {9, 0}, {0, 0}, {9, 0}},
      {"other_channel_of_same_source_stays", 4, {5, 3}, {5, 6}, {5, 3}},
      {"hi_level_pairs_six_and_seven", 5, {2, 0}, {5, 6}, {5, 7}},
      {"hi_level_pairs_seven_and_six", 5, {2, 0}, {5, 7}, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRig rig;
    use_language("en");
    SceneProfile& p = rig.manager.LiveProfile();
    p.currentSource = c.source;
    const int n = MixerInputCount(c.source);
    // Row 1 (input n + 1) is set before the window opens; the pick is then made on row 0.
    p.inputMix.viceSource.set(c.source, n + 1, c.other_before.source);
    p.inputMix.viceChannel.set(c.source, n + 1, c.other_before.channel);
    MixerWindow w(nullptr, rig.manager, rig.link);
    auto* box = w.control("cmb_csm_vice_source_0").as<QComboBox>();
    box->setCurrentIndex(box->findData(QString::asprintf("%02d%02d", c.pick.source, c.pick.channel)));
    w.send_notification(box, "itemselect");
    EXPECT_EQ(CrossChoiceOf(p, c.source, 0), c.pick);
    EXPECT_EQ(CrossChoiceOf(p, c.source, 1), c.other_after);
    EXPECT_EQ(w.control("cmb_csm_vice_source_1").as<QComboBox>()->currentData().toString().toInt(),
              CrossChoiceTag(c.other_after));
    ASSERT_TRUE(rig.settle());
    // The amplifier entry of the other row is checked only when that row changed, with a gain byte
    // of 0 expected.
    if (!(c.other_after == c.other_before)) {
      EXPECT_EQ(amp_cross(rig, c.source, n + 1), (std::vector<int>{c.other_after.source, c.other_after.channel, 0}));
    }
  }
}

// Sits in the main window slot and passes WM_READ_DSP_VALUE messages to ReadDspValueCallback. The
// test relies on this to fill manager.Device() with the clip readings the lamps show.
class MainSlotApplier final : public ui::Window {
 public:
  explicit MainSlotApplier(EqualizerManager& m) : m_(m) { set_slot(WindowSlot::Main); }
  void on_message(PostedMessage& message) override {
    if (message.id == WM_READ_DSP_VALUE) ReadDspValueCallback(m_, reports_, message);
  }

 private:
  EqualizerManager& m_;
  DeviceReports reports_;
};

// The lamp's image is read from the widget's rm_image property.
QString lamp_of(const ui::Control& c) { return c.widget()->property("rm_image").toString(); }

// Every second the lamps show the last readings and the next ones are asked; closing stops it.
TEST(MixerWindow, ClipLampsFollowTheReadingsWhileOpen) {
  Mixer m(4);
  MainSlotApplier main(m.rig.manager);
  ASSERT_TRUE(m.window->lamps_running());
  // Right after opening, before any reading, every output lamp shows on.svg.
  for (int o = 0; o < kOutputCount; ++o) EXPECT_EQ(lamp_of(m.window->control("out_distort_%d", o)), "images/on.svg");
  bool clipped = false;
  // Up to 40 ticks are run, stopping once any lamp has shown a clip.
  for (int tick = 0; tick < 40 && !clipped; ++tick) {
    // The first tick asks for readings, settling delivers the answers, and the second tick shows
    // them.
    ASSERT_TRUE(m.window->fire_timer(kClipTimer));
    ASSERT_TRUE(m.rig.settle());
    ASSERT_TRUE(m.window->fire_timer(kClipTimer));  // shows what the last tick asked
    const DeviceState& d = m.rig.manager.Device();
    for (int i = 0; i < 8; ++i) {
      const bool clip = d.inputClip.value_or(i, 0) != 0;
      clipped |= clip;
      // A nonzero clip reading turns the lamp to off.svg.
      EXPECT_EQ(lamp_of(m.window->control("in_distort_%d", i)), clip ? "images/off.svg" : "images/on.svg") << i;
    }
    for (int o = 0; o < kOutputCount; ++o) {
      const bool clip = d.outputClip.value_or(o, 0) != 0;
      clipped |= clip;
      EXPECT_EQ(lamp_of(m.window->control("out_distort_%d", o)), clip ? "images/off.svg" : "images/on.svg") << o;
    }
  }
  EXPECT_TRUE(clipped);  // the virtual amplifier clips now and then
  // Confirming ends the dialog with 1 and stops the lamp timer.
  m.notify("confirm_btn", "click");
  EXPECT_EQ(m.window->modal_result(), 1);
  EXPECT_FALSE(m.window->lamps_running());
}

}  // namespace
}  // namespace rm::dialogs::test
