// The EQ curve control under the mouse: which part a press captures, what a drag changes, which
// notification the owner hears, the cursors, and the limits of the Q and corner handles. Driven
// with QTest mouse events at display scales 100 and 200.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "render_util.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/display_scale.h"

namespace rm::ui {
namespace {

// Sets the toolkit's display scale for one test and puts it back.
struct ScaleGuard {
  explicit ScaleGuard(int percent) : saved(dpi()) { set_dpi(percent_to_dpi(percent)); }
  ~ScaleGuard() { set_dpi(saved); }
  int saved;
};

struct Rig {
  explicit Rig(int percent) : scale(percent) {
    eq.resize(580 * percent / 100, 208 * percent / 100);
    eq.setBands(bands, static_cast<int>(bands.size()), -1);
    eq.setCurEqHpLp(80, 8000);
    spy = std::make_unique<QSignalSpy>(&eq, &UIEqualizer::notified);
    // Mouse moves without a button reach only a shown widget (hover tracking).
    eq.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&eq));
  }
  std::vector<QString> heard() {
    std::vector<QString> out;
    for (const QList<QVariant>& args : *spy) out.push_back(args.at(0).toString());
    spy->clear();
    return out;
  }
  QPoint point(int band) { return eq.bandMarker(band).point; }
  void press(QPoint p) { QTest::mousePress(&eq, Qt::LeftButton, Qt::NoModifier, p); }
  void move(QPoint p) { QTest::mouseMove(&eq, p); }
  void release(QPoint p) { QTest::mouseRelease(&eq, Qt::LeftButton, Qt::NoModifier, p); }
  void drag(QPoint from, QPoint to) {
    press(from);
    move(from + (to - from) / 2);
    move(to);
    release(to);
  }

  ScaleGuard scale;
  std::vector<EqualizerBand> bands = {{100, 0.0f, 2.0f, 1, 0}, {1000, 3.0f, 1.0f, 1, 0}, {5000, -6.0f, 4.0f, 0, 0}};
  UIEqualizer eq;
  std::unique_ptr<QSignalSpy> spy;
};

const int kScales[] = {100, 200};

TEST(UIEqualizerMouse, HoverSelectsABandOnceAndShowsTheHand) {
  for (int s : kScales) {
    SCOPED_TRACE(s);
    Rig r(s);
    r.move(r.point(2));
    EXPECT_EQ(r.eq.currentBand(), 2);
    EXPECT_EQ(r.eq.cursor().shape(), Qt::PointingHandCursor);
    r.move(r.point(2) + QPoint(1, 1));
    EXPECT_EQ(r.heard(), (std::vector<QString>{"equalizer_eq"}));
    // Hovering changes no value, so an owner that compares finds nothing to send.
    EXPECT_EQ(r.eq.currentBandGain(), -6.0f);
    EXPECT_EQ(r.eq.currentBandFreq(), 5000);
    r.move(QPoint(r.eq.width() / 2, 2));
    EXPECT_EQ(r.eq.cursor().shape(), Qt::ArrowCursor);
    r.move(r.eq.hpHandleRect().center());
    EXPECT_EQ(r.eq.cursor().shape(), Qt::SizeHorCursor);
  }
}

TEST(UIEqualizerMouse, VerticalOnlyDragKeepsTheFrequencyAndFreeDragMovesIt) {
  for (int s : kScales) {
    for (bool free : {false, true}) {
      SCOPED_TRACE(testing::Message() << s << (free ? " free" : " vertical"));
      Rig r(s);
      r.eq.setDragAllDirection(free);
      const PlotFrame f = r.eq.plotFrame();
      const QPoint to(f.x_of_freq(2000), f.y_of_db(6.0));
      r.press(r.point(1));
      EXPECT_EQ(r.eq.capture(), UIEqualizer::kIndexCaptured);
      EXPECT_EQ(r.eq.cursor().shape(), free ? Qt::SizeAllCursor : Qt::SizeVerCursor);
      r.move(r.point(1) + (to - r.point(1)) / 2);
      r.move(to);
      r.release(to);
      EXPECT_EQ(r.eq.capture(), UIEqualizer::kNone);
      EXPECT_EQ(r.eq.currentBand(), 1);
      EXPECT_NEAR(r.eq.currentBandGain(), 6.0f, 0.25f);
      if (free) EXPECT_NEAR(r.eq.currentBandFreq(), 2000, 2000 * 0.02);
      else EXPECT_EQ(r.eq.currentBandFreq(), 1000);
      const std::vector<QString> heard = r.heard();
      ASSERT_GE(heard.size(), 2u);
      EXPECT_EQ(heard.front(), "equalizer_eq");
      EXPECT_EQ(heard.back(), "equalizer_eq_release");
      EXPECT_EQ(r.eq.cursor().shape(), Qt::PointingHandCursor);
    }
  }
}

TEST(UIEqualizerMouse, AClickWithoutMovementChangesNoValue) {
  Rig r(100);
  r.press(r.point(2));
  r.release(r.point(2));
  EXPECT_EQ(r.heard(), (std::vector<QString>{"equalizer_eq_release"}));
  EXPECT_EQ(r.eq.currentBand(), 2);
  EXPECT_EQ(r.eq.currentBandGain(), -6.0f);
  EXPECT_EQ(r.eq.currentBandFreq(), 5000);
}

TEST(UIEqualizerMouse, QHandleOnThePointGivesNineAndFarGivesHalf) {
  for (int s : kScales) {
    SCOPED_TRACE(s);
    Rig r(s);
    r.eq.setDragAllDirection(true);
    r.eq.setBands(r.bands, 3, 1);
    const PlotFrame f = r.eq.plotFrame();
    struct Case {
      int dx_at_100;
      float q;
    };
    const Case cases[] = {{0, 9.0f}, {1, 9.0f}, {162, 0.5f}, {250, 0.5f}, {81, 1.0f}, {27, 3.0f}};
    for (const Case& c : cases) {
      r.eq.setBands(r.bands, 3, 1);
      // The right-hand handle of Q 1.0 stands 81 px (scaled) beside the point.
      const QPoint grab(r.point(1).x() + q_handle_distance(f, 1.0f), r.point(1).y());
      r.press(grab);
      EXPECT_EQ(r.eq.capture(), UIEqualizer::kFactorCaptured);
      EXPECT_EQ(r.eq.cursor().shape(), Qt::SizeHorCursor);
      const QPoint to(r.point(1).x() + f.px(c.dx_at_100), r.point(1).y() + f.px(30));
      r.move(to);
      r.release(to);
      EXPECT_NEAR(r.eq.currentBandQ(), c.q, 0.02f) << c.dx_at_100;
      EXPECT_EQ(r.eq.currentBandFreq(), 1000);  // a Q drag leaves the point where it is
      EXPECT_EQ(r.heard().back(), "equalizer_eq_release");
    }
  }
}

TEST(UIEqualizerMouse, CornerHandlesCannotCrossEachOther) {
  for (int s : kScales) {
    SCOPED_TRACE(s);
    Rig r(s);
    const PlotFrame f = r.eq.plotFrame();
    // High-pass dragged beyond the low-pass stops before it; then the low-pass below the high-pass.
    r.eq.setBands(r.bands, 3, 1);
    r.drag(r.eq.hpHandleRect().center(), QPoint(f.x_of_freq(15000), r.eq.hpHandleRect().center().y()));
    EXPECT_EQ(r.eq.currentBand(), -1);
    EXPECT_LT(r.eq.hpFreq(), 8000);
    EXPECT_GT(r.eq.hpFreq(), 7000);
    std::vector<QString> heard = r.heard();
    EXPECT_EQ(heard.front(), "equalizer_hp");
    EXPECT_EQ(heard.back(), "equalizer_hp_release");
    r.eq.setCurEqHpLp(300, 8000);
    r.drag(r.eq.lpHandleRect().center(), QPoint(f.left, r.eq.lpHandleRect().center().y()));
    EXPECT_GT(r.eq.lpFreq(), 300);
    EXPECT_LT(r.eq.lpFreq(), 330);
    heard = r.heard();
    EXPECT_EQ(heard.front(), "equalizer_lp");
    EXPECT_EQ(heard.back(), "equalizer_lp_release");
    EXPECT_LT(r.eq.hpFreq(), r.eq.lpFreq());
  }
}

// "H" or "L" turns red while its handle is held and white again when it is let go; the other stays white.
TEST(UIEqualizerMouse, ACornerHandleIsRedOnlyWhileCaptured) {
  const QColor red = UIEqualizer::kCurrentBandColor;
  for (const bool high : {true, false}) {
    SCOPED_TRACE(high ? "H" : "L");
    Rig r(100);
    r.eq.setBands(r.bands, 3, -1);
    const QRect held = high ? r.eq.hpHandleRect() : r.eq.lpHandleRect();
    const QRect other = high ? r.eq.lpHandleRect() : r.eq.hpHandleRect();
    EXPECT_GT(test::nearest_color_distance(test::render(r.eq), held, red), 60);
    r.press(held.center());
    const QImage during = test::render(r.eq);
    EXPECT_LE(test::nearest_color_distance(during, held, red), 60);
    EXPECT_GT(test::nearest_color_distance(during, other, red), 60);
    r.release(held.center());
    EXPECT_GT(test::nearest_color_distance(test::render(r.eq), held, red), 60);
  }
}

TEST(UIEqualizerMouse, ACornerAt25kHzHidesItsHandleAndCannotBeGrabbed) {
  Rig r(100);
  r.eq.setCurEqHpLp(25000, 25000);
  EXPECT_EQ(r.eq.hpFreq(), -1);
  EXPECT_TRUE(r.eq.lpHandleRect().isNull());
  const PlotFrame f = r.eq.plotFrame();
  r.press(QPoint(f.right - 3, f.y_of_db(-11.0) + 4));
  EXPECT_EQ(r.eq.capture(), UIEqualizer::kNone);
  // A hidden low-pass does not stop the high-pass.
  r.eq.setCurEqHpLp(100, 25000);
  r.drag(r.eq.hpHandleRect().center(), QPoint(f.right - 1, r.eq.hpHandleRect().center().y()));
  EXPECT_GT(r.eq.hpFreq(), 19000);
}

TEST(UIEqualizerMouse, ADragBeyondThePlotStopsAtItsEdges) {
  Rig r(100);
  r.eq.setDragAllDirection(true);
  r.drag(r.point(0), QPoint(-50, -80));
  EXPECT_EQ(r.eq.currentBandFreq(), 20);
  EXPECT_NEAR(r.eq.currentBandGain(), 12.0f, 0.15f);  // the top pixel row
  // QTest takes a null point for the widget's centre, so the corner band is grabbed one pixel in.
  r.drag(r.eq.bandMarker(0).point + QPoint(1, 1), QPoint(2000, 900));
  EXPECT_GE(r.eq.currentBandFreq(), 19000);
  EXPECT_GE(r.eq.currentBandGain(), -18.0f);
  EXPECT_LT(r.eq.currentBandGain(), -17.0f);
}

// Text of the axes stays readable: its glyphs are as tall at scale 200 as twice those at 100.
TEST(UIEqualizerMouse, AxisLabelsAreDrawnAndFollowTheScale) {
  int heights[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    Rig r(kScales[i]);
    r.eq.setBands(r.bands, 3, -1);
    const QImage img = test::render(r.eq);
    const PlotFrame f = r.eq.plotFrame();
    // The "1k" label under the 1 kHz line, in the bottom strip.
    const int x = f.x_of_freq(1000);
    const QRect strip(x - f.px(12), f.bottom - f.px(20), f.px(24), f.px(20));
    int top = img.height(), bottom = -1;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int xx = strip.left(); xx <= strip.right(); ++xx)
        if (test::color_distance(img.pixelColor(xx, y), QColor(0x8C, 0x96, 0xA3)) < 60) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, top) << kScales[i];
    heights[i] = bottom - top + 1;
    EXPECT_GE(heights[i], 6 * kScales[i] / 100) << kScales[i];
    // "0" beside the 0 dB line at the left.
    EXPECT_LE(test::nearest_color_distance(img, QRect(f.left + 2, f.zero_y() - f.px(12), f.px(12), f.px(11)),
                                           QColor(0x8C, 0x96, 0xA3)),
              60);
  }
  EXPECT_NEAR(heights[1], 2 * heights[0], 3);
}

}  // namespace
}  // namespace rm::ui
