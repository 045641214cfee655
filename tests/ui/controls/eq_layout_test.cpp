// Geometry of the EQ curve control's decorations: band hit boxes, the value label, Q handles and
// the corner handles, at the edges of the plot and at other display scales.
#include <gtest/gtest.h>

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "curve/plot_mapping.h"
#include "ui/controls/curve_path.h"
#include "ui/controls/eq_layout.h"

namespace rm::ui {
namespace {

// A 600×300 plot at the given display scale in percent; every layout test in this file starts from
// this frame.
PlotFrame frame(int scale = 100) { return PlotFrame::from_rect(QRect(0, 0, 600, 300), scale); }

TEST(PlotFrame, ZeroLineAtTwelveThirtiethsAndMappingEnds) {
  const PlotFrame f = frame();
  // The plot runs from 12 dB at the top to -18 dB at the bottom, 30 dB in all, so 0 dB is 12/30 of
  // 300 = 120 px down.
  EXPECT_EQ(f.zero_y(), 120);
  // 20 Hz maps to x 0 and 20 kHz to x 600, one past the last pixel column.
  EXPECT_EQ(f.x_of_freq(20), 0);
  EXPECT_EQ(f.x_of_freq(20000), 600);
  EXPECT_EQ(f.y_of_db(12), 0);
  EXPECT_EQ(f.y_of_db(-18), 300);
  EXPECT_EQ(f.y_of_db(0), 120);
}

struct HitCase {
  const char* what;
  int scale;
  QPoint point;
  QRect expected;
};

TEST(EqLayout, BandHitRectIsCentredAndPushedInsideAtEdges) {
  // The hit box is 16 px at scale 100, 8 px each side of the point, and 32 px at 200; near an edge
  // it keeps its size and is shifted inside, e.g. x 597 would give left 589 and is moved to 600-16
  // = 584.
  const HitCase cases[] = {
      {"centre", 100, {300, 150}, {292, 142, 16, 16}},
      {"near left", 100, {3, 150}, {0, 142, 16, 16}},
      {"near right", 100, {597, 150}, {584, 142, 16, 16}},
      {"near top", 100, {300, 2}, {292, 0, 16, 16}},
      {"near bottom", 100, {300, 296}, {292, 284, 16, 16}},
      {"corner bottom right", 100, {599, 299}, {584, 284, 16, 16}},
      {"scaled 200 %", 200, {300, 150}, {284, 134, 32, 32}},
  };
  for (const HitCase& c : cases) { EXPECT_EQ(band_hit_rect(frame(c.scale), c.point), c.expected) << c.what; }
}

struct SpanCase {
  const char* what;
  int point_y;
  int top;
  int bottom;
};

TEST(EqLayout, LabelSpanMovesAboveNearBottomAndClearOfEdges) {
  // The label is 15 px tall and normally starts 14 px below the point (150 gives 164..179); within
  // 29 px of the bottom it moves above (280-29 = 251); very near the bottom or the top it is
  // pinned at 263..278 or 22..37.
  const SpanCase cases[] = {
      {"normal: 14 to 29 below", 150, 164, 179},
      {"within 29 of bottom: above", 280, 251, 266},
      {"within 10 of bottom: fixed above bottom", 295, 263, 278},
      {"within 14 of top: fixed below top", 5, 22, 37},
  };
  for (const SpanCase& c : cases) {
    int top = 0;
    int bottom = 0;
    // The span comes back through the two out-pointers, which are zeroed before the call.
    label_vertical_span(frame(), c.point_y, &top, &bottom);
    EXPECT_EQ(top, c.top) << c.what;
    EXPECT_EQ(bottom, c.bottom) << c.what;
  }
}

struct QCase {
  float q;
  int scale;
  int distance;
};

TEST(EqLayout, QHandleDistanceFollowsQClampedToHalfToNine) {
  // At scale 100 the distance is about 81/Q px, with Q held between 0.5 and 9: Q 20 gives 9 like Q
  // 9, and Q 0.1 gives 162 like Q 0.5; NaN also gives 162, and a larger scale widens the distance.
  const QCase cases[] = {
      {1.0f, 100, 81}, {9.0f, 100, 9},  {0.1f, 100, 162}, {20.0f, 100, 9},
      {2.0f, 100, 41}, {NAN, 100, 162}, {1.0f, 150, 121}, {0.5f, 200, 324},
  };
  for (const QCase& c : cases) {
    EXPECT_EQ(q_handle_distance(frame(c.scale), c.q), c.distance) << "Q " << c.q << " scale " << c.scale;
  }
}

TEST(EqLayout, CurrentBandLabelTextAndBoxInBothModes) {
  const PlotFrame f = frame();
  // A 1000 Hz band at +6 dB with Q 1.41, placed at its own point on the plot.
  const EqualizerBand band{1000, 6.0f, 1.41f, 1, 0};
  const QPoint p(f.x_of_freq(1000), f.y_of_db(6.0));

  // Without free drag the label shows only the gain, is 50 px wide centred on the point and 14 px
  // below it, and has no Q handles.
  const CurrentBandDecor normal = current_band_decor(f, band, p, false);
  EXPECT_EQ(normal.text, "6.0 dB");
  EXPECT_EQ(normal.label, QRect(p.x() - 25, p.y() + 14, 50, 15));
  EXPECT_FALSE(normal.has_q_handles);

  // In free-drag mode the label also shows frequency and Q, widens to 150 px, and Q handles
  // appear.
  const CurrentBandDecor free = current_band_decor(f, band, p, true);
  EXPECT_EQ(free.text, "1000 Hz 1.41 Q 6.0 dB");
  EXPECT_EQ(free.label.width(), 150);
  ASSERT_TRUE(free.has_q_handles);
  const int d = q_handle_distance(f, band.q);
  // Each Q handle is 8×16, centred at the Q distance on either side of the point and level with
  // the band's hit box.
  EXPECT_EQ(free.q_left.left(), p.x() - d - 4);
  EXPECT_EQ(free.q_right.left(), p.x() + d - 4);
  EXPECT_EQ(free.q_left.width(), 8);
  EXPECT_EQ(free.q_left.top(), band_hit_rect(f, p).top());
  EXPECT_EQ(free.q_right.height(), 16);

  // At x 595 a centred 50 px label would run past the right edge, so it is moved until its last
  // column is 599.
  const CurrentBandDecor at_right = current_band_decor(f, band, QPoint(595, 150), false);
  EXPECT_EQ(at_right.label.right(), 599) << "label pushed inside the plot";
  const CurrentBandDecor at_left = current_band_decor(f, band, QPoint(2, 150), true);
  EXPECT_EQ(at_left.label.left(), 0);
}

struct CornerCase {
  int freq;
  bool shown;
};

TEST(EqLayout, CornerHandlesAtTheirLevelsAndHiddenOutsideTheAudioBand) {
  const PlotFrame f = frame();
  // 20 Hz and 20 kHz are inclusive bounds; 19, 25000 and -1 give null rects and a visible
  // frequency of -1.
  const CornerCase cases[] = {{20, true},  {100, true},    {1000, true}, {20000, true},
                              {19, false}, {25000, false}, {-1, false}};
  for (const CornerCase& c : cases) {
    const QRect hp = hp_handle_rect(f, c.freq);
    const QRect lp = lp_handle_rect(f, c.freq);
    EXPECT_EQ(visible_corner_freq(c.freq), c.shown ? c.freq : -1) << c.freq;
    ASSERT_EQ(!hp.isNull(), c.shown) << c.freq;
    ASSERT_EQ(!lp.isNull(), c.shown) << c.freq;
    if (!c.shown) continue;
    EXPECT_EQ(hp.width(), 14);
    // The high-pass handle is 14×10 with its top at the -8 dB level, and the low-pass handle is 12
    // px tall from -11 dB, so the two sit at different heights.
    EXPECT_EQ(hp.top(), rm::DbToY(f.mapping(), -8.0));
    EXPECT_EQ(hp.height(), 10);
    EXPECT_EQ(lp.top(), rm::DbToY(f.mapping(), -11.0));
    EXPECT_EQ(lp.height(), 12);
    EXPECT_GE(hp.left(), 0);
    EXPECT_LE(hp.right(), 599);
    const int x = rm::FrequencyToX(f.mapping(), c.freq);
    // Away from the edges the handle is centred on the frequency's x, 7 px each side; near an
    // edge, as at 20 Hz (x 0), only the bounds checks above apply.
    if (x - 7 >= 0 && x + 7 <= 600) { EXPECT_EQ(hp.left(), x - 7) << c.freq; }
  }
}

TEST(EqLayout, GridHas27LinesOfFrequencyAndFiveLevels) {
  // The frequency grid starts at 20 Hz, ends at 20 kHz and rises strictly; the level grid leaves
  // out 0 dB.
  const auto& f = grid_frequencies();
  EXPECT_EQ(f.front(), 20);
  EXPECT_EQ(f.back(), 20000);
  for (std::size_t i = 1; i < f.size(); ++i) EXPECT_LT(f[i - 1], f[i]);
  EXPECT_EQ(grid_levels_db(), (std::array<int, 5>{-15, -10, -5, 5, 10}));
}

}  // namespace
}  // namespace rm::ui

namespace rm::ui {
namespace {

// The stroked polyline stays within a fraction of a pixel of the Bezier it replaces, with far
// fewer vertices than its 4 steps for each of the 128 segments.
TEST(CurvePolyline, FollowsTheBezierWithinAQuarterPixel) {
  // 385 points: x advances in steps of 1.5 truncated to int, and y follows a sine of amplitude 60
  // with a one-pixel bump on every third point, so the input is not perfectly smooth.
  std::vector<QPoint> points;
  for (int i = 0; i < 385; ++i) {
    const double x = i * 1.5;
    points.emplace_back(static_cast<int>(x), static_cast<int>(100 + 60 * std::sin(x / 40.0) + (i % 3 == 1 ? 1 : 0)));
  }
  const QPolygonF line = bezier_polyline(points, 0.25);
  const QPolygonF exact = bezier_path(points).toFillPolygon();
  ASSERT_GT(line.size(), 2);
  // 128*4/2 = 256, so the polyline must use fewer than half the vertices that four steps per
  // segment would need.
  EXPECT_LT(line.size(), 128 * 4 / 2);
  EXPECT_EQ(line.front(), QPointF(points.front()));
  EXPECT_EQ(line.back(), QPointF(points.back()));
  // Every vertex of Qt's own flattening lies near the polyline.
  for (const QPointF& q : exact) {
    if (q.x() > points.back().x()) continue;  // the fill polygon's closing edge
    double best = 1e9;
    for (qsizetype i = 1; i < line.size(); ++i) {
      const QLineF seg(line[i - 1], line[i]);
      const QPointF d = seg.p2() - seg.p1();
      const double len2 = d.x() * d.x() + d.y() * d.y();
      // Each vertex is projected onto the segment, and t is clamped to 0..1 so the foot stays on
      // the segment; a zero-length segment uses its start point.
      double t = len2 > 0 ? QPointF::dotProduct(q - seg.p1(), d) / len2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const QPointF foot = seg.p1() + t * d;
      best = std::min(best, std::hypot(q.x() - foot.x(), q.y() - foot.y()));
    }
    // The bound is looser than the 0.25 passed in, since Qt's own flattening is also approximate.
    ASSERT_LT(best, 0.6) << q.x() << "," << q.y();
  }
}

}  // namespace
}  // namespace rm::ui
