// Every layout compiled into the skin loads, and its row layouts name their controls with "%d".
#include <QDir>
#include <gtest/gtest.h>

#include "ui/display_scale.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

TEST(SkinLayouts, EveryLayoutLoads) {
  const QStringList files = QDir(":/skin/xml").entryList({"*.ui"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    Window window;
    EXPECT_TRUE(window.load_layout("xml/" + file)) << file.toStdString();
    EXPECT_FALSE(window.size().isEmpty()) << file.toStdString();
  }
}

TEST(SkinLayouts, RowLayoutsHaveIndexedNames) {
  const QStringList files = QDir(":/skin/xml").entryList({"row_*.ui"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    Window window;
    ASSERT_TRUE(window.load_layout("xml/" + file)) << file.toStdString();
    bool indexed = false;
    for (QWidget* w : window.content()->findChildren<QWidget*>()) indexed |= w->objectName().contains("%d");
    EXPECT_TRUE(indexed) << file.toStdString();
  }
}

// The band rows' frequency, Q and gain edits are read like every other edit: same font as the
// crossover frequency edit of the main window.
TEST(SkinLayouts, BandEditsUseTheFontOfTheOtherEdits) {
  Window main;
  ASSERT_TRUE(main.load_layout("xml/Main_dlg.ui"));
  QWidget* reference = main.find("hp_freq");
  ASSERT_NE(reference, nullptr);
  Window row;
  ASSERT_TRUE(row.load_layout("xml/row_eq_band.ui"));
  for (const char* name : {"eq_freq_%d", "eq_q_%d", "eq_gain_%d"}) {
    QWidget* edit = row.find(name);
    ASSERT_NE(edit, nullptr) << name;
    EXPECT_EQ(edit->font().pointSizeF(), reference->font().pointSizeF()) << name;
    EXPECT_EQ(edit->font().pixelSize(), reference->font().pixelSize()) << name;
  }
}

// The main window is 1230 x 650 at 100 % and scales with the DPI.
TEST(SkinLayouts, MainWindowSizeFollowsTheDpi) {
  struct Case {
    int dpi;
    QSize size;
  };
  Window window;
  ASSERT_TRUE(window.load_layout("xml/Main_dlg.ui"));
  for (const Case& c : {Case{96, {1230, 650}}, Case{120, {1538, 813}}, Case{144, {1845, 975}}, Case{77, {987, 521}},
                        Case{96, {1230, 650}}}) {
    set_dpi(c.dpi);
    EXPECT_EQ(window.size(), c.size) << c.dpi;
  }
}

}  // namespace
}  // namespace rm::ui
