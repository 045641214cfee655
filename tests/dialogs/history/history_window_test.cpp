// The edit history list: its route table names controls of its layout and events the toolkit
// sends; it lists the start and every step with the current position marked and undone steps named,
// offers no row the history cannot go back to, and ends with the chosen position only for a row
// other than the current one. It sends nothing itself.
#include "dialogs/history/history_window.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <string>
#include <utility>

#include "dialogs/languages.h"
#include "ui/notifications.h"

namespace rm::dialogs::test {
namespace {

SceneProfile WithGain(SceneProfile p, int c, float gain) {
  p.outputs.at(c)->gain = gain;
  return p;
}

// Three steps on output 1's gain, one undone.
EditHistory ThreeStepsOneUndone() {
  EditHistory h;
  const SceneProfile p0;
  const SceneProfile p1 = WithGain(p0, 0, -1.0f);
  const SceneProfile p2 = WithGain(p1, 0, -2.0f);
  const SceneProfile p3 = WithGain(p2, 0, -3.0f);
  h.Record(p0, p1, "a", 0);
  h.Record(p1, p2, "b", 10000);
  h.Record(p2, p3, "c", 20000);
  h.Undo(p3);
  return h;
}

QListWidget* List(HistoryWindow& w) { return w.control(QStringLiteral("list_history")).as<QListWidget>(); }

void Choose(HistoryWindow& w, int row) {
  List(w)->setCurrentRow(row);
  w.send_notification(List(w), QLatin1String(ui::event::kItemSelect));
}

TEST(HistoryWindow, ListsTheStepsAndEndsWithTheChosenPosition) {
  use_language("en");
  const EditHistory h = ThreeStepsOneUndone();
  HistoryWindow w(nullptr, h);
  QListWidget* list = List(w);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("    Start, before the first step"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("    1. output 1 gain 0.0 → -1.0 dB"));
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("▶ 2. output 1 gain -1.0 → -2.0 dB"));
  EXPECT_EQ(list->item(3)->text(), QStringLiteral("    3. output 1 gain -2.0 → -3.0 dB  (undone)"));
  EXPECT_EQ(w.control(QStringLiteral("label_position")).text(), QStringLiteral("2 of 3 steps applied"));
  // The current row is chosen at first: there is nowhere to go yet.
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_FALSE(w.control(QStringLiteral("btn_go")).enabled());

  struct Case {
    int row;
    const char* choice;
  };
  const Case cases[] = {{0, "Steps to undo: 2"}, {3, "Steps to redo: 1"}, {2, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Choose(w, c.row);
    EXPECT_EQ(w.control(QStringLiteral("label_choice")).text(), QString::fromUtf8(c.choice));
    EXPECT_EQ(w.control(QStringLiteral("btn_go")).enabled(), *c.choice != '\0');
  }
  // "Go" on the current row does nothing; on another it ends the dialog with 1 and that position.
  w.send_notification(w.find(QStringLiteral("btn_go")), QLatin1String(ui::event::kClick));
  EXPECT_EQ(w.modal_result(), 0);
  Choose(w, 0);
  w.send_notification(w.find(QStringLiteral("btn_go")), QLatin1String(ui::event::kClick));
  EXPECT_EQ(w.modal_result(), 1);
  EXPECT_EQ(w.chosen(), 0u);
}

TEST(HistoryWindow, RowsBelowWhereTheHistoryStoppedCannotBeChosen) {
  use_language("en");
  EditHistory h = ThreeStepsOneUndone();
  // The amplifier changed after step 2: undo stops there for good.
  SceneProfile reported = WithGain(WithGain(SceneProfile(), 0, -2.0f), 5, -8.0f);
  ASSERT_EQ(h.Undo(reported).outcome, EditHistory::Outcome::kAmplifierChanged);
  HistoryWindow w(nullptr, h);
  QListWidget* list = List(w);
  ASSERT_NE(list, nullptr);
  for (int row = 0; row < 2; ++row) EXPECT_FALSE(list->item(row)->flags() & Qt::ItemIsEnabled) << row;
  EXPECT_TRUE(list->item(3)->flags() & Qt::ItemIsEnabled);
  Choose(w, 0);
  EXPECT_FALSE(w.control(QStringLiteral("btn_go")).enabled());
  w.send_notification(w.find(QStringLiteral("btn_go")), QLatin1String(ui::event::kClick));
  EXPECT_EQ(w.modal_result(), 0);
}

// Every text of the window is in each language.
TEST(HistoryWindow, TextsInEveryLanguage) {
  for (const char* language : {"en", "cn_zh", "ru"}) {
    SCOPED_TRACE(language);
    use_language(language);
    const EditHistory h = ThreeStepsOneUndone();
    HistoryWindow w(nullptr, h);
    Choose(w, 0);
    for (const char* name : {"title_label", "label_position", "label_choice", "btn_go", "cancel_btn"}) {
      const QString text = w.control(QLatin1String(name)).text();
      EXPECT_FALSE(text.isEmpty()) << name;
      EXPECT_FALSE(text.contains(QLatin1String("${"))) << name << " " << text.toStdString();
      EXPECT_FALSE(text.contains(QLatin1String("%d"))) << name << " " << text.toStdString();
    }
    EXPECT_FALSE(List(w)->item(0)->text().contains(QLatin1String("${")));
  }
}

}  // namespace
}  // namespace rm::dialogs::test
