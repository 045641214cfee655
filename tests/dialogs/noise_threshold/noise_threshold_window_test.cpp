// The noise-threshold dialog: the threshold edit in every language, the level meters of the
// current source's inputs and the end of polling when it closes.
#include "dialogs/noise_threshold/noise_threshold_window.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "dialogs/languages.h"
#include "ui/text_manager.h"

namespace rm::dialogs::test {
namespace {

// Reads the threshold from the amplifier side of the rig, not from the dialog's model. The query's
// reply lands in rig.readback, so a match with the model shows the edit was sent out. If the query
// fails, the failure is recorded but the old readback value is still returned.
int amp_threshold(DialogRig& rig) {
  EXPECT_TRUE(rig.ask([](DeviceLink& l) { return l.Get_Input_Threshold(0, 0, true); }));
  return rig.readback.Device().inputThreshold;
}

// With typed null, only the notification is sent, so step events act on the value already shown.
// Otherwise the text is replaced first, so that "return" or "killfocus" parses it.
void act(NoiseThresholdWindow& w, const char* typed, const char* event) {
  ui::Control edit = w.control("value_edt");
  if (typed) edit.set_text(QString::fromUtf8(typed));
  w.send_notification(edit.widget(), event);
}

// One edit scenario: the starting threshold and the event sent. The expected value must then
// appear in the edit, the model and the amplifier.
struct EditCase {
  const char* name;
  int start;
  const char* typed;  // nullptr: only the event
  const char* event;
  int value;
};

// The range runs from -61 (off) to -40. Stepping down from -61 stays at -61, and stepping up from
// -40 stays at -40. A typed -30 is clamped to -40, while -80 falls to off. A typed -47.8 becomes
// -47: the fraction is dropped, not rounded.
const EditCase kEdits[] = {
    {"down_from_off_stays_off", -61, nullptr, "valuechangeddown", -61},
    {"up_from_off", -61, nullptr, "valuechangedup", -60},
    {"up_at_the_top_stays", -40, nullptr, "valuechangedup", -40},
    {"down", -50, nullptr, "valuechangeddown", -51},
    {"typed_above_range", -50, "-30", "return", -40},
    {"typed_below_range_is_off", -50, "-80", "return", -61},
    {"typed_with_unit_on_leaving", -50, "-45dBu", "killfocus", -45},
    {"typed_fraction_keeps_the_whole_part", -50, "-47.8", "return", -47},
};

// -61 is off in every language: shown as the language's "${off}" text and accepted typed as it.
TEST(NoiseThresholdWindow, EditStepsAndTypedValuesInEveryLanguage) {
  for (const char* language : {"en", "cn_zh", "ru"}) {
    use_language(language);
    const QString off = ui::tr_key("${off}");
    // Fails if the key comes back untranslated, because the off cases would then compare against
    // the raw key and typing it back would prove nothing.
    ASSERT_NE(off, "${off}") << language;
    for (const EditCase& c : kEdits) {
      SCOPED_TRACE(std::string(language) + " " + c.name);
      // A fresh rig per case, so each starts from c.start and from the amplifier's own value.
      DialogRig rig;
      rig.manager.Device().inputThreshold = c.start;
      NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
      act(w, c.typed, c.event);
      // -61 expects the language's off text; any other value gets a unit, e.g. -45 is shown as
      // "-45dBu".
      const QString shown = c.value == -61 ? off : QStringLiteral("%1dBu").arg(c.value);
      EXPECT_EQ(w.control("value_edt").text(), shown);
      EXPECT_EQ(rig.manager.Device().inputThreshold, c.value);
      // Lets queued writes reach the amplifier before it is read back.
      ASSERT_TRUE(rig.settle());
      EXPECT_EQ(amp_threshold(rig), c.value);
    }
    // Typing the translated off text itself and pressing return must give -61 in each language.
    DialogRig rig;
    rig.manager.Device().inputThreshold = -50;
    NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
    act(w, qPrintable(off), "return");
    EXPECT_EQ(rig.manager.Device().inputThreshold, -61) << language;
    EXPECT_EQ(w.control("value_edt").text(), off);
  }
}

TEST(NoiseThresholdWindow, TextThatIsNoNumberIsRefused) {
  use_language("en");
  // Empty text, a word and a number with trailing letters are all refused. The edit goes back to
  // -52, the model keeps -52, and the amplifier is never written.
  for (const char* typed : {"", "loud", "-5x"}) {
    SCOPED_TRACE(typed);
    DialogRig rig;
    rig.manager.Device().inputThreshold = -52;
    NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
    act(w, typed, "return");
    EXPECT_EQ(w.control("value_edt").text(), "-52dBu");
    EXPECT_EQ(rig.manager.Device().inputThreshold, -52);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(amp_threshold(rig), -80);  // the amplifier's factory value, untouched
  }
}

struct SourceCase {
  int source;
  int inputs;
  int width;  // at 100 %
};

TEST(NoiseThresholdWindow, ShowsOneMeterPerInputOfTheCurrentSource) {
  use_language("en");
  // Source 0 has 2 inputs and a width of 340; sources 4 and 5 have 8 inputs and a width of 440.
  for (const SourceCase c : {SourceCase{0, 2, 340}, SourceCase{4, 8, 440}, SourceCase{5, 8, 440}}) {
    SCOPED_TRACE(c.source);
    DialogRig rig;
    rig.manager.LiveProfile().currentSource = c.source;
    NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
    EXPECT_EQ(w.inputs(), c.inputs);
    EXPECT_EQ(w.width(), c.width);
    // All 12 meter groups exist. Only the first c.inputs are visible, and every meter starts at
    // -100.
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(w.control("prg_group_%d", i).visible(), i < c.inputs) << i;
      EXPECT_EQ(w.control("progress_%d", i).value(), -100) << i;
    }
    // The second input's label reads "IN2" for every source.
    EXPECT_EQ(w.control("in_1").text(), "IN2");
    // The shown meters stand side by side inside the window.
    w.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < c.inputs; ++i) {
      const QWidget* group = w.control("prg_group_%d", i).widget();
      const QRect at(group->mapTo(&w, QPoint(0, 0)), group->size());
      EXPECT_TRUE(w.rect().contains(at)) << i;
      if (i > 0) {
        // Each visible group starts where the previous one starts plus one group's width. The
        // groups therefore touch, with no gap between them.
        EXPECT_EQ(at.left(), w.control("prg_group_%d", i - 1).widget()->mapTo(&w, QPoint(0, 0)).x() + group->width());
      }
    }
  }
}

TEST(NoiseThresholdWindow, PollsTheLevelsWhileOpenAndStopsWhenClosed) {
  use_language("en");
  DialogRig rig;
  // Source 4 gives 8 inputs to poll.
  rig.manager.LiveProfile().currentSource = 4;
  NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
  ASSERT_TRUE(w.polling());
  // Runs one poll tick directly instead of waiting for the timer; returns false once no poll timer
  // exists.
  ASSERT_TRUE(w.fire_timer(kNoisePollTimer));
  ASSERT_TRUE(rig.settle());
  for (int i = 0; i < 8; ++i) {
    const QString text = w.control("noise_%d", i).text();
    ASSERT_FALSE(text.isEmpty()) << i;
    const double level = text.toDouble();
    EXPECT_LT(level, 0.0) << i;
    // The meter shows the label's level cut to an int, e.g. a label of -63.7 gives -63.
    EXPECT_EQ(w.control("progress_%d", i).value(), static_cast<int>(level)) << i;
  }
  // Kept so a reading that arrives after closing can be shown to change nothing.
  const QString before = w.control("noise_0").text();

  w.send_notification(w.control("confirm_btn").widget(), "click");
  // Confirm answers 1 and also stops polling.
  EXPECT_EQ(w.modal_result(), 1);
  EXPECT_FALSE(w.polling());
  EXPECT_FALSE(w.fire_timer(kNoisePollTimer));
  // A reading that arrives after the dialog closed changes nothing.
  ASSERT_TRUE(rig.ask([](DeviceLink& l) { return l.Get_Input_Noise(0, 7, true); }));
  EXPECT_EQ(w.control("noise_0").text(), before);
}

TEST(NoiseThresholdWindow, WithoutAConnectionNothingPollsButEditsAreKept) {
  use_language("en");
  DialogRig rig;
  rig.link.close(false);
  rig.manager.Device().inputThreshold = -55;
  NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
  EXPECT_EQ(w.control("value_edt").text(), "-55dBu");
  EXPECT_FALSE(w.polling());
  act(w, nullptr, "valuechangedup");
  EXPECT_EQ(rig.manager.Device().inputThreshold, -54);
}

// Both buttons must answer 0 and end polling.
TEST(NoiseThresholdWindow, CancelAndCloseAnswerZeroAndStopPolling) {
  use_language("en");
  for (const char* button : {"cancel_btn", "closebtn"}) {
    DialogRig rig;
    NoiseThresholdWindow w(nullptr, rig.manager, rig.link);
    ASSERT_TRUE(w.polling());
    // Presets the result to -1, so the 0 checked afterwards must come from the button.
    w.end_modal(-1);
    w.send_notification(w.control(button).widget(), "click");
    EXPECT_EQ(w.modal_result(), 0) << button;
    EXPECT_FALSE(w.polling()) << button;
  }
}

}  // namespace
}  // namespace rm::dialogs::test
