// The compressors window driven by its named controls: what it shows, stores and sends, read back
// from the virtual amplifier.
#include "dialogs/compressors/compressors_window.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "dialogs/languages.h"
#include "link/dsp_subcommands.h"
#include "sim/amp_profile.h"

namespace rm::dialogs::test {
namespace {

using P = CompressorParam;

// The amplifier's compressor settings of output o, read back through the link into the read-back model.
CompressorSettings read_back(DialogRig& rig, int o) {
  const auto ch = static_cast<uint8_t>(o);
  // Asks for the compressor settings from channel ch to channel ch, so for output o alone; ask is
  // false if the request was not sent or the link never went idle, and the read-back window writes
  // the reply into rig.readback.
  EXPECT_TRUE(rig.ask([&](DeviceLink& l) { return l.Get_Compressor2(0, 0, ch, ch); }));
  return *rig.readback.LiveProfile().compressor.at(o);
}

// Reads the one value that param names from s through CompressorValue, so a table row can compare
// any parameter in the same way.
double value_of(const CompressorSettings& s, P param) { return CompressorValue(s, param); }

// Puts text into the edit of param on output o, then sends event to it as the notification that
// commits it; "return" stands for Enter, and the tables also use "killfocus" to commit on leaving
// the edit.
void type_and_commit(CompressorsWindow& w, P param, int o, const QString& text, const char* event = "return") {
  ui::Control e = w.edit(param, o);
  e.set_text(text);
  w.send_notification(e.widget(), event);
}

// One typed entry: the text and the event that commits it, the text the edit shows afterwards with
// its unit, and the number expected in the model and on the amplifier.
struct TypedCase {
  const char* name;
  P param;
  int output;
  const char* typed;
  const char* event;
  const char* shown;
  double stored;  // in the model and on the amplifier
};

// Ranges of the layout: threshold -60.0 ... 0.0 dB, attack 0 ... 500 ms, release 0 ... 5000 ms.
const TypedCase kTyped[] = {
    {"threshold_tenths", P::kThreshold, 2, "-20.5", "return", "-20.5dB", -20.5},
    {"threshold_with_unit_on_leaving", P::kThreshold, 9, "-12.5dB", "killfocus", "-12.5dB", -12.5},
    {"threshold_below_minimum", P::kThreshold, 0, "-80", "return", "-60.0dB", -60.0},
    {"threshold_above_maximum", P::kThreshold, 4, "3", "return", "0.0dB", 0.0},
    {"attack", P::kAttack, 5, "250ms", "return", "250ms", 250},
    {"attack_negative", P::kAttack, 6, "-5", "return", "0ms", 0},
    {"release_above_maximum", P::kRelease, 7, "9999", "return", "5000ms", 5000},
    {"release", P::kRelease, 1, "1500", "killfocus", "1500ms", 1500},
};

TEST(CompressorsWindow, TypedValuesAreLimitedShownStoredAndReachTheAmplifier) {
  // Each case builds its own rig and window, so no value or queued command carries over from the
  // case before.
  for (const TypedCase& c : kTyped) {
    SCOPED_TRACE(c.name);
    DialogRig rig;
    CompressorsWindow w(nullptr, rig.manager, rig.link);
    type_and_commit(w, c.param, c.output, QString::fromLatin1(c.typed), c.event);
    EXPECT_EQ(w.edit(c.param, c.output).text(), QString::fromLatin1(c.shown));
    // The slider has to agree with the stored value in its own units; the opening test shows -18.5
    // dB as -185, so threshold moves in tenths.
    EXPECT_EQ(w.slider(c.param, c.output).value(), ToSliderUnits(c.stored, c.param));
    EXPECT_DOUBLE_EQ(value_of(*rig.manager.LiveProfile().compressor.at(c.output), c.param), c.stored);
    // Settling first lets the sent command reach the amplifier, so the read-back shows what the
    // amplifier holds and not a value from before the edit.
    ASSERT_TRUE(rig.settle());
    EXPECT_NEAR(value_of(read_back(rig, c.output), c.param), c.stored, 1e-4);
  }
}

// Text that is no number is refused: the edit shows the stored value again and nothing is sent.
TEST(CompressorsWindow, TextThatIsNoNumberRestoresThePreviousValue) {
  for (const char* typed : {"", "abc", "12x", "dB"}) {
    SCOPED_TRACE(typed);
    DialogRig rig;
    // Set in the model before the window opens, so the edit shows "40ms" without anything being
    // sent.
    rig.manager.LiveProfile().compressor.at(3)->attack = 40;
    CompressorsWindow w(nullptr, rig.manager, rig.link);
    type_and_commit(w, P::kAttack, 3, QString::fromLatin1(typed));
    EXPECT_EQ(w.edit(P::kAttack, 3).text(), "40ms");
    EXPECT_EQ(rig.manager.LiveProfile().compressor.at(3)->attack, 40);
    ASSERT_TRUE(rig.settle());
    // Reading back 10 and not 40 proves that neither the refused text nor the 40 written straight
    // into the model was sent.
    EXPECT_EQ(read_back(rig, 3).attack, 10);  // the amplifier's factory value, untouched
  }
}

// One arrow-key step from start; for example, release 1234 up lands on 1300, and 4950 up is held
// at 5000.
struct StepCase {
  const char* name;
  P param;
  double start;
  bool up;
  double after;  // == start: nothing happens
};

const StepCase kSteps[] = {
    {"release_up_rounds_down_to_the_step", P::kRelease, 1234, true, 1300},
    {"release_at_maximum_stays", P::kRelease, 5000, true, 5000},
    {"release_near_maximum_is_limited", P::kRelease, 4950, true, 5000},
    {"attack_down_to_zero", P::kAttack, 15, false, 0},
    {"attack_at_minimum_stays", P::kAttack, 0, false, 0},
    {"threshold_tenth_up", P::kThreshold, -20.5, true, -20.4},
    {"threshold_tenth_down", P::kThreshold, -20.5, false, -20.6},
};

TEST(CompressorsWindow, ArrowKeysStepTheSliderAndTheEditFollows) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    DialogRig rig;
    const int o = 8;
    CompressorsWindow w(nullptr, rig.manager, rig.link);
    // The start value goes in through the edit and is settled, so the amplifier already holds it
    // before the step.
    type_and_commit(w, c.param, o, QString::number(c.start));
    ASSERT_TRUE(rig.settle());
    w.send_notification(w.edit(c.param, o).widget(), c.up ? "valuechangedup" : "valuechangeddown");
    EXPECT_EQ(w.slider(c.param, o).value(), ToSliderUnits(c.after, c.param));
    // The expected text comes from FormatCompressorValue, so units and decimals are written the
    // same way as the window writes them.
    EXPECT_EQ(w.edit(c.param, o).text(), QString::fromStdString(FormatCompressorValue(c.after, c.param)));
    EXPECT_NEAR(value_of(*rig.manager.LiveProfile().compressor.at(o), c.param), c.after, 1e-4);
    ASSERT_TRUE(rig.settle());
    EXPECT_NEAR(value_of(read_back(rig, o), c.param), c.after, 1e-4);
  }
}

TEST(CompressorsWindow, SliderMovesUpdateTheEditAndSelectIt) {
  DialogRig rig;
  CompressorsWindow w(nullptr, rig.manager, rig.link);
  // Each event moves the slider 35 units below its current value; from a threshold of 0 that is
  // -35 and then -70 units, which is the -7.0 dB checked below.
  for (const char* event : {"movevaluechanged", "valuechanged"}) {
    ui::Control s = w.slider(P::kThreshold, 6);
    s.set_value(s.value() - 35);
    w.send_notification(s.widget(), event);
  }
  EXPECT_EQ(w.edit(P::kThreshold, 6).text(), "-7.0dB");
  // After a slider move the matching edit takes the focus, and its text is selected so it can be
  // typed over.
  EXPECT_EQ(w.focusWidget(), w.edit(P::kThreshold, 6).widget());
  EXPECT_TRUE(w.edit(P::kThreshold, 6).as<QLineEdit>()->hasSelectedText());
  ASSERT_TRUE(rig.settle());
  EXPECT_NEAR(read_back(rig, 6).threshold, -7.0, 1e-4);
}

struct FocusCase {
  P param;
  int output;
  const char* event;
  P to_param;
  int to_output;
};

// Left and right move along the outputs of one parameter row and wrap into the neighbouring row:
// left from threshold 0 gives release 9, right from threshold 9 gives attack 0.
TEST(CompressorsWindow, LeftAndRightWalkTheEditsRowByRow) {
  const FocusCase cases[] = {
      {P::kThreshold, 0, "valuechangedleft", P::kRelease, 9}, {P::kRelease, 9, "valuechangedright", P::kThreshold, 0},
      {P::kThreshold, 9, "valuechangedright", P::kAttack, 0}, {P::kAttack, 0, "valuechangedleft", P::kThreshold, 9},
      {P::kAttack, 3, "valuechangedright", P::kAttack, 4},
  };
  DialogRig rig;
  CompressorsWindow w(nullptr, rig.manager, rig.link);
  for (const FocusCase& c : cases) {
    w.send_notification(w.edit(c.param, c.output).widget(), c.event);
    EXPECT_EQ(w.focusWidget(), w.edit(c.to_param, c.to_output).widget()) << c.event << " from " << c.output;
  }
}

TEST(CompressorsWindow, OnSwitchIsStoredAndSentForAllOutputs) {
  DialogRig rig;
  // Output 1 is switched on only in the model; the read-back below still expects it on, so
  // switching box 4 sends the states of every output.
  rig.manager.LiveProfile().outputs.at(1)->compressorOn = 1;
  CompressorsWindow w(nullptr, rig.manager, rig.link);
  EXPECT_TRUE(w.control("box_enable_1").selected());
  EXPECT_FALSE(w.control("box_enable_4").selected());
  ui::Control box = w.control("box_enable_4");
  box.set_selected(true);
  w.send_notification(box.widget(), "selectchanged");
  EXPECT_EQ(rig.manager.LiveProfile().outputs.at(4)->compressorOn, 1);
  ASSERT_TRUE(rig.settle());
  // One request covering channels 0 to 9 reads the on states of all outputs into the read-back
  // model.
  ASSERT_TRUE(rig.ask([](DeviceLink& l) { return l.Get_Compressor_Ch_On(0, 0, 0, 9); }));
  for (int c = 0; c < kOutputCount; ++c) {
    EXPECT_EQ(rig.readback.LiveProfile().outputs.at(c)->compressorOn, (c == 1 || c == 4) ? 1 : 0) << c;
  }
}

TEST(CompressorsWindow, OpensWithTheModelAndAnswersItsButtons) {
  DialogRig rig;
  CompressorSettings& s = *rig.manager.LiveProfile().compressor.at(2);
  // Fields in the order threshold, attack, release, as the expected texts below show.
  s = {-18.5f, 30, 700};
  CompressorsWindow w(nullptr, rig.manager, rig.link);
  EXPECT_EQ(w.edit(P::kThreshold, 2).text(), "-18.5dB");
  EXPECT_EQ(w.slider(P::kThreshold, 2).value(), -185);
  EXPECT_EQ(w.edit(P::kAttack, 2).text(), "30ms");
  EXPECT_EQ(w.edit(P::kRelease, 2).text(), "700ms");
  // Column titles count from 1, so output index 9 is labelled CH10.
  EXPECT_EQ(w.control("column_title_9").text(), "CH10");
  struct Answer {
    const char* button;
    int result;
  };
  for (const Answer a : {Answer{"confirm_btn", 1}, Answer{"cancel_btn", 0}, Answer{"closebtn", 0}}) {
    // Clears the result before each click, so each check sees the result set by that button and
    // not the one before.
    w.end_modal(-1);
    w.send_notification(w.control(a.button).widget(), "click");
    EXPECT_EQ(w.modal_result(), a.result) << a.button;
  }
}

// The on/off box says what the output's compressor is, in every language, as the box is switched.
TEST(CompressorsWindow, OnOffBoxTextFollowsTheState) {
  for (const char* language : {"en", "cn_zh", "ru"}) {
    SCOPED_TRACE(language);
    use_language(language);
    const QString on = ui::tr_key(QStringLiteral("${compressor_on}"));
    const QString off = ui::tr_key(QStringLiteral("${compressor_off}"));
    // If both texts were equal, the checks below could not tell the two states apart.
    ASSERT_NE(on, off);
    DialogRig rig;
    rig.manager.LiveProfile().outputs.at(1)->compressorOn = 1;
    CompressorsWindow w(nullptr, rig.manager, rig.link);
    EXPECT_EQ(w.control("box_enable_1").text(), on);
    EXPECT_EQ(w.control("box_enable_2").text(), off);
    for (const bool state : {true, false}) {
      ui::Control box = w.control("box_enable_2");
      box.set_selected(state);
      w.send_notification(box.widget(), "selectchanged");
      EXPECT_EQ(box.text(), state ? on : off);
    }
  }
}

}  // namespace
}  // namespace rm::dialogs::test
