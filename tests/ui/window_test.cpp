// Layout loading, controls by name and row layouts loaded per index.
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "test_support.h"
#include "ui/display_scale.h"
#include "ui/image.h"
#include "ui/widget_factory.h"

namespace rm::ui {
namespace {

using test::layout_path;
using test::RecordingWindow;

// Having its own type lets the factory test tell, through dynamic_cast, that the widget for
// "equalizer" came from the registered creator and not from the loader's default.
class MarkerWidget final : public QWidget {
 public:
  using QWidget::QWidget;
};

// Each listed name must resolve to a widget whose class is the listed Qt class or derives from it,
// since QMetaObject::inherits walks the superclass chain. A name the layout lacks yields a Control
// whose exists() is false, and at the default scale the window takes the layout's 400 x 300.
TEST(WindowLayout, LoadsNamedControlsOfTheRightKind) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  struct Case {
    const char* name;
    const QMetaObject* kind;
  };
  const Case cases[] = {
      {"btnConnect", &QPushButton::staticMetaObject},     {"main_mute", &QCheckBox::staticMetaObject},
      {"slider_main_volume", &QSlider::staticMetaObject}, {"edit_main_volume", &QLineEdit::staticMetaObject},
      {"comb_ch_unit", &QComboBox::staticMetaObject},     {"lbl_unknown", &QLabel::staticMetaObject},
  };
  for (const Case& c : cases) {
    QWidget* w = window.find(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_TRUE(w->metaObject()->inherits(c.kind)) << c.name;
  }
  EXPECT_FALSE(window.control("no_such_control").exists());
  EXPECT_EQ(window.size(), QSize(400, 300));
}

// An unreadable layout path makes load_layout return false and leaves content() null, so a caller
// can check either.
TEST(WindowLayout, MissingLayoutFailsWithoutContent) {
  RecordingWindow window;
  EXPECT_FALSE(window.load_layout(layout_path("absent.ui")));
  EXPECT_EQ(window.content(), nullptr);
}

// The element uses the custom class "Curve"; with no creator registered the loader falls back to
// QWidget, so className() is exactly "QWidget". WidgetFactory::add below is a static call this
// file never undoes, so this case expects to run before that registration.
TEST(WindowLayout, UnregisteredCustomClassBecomesPlainWidget) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  QWidget* curve = window.find("equalizer");
  ASSERT_NE(curve, nullptr);
  EXPECT_STREQ(curve->metaObject()->className(), "QWidget");
}

TEST(WindowLayout, RegisteredCustomClassIsCreatedByTheFactory) {
  // The creator receives the parent the loader would have used and returns the widget to insert in
  // place of the default.
  WidgetFactory::add("Curve", [](QWidget* parent) { return new MarkerWidget(parent); });
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  EXPECT_NE(dynamic_cast<MarkerWidget*>(window.find("equalizer")), nullptr);
}

// load_rows inserts the row layout five times, indexes 0 to 4, into the "rows" container,
// replacing "%d" in each name with the index and storing the index as text in the user data;
// control(pattern, i) fills in the index the same way before looking up.
TEST(WindowLayout, RowsGetTheirIndexInNamesAndUserData) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  ASSERT_TRUE(window.load_rows("rows", layout_path("test_row.ui"), 5));
  for (int i = 0; i < 5; ++i) {
    for (const char* pattern : {"eq_freq_%d", "option_ch_in3_%d", "ch_name_%d"}) {
      const Control c = window.control(QString::fromLatin1(pattern), i);
      ASSERT_TRUE(c.exists()) << pattern << " " << i;
      // For example "ch_name_%d" at i = 3 must be named "ch_name_3".
      EXPECT_EQ(c.name(), QString::fromLatin1(pattern).replace("%d", QString::number(i)));
      EXPECT_EQ(c.index(), i);
      EXPECT_EQ(c.user_data(), QString::number(i));
    }
  }
  // Index 5 was never loaded, and no widget keeps the pattern itself as its name.
  EXPECT_FALSE(window.control("eq_freq_%d", 5).exists());
  EXPECT_EQ(window.find("eq_freq_%d"), nullptr);
}

// A grid cell takes two indexes: the first "%d" of a name is the column, the second the row; a
// name with one "%d" takes the first. Notifications from a cell carry both.
TEST(WindowLayout, CellsFillBothIndexesAndNotifyThem) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Six cells, columns 0 to 2 in rows 0 and 1, go into the same container one call at a time.
      ASSERT_TRUE(window.add_cell("rows", layout_path("test_cell.ui"), column, row));
    }
  }
  // A single-index row can share the container with cells.
  ASSERT_TRUE(window.add_row("rows", layout_path("test_row.ui"), 7));
  EXPECT_TRUE(window.control("eq_freq_7").exists());
  EXPECT_EQ(window.control("eq_freq_7").index(), 7);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QString name = QStringLiteral("box_enable_%1_%2").arg(column).arg(row);
      const Control c = window.control(name);
      ASSERT_TRUE(c.exists()) << name.toStdString();
      // A cell's index() is its column, the first of its two indexes.
      EXPECT_EQ(c.index(), column);
      // "column_lamp_%d" has one "%d", so each cell fills it with its column.
      EXPECT_TRUE(window.control(QStringLiteral("column_lamp_%1").arg(column)).exists());
      // Notifications are recorded in sending order, row by row: row 0 gives entries 0 to 2, row 1
      // entries 3 to 5.
      window.send_notification(c.widget(), "selectchanged");
    }
  }
  ASSERT_EQ(window.notifications.size(), 6u);
  // Entry 4 is column 1 of row 1 and entry 2 is column 2 of row 0; index holds the column, index2
  // the row, and pattern the name as written in the cell layout.
  EXPECT_EQ(window.notifications[4].name, "box_enable_1_1");
  EXPECT_EQ(window.notifications[4].pattern, "box_enable_%d_%d");
  EXPECT_EQ(window.notifications[4].index, 1);
  EXPECT_EQ(window.notifications[4].index2, 1);
  EXPECT_EQ(window.notifications[2].index, 2);
  EXPECT_EQ(window.notifications[2].index2, 0);
  // A container name absent from the window makes add_cell return false.
  EXPECT_FALSE(window.add_cell("nowhere", layout_path("test_cell.ui"), 0, 0));
}

TEST(WindowLayout, RowsInMissingContainerFail) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  EXPECT_FALSE(window.load_rows("nowhere", layout_path("test_row.ui"), 2));
}

TEST(WindowLayout, LoadIntoContainerReplacesItsContent) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  ASSERT_TRUE(window.load_into("rows", layout_path("test_row.ui")));
  EXPECT_NE(window.find("eq_freq_%d"), nullptr);  // a plain layout keeps its names as written
  // Loading a second layout into "rows" removes the row content, so the literal name loaded before
  // is no longer found.
  ASSERT_TRUE(window.load_into("rows", layout_path("test_window.ui")));
  EXPECT_EQ(window.find("eq_freq_%d"), nullptr);
}

TEST(ControlState, UserDataFromLayoutAndStateRoundTrips) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  // The layout itself gives btnDpi the user data "144", and index() reports the same number.
  Control dpi = window.control("btnDpi");
  EXPECT_EQ(dpi.user_data(), "144");
  EXPECT_EQ(dpi.index(), 144);

  Control connect = window.control("btnConnect");
  connect.set_enabled(false);
  EXPECT_FALSE(connect.enabled());
  connect.set_visible(false);
  EXPECT_FALSE(connect.visible());
  connect.set_selected(true);
  EXPECT_TRUE(connect.selected());
  connect.set_selected(false);
  EXPECT_FALSE(connect.selected());
  // The value is ARGB with alpha first; the style sheet spells the same colour as rgba(255, 0, 0,
  // 255).
  connect.set_text_color(0xFFFF0000u);
  EXPECT_EQ(connect.text_color(), 0xFFFF0000u);
  EXPECT_TRUE(connect.widget()->styleSheet().contains("rgba(255, 0, 0, 255)"));
  connect.set_text("plain");
  EXPECT_EQ(connect.text(), "plain");

  Control slider = window.control("slider_main_volume");
  slider.set_range(0, 50);
  // set_value clamps to the range set just before: 80 reads back as the maximum, 50.
  slider.set_value(80);
  EXPECT_EQ(slider.value(), 50);

  Control combo = window.control("comb_ch_unit");
  combo.clear_items();
  combo.add_item("ms");
  combo.add_item("inch");
  combo.set_current(1);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.current(), 1);
  // For a combo box text() is the current item's text.
  EXPECT_EQ(combo.text(), "inch");
}

TEST(ControlState, MissingControlIsHarmless) {
  // A default-constructed Control refers to no widget: setters do nothing and getters give empty
  // text, false and index -1.
  Control none;
  none.set_text("x");
  none.set_selected(true);
  none.set_value(3);
  EXPECT_EQ(none.text(), QString());
  EXPECT_FALSE(none.selected());
  EXPECT_EQ(none.index(), -1);
}

TEST(DisplayScale, LayoutGeometryAndFontsFollowTheDpi) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  QWidget* button = window.find("btnConnect");
  // A font given in points is converted at 96 DPI, 96/72 pixels per point, so a 9 pt font counts
  // as 12 px.
  const int font_px =
      button->font().pixelSize() > 0 ? button->font().pixelSize() : qRound(button->font().pointSizeF() * 96 / 72);
  // set_dpi rescales windows already loaded; 144 is 1.5 times the 96 base, so 400 x 300 becomes
  // 600 x 450 and the button's 10, 10, 100, 30 becomes 15, 15, 150, 45.
  set_dpi(144);
  EXPECT_EQ(window.size(), QSize(600, 450));
  EXPECT_EQ(button->geometry(), QRect(15, 15, 150, 45));
  EXPECT_EQ(button->font().pixelSize(), qRound(font_px * 1.5));
  // Going back to 96 restores the exact values, so repeated changes do not pile up rounding.
  set_dpi(96);
  EXPECT_EQ(window.size(), QSize(400, 300));
  EXPECT_EQ(button->geometry(), QRect(10, 10, 100, 30));
  EXPECT_EQ(button->font().pixelSize(), font_px);
}

// A window, row or cell loaded while the scale is not 100 % is scaled once, like one loaded before
// (the application font and the window a row goes into follow the scale already), and follows
// later changes like the rest.
TEST(DisplayScale, LayoutsLoadedAtAScaleAreScaledOnce) {
  RecordingWindow before;
  ASSERT_TRUE(before.load_layout(layout_path("test_window.ui")));
  const int font_px = before.find("lbl_unknown")->font().pixelSize();
  // The label's font must be set in pixels for the pixel comparisons below to mean anything.
  ASSERT_GT(font_px, 0);
  set_dpi(144);
  RecordingWindow after;
  ASSERT_TRUE(after.load_layout(layout_path("test_window.ui")));
  ASSERT_TRUE(after.add_row("rows", layout_path("test_row.ui"), 0));
  ASSERT_TRUE(after.add_cell("rows", layout_path("test_cell.ui"), 1, 2));
  // For example a 12 px font becomes 18 px.
  const int scaled_px = qRound(font_px * 1.5);
  EXPECT_EQ(before.find("lbl_unknown")->font().pixelSize(), scaled_px);
  EXPECT_EQ(after.find("lbl_unknown")->font().pixelSize(), scaled_px);
  EXPECT_EQ(after.find("ch_name_0")->font().pixelSize(), scaled_px);
  EXPECT_EQ(after.find("box_edit_1_2")->font().pixelSize(), scaled_px);
  // The row's field is 60 wide at 96 DPI, as checked below, and 90 at 144.
  EXPECT_EQ(after.find("eq_freq_0")->geometry().width(), 90);
  set_dpi(96);
  EXPECT_EQ(after.find("lbl_unknown")->font().pixelSize(), font_px);
  EXPECT_EQ(after.find("ch_name_0")->font().pixelSize(), font_px);
  EXPECT_EQ(after.find("eq_freq_0")->geometry().width(), 60);
}

// Under the application's style sheet, a font of the layout's own is kept at the scale it had when
// the window was polished: a scale set between loading and showing must still reach it.
TEST(DisplayScale, OwnFontsFollowTheDpiUnderAStyleSheet) {
  // The rule only makes the application style sheet non-empty; the last line clears it so later
  // tests run without one.
  set_application_style_sheet(QStringLiteral("QLineEdit { padding: 0px 2px; }"));
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  ASSERT_TRUE(window.add_row("rows", layout_path("test_row.ui"), 0));
  QWidget* edit = window.find("eq_freq_0");
  const int font_px = edit->font().pixelSize();
  // The row layout gives the field a 7 pt font: 7 × 96 / 72 = 9.33, rounded to 9 px.
  ASSERT_EQ(font_px, qRound(7 * 96 / 72.0));
  // The scale changes after loading and before showing; show() and processEvents() let the polish
  // happen. From 9 px the expected size is qRound(13.5), which is 14.
  set_dpi(144);
  window.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit->font().pixelSize(), qRound(font_px * 1.5));
  set_dpi(96);
  EXPECT_EQ(edit->font().pixelSize(), font_px);
  set_application_style_sheet(QString());
}

TEST(DisplayScale, ImagesAreRenderedAtTheScaledSize) {
  struct Case {
    int dpi;
    QSize size;
  };
  // load_image renders at the requested size times dpi/96: 20 x 10 stays 20 x 10 at 96, becomes 30
  // x 15 at 144 and 40 x 20 at 192.
  for (const Case& c : {Case{96, {20, 10}}, Case{144, {30, 15}}, Case{192, {40, 20}}}) {
    set_dpi(c.dpi);
    const QPixmap pixmap = load_image(layout_path("dot.svg"), QSize(20, 10));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), c.size) << c.dpi;
    // The centre pixel must be red at every scale, so the image content is drawn and not only
    // sized.
    EXPECT_EQ(pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2), QColor(Qt::red));
  }
  set_dpi(96);
  // set_dpi(96) first restores the scale the other tests expect; a missing file then gives a null
  // pixmap.
  EXPECT_TRUE(load_image(layout_path("absent.svg")).isNull());
}

TEST(DisplayScale, ControlImageFollowsADpiChange) {
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  Control label = window.control("lbl_unknown");  // 100 x 24
  label.set_image(layout_path("dot.svg"));
  // The lambda reads the label's pixmap anew on each call, so it sees the one rendered after the
  // scale change.
  auto pixmap_size = [&] { return label.as<QLabel>()->pixmap().deviceIndependentSize().toSize(); };
  EXPECT_EQ(pixmap_size(), QSize(100, 24));
  set_dpi(192);
  // At 192 DPI the control renders the image again at twice the size without another set_image
  // call.
  EXPECT_EQ(pixmap_size(), QSize(200, 48));
  set_dpi(96);
}

}  // namespace
}  // namespace rm::ui
