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
