// The curve control's phase and group-delay views and the summed response: each view draws the
// curves it is handed on its own axis, and the sum is drawn over them in every view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render_util.h"
#include "sample_curves.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::ui {
namespace {

using test::around;
using test::nearest_color_distance;
using test::peaking_curve;
using test::render;

constexpr int kCurveTolerance = 90;

struct Views {
  UIEqualizer eq;
  test::SampleCurve curve = peaking_curve(1000, 6.0, 1.0);
  std::vector<double> phase, delay;
  Views() {
    eq.resize(600, 300);
    eq.setChannelCurve(0, curve.freq, curve.db, curve.phase);
    // A phase that turns steadily (two wraps between 1 and 3 kHz) and a 3 ms delay.
    for (double f : curve.freq) {
      phase.push_back(std::remainder(-f / 1000.0 * 24.0, 24.0));
      delay.push_back(3.0);
    }
    eq.setChannelViews(0, phase, delay);
  }
  int y_of(double value) const { return ValueToY(eq.plotFrame().mapping(), eq.viewAxis(), value); }
};

TEST(UIEqualizerViews, EachViewDrawsItsValuesOnItsAxis) {
  Views v;
  const QColor green = UIEqualizer::kDefaultCurrentColor;
  const int x = v.eq.plotFrame().x_of_freq(100);
  // Magnitude: the 0 dB line at 100 Hz.
  QImage img = render(v.eq);
  EXPECT_LE(nearest_color_distance(img, around({x, v.eq.plotFrame().zero_y()}, 2), green), kCurveTolerance);
  EXPECT_TRUE(v.eq.viewLines(0).empty());

  v.eq.setViewMode(UIEqualizer::kPhaseView);
  EXPECT_EQ(v.eq.viewAxis(), kPhaseAxis);
  img = render(v.eq);
  EXPECT_LE(nearest_color_distance(img, around({x, v.y_of(-2.4)}, 2), green), kCurveTolerance);
  // The phase wraps twice between 20 Hz and 20 kHz ... and more: one line per wrap, none across.
  EXPECT_GE(v.eq.viewLines(0).size(), 3u);

  v.eq.setViewMode(UIEqualizer::kGroupDelayView);
  EXPECT_EQ(v.eq.viewAxis(), (ValueAxis{5.0, -1.25}));
  img = render(v.eq);
  EXPECT_LE(nearest_color_distance(img, around({x, v.y_of(3.0)}, 2), green), kCurveTolerance);
  EXPECT_EQ(v.eq.viewLines(0).size(), 1u);

  // A longer delay widens the axis; an unknown mode changes nothing.
  std::fill(v.delay.begin(), v.delay.end(), 12.0);
  v.eq.setChannelViews(0, v.phase, v.delay);
  render(v.eq);
  EXPECT_EQ(v.eq.viewAxis(), (ValueAxis{20.0, -5.0}));
  v.eq.setViewMode(7);
  EXPECT_EQ(v.eq.viewMode(), UIEqualizer::kGroupDelayView);
}

TEST(UIEqualizerViews, TheSumIsDrawnOverTheCurvesInEveryViewUntilHidden) {
  Views v;
  // The sum: +6 dB flat, phase 0, group delay 1 ms.
  const std::vector<double> db(v.curve.freq.size(), 6.0), zero(v.curve.freq.size(), 0.0), ms(v.curve.freq.size(), 1.0);
  v.eq.setSumCurve(v.curve.freq, db, zero, ms, QStringLiteral("\u03A3 CH1+CH5"));
  EXPECT_TRUE(v.eq.sumShown());
  const int x = v.eq.plotFrame().x_of_freq(200);
  const QColor white = UIEqualizer::kSumColor;
  const struct {
    int mode;
    double value;
  } cases[] = {{UIEqualizer::kMagnitudeView, 6.0}, {UIEqualizer::kPhaseView, 0.0}, {UIEqualizer::kGroupDelayView, 1.0}};
  for (const auto& c : cases) {
    v.eq.setViewMode(c.mode);
    const QImage img = render(v.eq);
    const int y = c.mode == UIEqualizer::kMagnitudeView ? v.eq.plotFrame().y_of_db(c.value) : v.y_of(c.value);
    EXPECT_LE(nearest_color_distance(img, around({x, y}, 2), white), 60) << c.mode;
  }
  v.eq.setSumCurve({}, {}, {}, {}, {});
  EXPECT_FALSE(v.eq.sumShown());
  const QImage img = render(v.eq);
  EXPECT_GT(nearest_color_distance(img, around({x, v.y_of(1.0)}, 2), white), 60);
}

}  // namespace
}  // namespace rm::ui
