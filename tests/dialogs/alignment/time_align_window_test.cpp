// The time alignment dialog: typed distances give the delays on the amplifier's grid in every
// language, one click sends them and keeps the distances, bad input shows its reason and sends
// nothing, and the sum check boxes name the outputs the curve sums.
#include "dialogs/alignment/time_align_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/dialog_rig.h"
#include "dialogs/languages.h"
#include "preset/alignment_file.h"

namespace rm::dialogs::test {
namespace {

namespace fs = std::filesystem;

// Clears the folder so settings loaded later can only come from the run in progress.
fs::path fresh_folder(const char* name) {
  const fs::path folder = fs::path(::testing::TempDir()) / "time_align_window_test" / name;
  fs::remove_all(folder);
  return folder;
}

// The window reads an edit only when it gets the killfocus notification, so setting the text alone
// would leave the delays unchanged.
void type(TimeAlignWindow& w, const QString& name, const QString& text) {
  ui::Control edit = w.control(name);
  edit.set_text(text);
  w.send_notification(edit.widget(), QStringLiteral("killfocus"));
}

TEST(TimeAlignWindow, TypedDistancesAreAlignedSentAndKeptInEveryLanguage) {
  for (const char* language : {"en", "cn_zh", "ru"}) {
    SCOPED_TRACE(language);
    use_language(language);
    DialogRig rig;
    const fs::path folder = fresh_folder(language);
    TimeAlignWindow w(nullptr, rig.manager, rig.link, {}, folder);
    EXPECT_FALSE(w.message().isEmpty());  // asks for two distances
    // Distances are typed in centimetres, with or without a "cm" suffix. Output 1 at 135 cm is
    // farthest and plays at once; output 0 waits 15 cm, 0.437 ms, which is 20.976 samples at 48
    // per ms, shown as 21.0.
    type(w, QStringLiteral("align_dist_0"), QStringLiteral("120"));
    type(w, QStringLiteral("align_dist_1"), QStringLiteral("135"));
    type(w, QStringLiteral("align_dist_4"), QStringLiteral("95 cm"));
    EXPECT_EQ(w.control(QStringLiteral("align_ms_0")).text(), QStringLiteral("0.437"));
    EXPECT_EQ(w.control(QStringLiteral("align_cm_0")).text(), QStringLiteral("15.0"));
    EXPECT_EQ(w.control(QStringLiteral("align_smp_0")).text(), QStringLiteral("21.0"));
    EXPECT_EQ(w.control(QStringLiteral("align_ms_4")).text(), QStringLiteral("1.165"));
    // Output 2 has no distance, so its cells stay empty.
    EXPECT_EQ(w.control(QStringLiteral("align_ms_2")).text(), QString());
    EXPECT_TRUE(w.message().isEmpty());
    const size_t before = rig.amp.commands_received();
    w.send_notification(w.find(QStringLiteral("confirm_btn")), QStringLiteral("click"));
    ASSERT_TRUE(rig.settle());
    // The single click sends exactly one command for all delays together.
    EXPECT_EQ(rig.amp.commands_received(), before + 1);
    ASSERT_TRUE(rig.ask([](DeviceLink& l) { return l.Get_Delay(0, 0, 0, 9); }));
    EXPECT_NEAR(rig.readback.LiveProfile().outputs.at(0)->delay, 0.437, 1e-6);
    EXPECT_NEAR(rig.readback.LiveProfile().outputs.at(4)->delay, 1.165, 1e-6);
    const std::optional<AlignmentSettings> kept = LoadAlignmentSettings(folder);
    ASSERT_TRUE(kept);
    // Distances are kept in metres: 95 cm is stored as 0.95.
    EXPECT_EQ(kept->distanceM[4], 0.95);
    // The next opening starts from the kept distances.
    TimeAlignWindow again(nullptr, rig.manager, rig.link, {}, folder);
    // The reopened window shows the kept metres back in centimetres with one decimal.
    EXPECT_EQ(again.control(QStringLiteral("align_dist_1")).text(), QStringLiteral("135.0"));
    EXPECT_EQ(again.control(QStringLiteral("align_ms_4")).text(), QStringLiteral("1.165"));
  }
}

TEST(TimeAlignWindow, BadInputShowsItsReasonAndSendsNothing) {
  use_language("en");
  struct Case {
    const char* name;
    const char* ch1;
    const char* ch2;
    const char* celsius;
    const char* says;
  };
  // "1200" is 12 m, past the 10 m limit; "61" is outside -30 .. 60; 0 and 1000 cm make CH1 wait
  // for a 10 m path, about 29 ms, past the 15 ms the amplifier holds.
  const Case cases[] = {
      {"too far", "1200", "100", "20", "CH1: the distance must lie within 0-10 m"},
      {"negative", "100", "-1", "20", "CH2: the distance must lie within 0-10 m"},
      {"no number", "abc", "100", "20", "CH1: the distance is not a number"},
      {"too hot", "100", "120", "61", "-30 .. 60"},
      {"temperature no number", "100", "120", "warm", "-30 .. 60"},
      {"delay past the range", "0", "1000", "20", "CH1 would need more than the amplifier's 15 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRig rig;
    TimeAlignWindow w(nullptr, rig.manager, rig.link, {}, fresh_folder("bad"));
    type(w, QStringLiteral("align_dist_0"), QString::fromUtf8(c.ch1));
    type(w, QStringLiteral("align_dist_1"), QString::fromUtf8(c.ch2));
    type(w, QStringLiteral("edit_temperature"), QString::fromUtf8(c.celsius));
    const size_t before = rig.amp.commands_received();
    w.send_notification(w.find(QStringLiteral("confirm_btn")), QStringLiteral("click"));
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(w.message().contains(QString::fromUtf8(c.says))) << w.message().toStdString();
    EXPECT_EQ(rig.amp.commands_received(), before);
    // The manager's live profile keeps delay 0 for output 0, showing nothing was applied.
    EXPECT_EQ(rig.manager.LiveProfile().outputs.at(0)->delay, 0.0f);
    // A refused confirm also saves no settings.
    EXPECT_FALSE(LoadAlignmentSettings(fresh_folder("bad")));
  }
}

TEST(TimeAlignWindow, SumBoxesNameTheSummedOutputs) {
  use_language("en");
  DialogRig rig;
  // Outputs 0 and 4 are summed from the start, and no folder is given, so nothing is loaded or
  // kept.
  TimeAlignWindow w(nullptr, rig.manager, rig.link, {0, 4}, std::nullopt);
  EXPECT_TRUE(w.control(QStringLiteral("align_sum_0")).selected());
  EXPECT_TRUE(w.control(QStringLiteral("align_sum_4")).selected());
  std::vector<int> summed;
  w.on_sum_changed = [&](std::vector<int> outputs) { summed = std::move(outputs); };
  ui::Control box = w.control(QStringLiteral("align_sum_7"));
  box.set_selected(true);
  w.send_notification(box.widget(), QStringLiteral("selectchanged"));
  // The callback gets the whole summed list after the change, in ascending order, not just the box
  // that changed.
  EXPECT_EQ(summed, (std::vector<int>{0, 4, 7}));
}

}  // namespace
}  // namespace rm::dialogs::test
