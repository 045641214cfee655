// The calibration curve display: correction-EQ curves and measured spectra per visible channel.
#include <gtest/gtest.h>

#include <cmath>

#include "render_util.h"
#include "sample_curves.h"
#include "ui/controls/ui_equalizer_ac.h"

namespace rm::ui {
namespace {

using test::around;
using test::nearest_color_distance;
using test::render;

// Colours are compared as summed absolute RGB differences; 90 accepts antialiased pixels of a
// solid curve, and the translucent spectrum checks allow twice that.
constexpr int kTolerance = 90;

// 121 points from 20 Hz to 20 kHz, level rising 1 dB per 10 points from -6 dB.
std::vector<SpectrumPoint> sloped_spectrum() {
  std::vector<SpectrumPoint> pts;
  // Point i lies at 20*1000^(i/120) Hz with level -6+i/10 dB, so point 60 is at about 632 Hz and 0
  // dB.
  for (int i = 0; i <= 120; ++i) pts.push_back({20.0 * std::pow(1000.0, i / 120.0), -6.0 + i / 10.0});
  return pts;
}

// Which of channel 2's two curve sets is made visible.
struct VisibilityCase {
  const char* what;
  bool eq;
  bool spectrum;
};

TEST(UIEqualizerAc, DrawsEachCurveSetOnlyForVisibleChannels) {
  const VisibilityCase cases[] = {
      {"both", true, true}, {"eq only", true, false}, {"spectrum only", false, true}, {"none", false, false}};
  // A -8 dB dip at 1 kHz gives the correction curve a distinct point to probe.
  const auto eq_curve = test::peaking_curve(1000, -8.0, 1.0);
  const auto spectrum = sloped_spectrum();
  const QColor color = QColor::fromRgba(0xFFFF8000);
  for (const VisibilityCase& c : cases) {
    UIEqualizerAc ac;
    ac.resize(600, 300);
    // Channel 2 takes the third entry, orange; the first two entries belong to channels 0 and 1.
    ac.setProperty("curvecolor", QStringLiteral("#FF00C000 #FF00C000 #FFFF8000"));
    ac.setEqCurve(2, eq_curve.freq, eq_curve.db);
    ac.setSpectrum(2, spectrum);
    ac.setEqVisible(2, c.eq);
    ac.setSpectrumVisible(2, c.spectrum);
    const QImage img = render(ac);
    const PlotFrame f = ac.plotFrame();
    // Only a visible correction curve puts orange within 2 px of the dip's bottom.
    const QPoint dip(f.x_of_freq(1000), f.y_of_db(-8.0));
    const int eq_distance = nearest_color_distance(img, around(dip, 2), color);
    if (c.eq) {
      EXPECT_LE(eq_distance, kTolerance) << c.what;
    } else {
      EXPECT_GT(eq_distance, kTolerance) << c.what;
    }
    // The spectrum is translucent: compare with the colour at its alpha over the background.
    const QPoint mid(f.x_of_freq(spectrum[60].freq), f.y_of_db(spectrum[60].level));
    const int any_distance = nearest_color_distance(img, around(mid, 2), color);
    if (c.spectrum) {
      EXPECT_LE(any_distance, 2 * kTolerance) << c.what;
    } else {
      EXPECT_GT(any_distance, 2 * kTolerance) << c.what;
    }
  }
}

TEST(UIEqualizerAc, SpectrumPointsOutsideTheAudioBandAreLeftOut) {
  const PlotFrame f = PlotFrame::from_rect(QRect(0, 0, 600, 300), 100);
  // 5 Hz and 30 kHz lie outside 20 Hz..20 kHz and the NaN level is dropped, leaving 20, 1000 and
  // 20000 in order, so the second kept point is the 1 kHz one.
  const std::vector<SpectrumPoint> pts{{5, 0}, {20, 0}, {1000, 3}, {20000, -3}, {30000, 0}, {500, NAN}};
  const std::vector<QPoint> out = spectrum_points(f, pts);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], QPoint(f.x_of_freq(1000), f.y_of_db(3)));
}

TEST(UIEqualizerAc, BadChannelIndexesAreIgnored) {
  UIEqualizerAc ac;
  const auto spectrum = sloped_spectrum();
  // Channels -1, 10 and 11 are out of range here; these calls change nothing, and the getters
  // report nothing visible and no points.
  ac.setSpectrum(-1, spectrum);
  ac.setSpectrum(10, spectrum);
  ac.setEqVisible(11, true);
  EXPECT_FALSE(ac.eqVisible(11));
  EXPECT_TRUE(ac.spectrumPoints(10).empty());
}

// The measurement is dashed and the correction solid: along each flat line, count the columns
// where the line's hue is missing.
TEST(UIEqualizerAc, MeasurementDashedCorrectionSolid) {
  UIEqualizerAc ac;
  ac.resize(600, 300);
  ac.setProperty("curvecolor", QStringLiteral("#FFFF8000"));
  std::vector<SpectrumPoint> flat;
  // The measurement is flat at +6 dB and the correction flat at -6 dB, so each line stays on one
  // row, 12 dB apart.
  for (int i = 0; i <= 120; ++i) flat.push_back({20.0 * std::pow(1000.0, i / 120.0), 6.0});
  std::vector<double> freq;
  for (int i = 0; i <= 200; ++i) freq.push_back(20.0 * std::pow(1000.0, i / 200.0));
  const std::vector<double> db(freq.size(), -6.0);
  ac.setSpectrum(0, flat);
  ac.setEqCurve(0, freq, db);
  ac.setSpectrumVisible(0, true);
  ac.setEqVisible(0, true);
  const QImage img = render(ac);
  const PlotFrame f = ac.plotFrame();
  auto gaps = [&](double level) {
    int missing = 0;
    const int y = f.y_of_db(level);
    const int x0 = f.x_of_freq(60.0), x1 = f.x_of_freq(300.0);  // clear of the legend
    for (int x = x0; x <= x1; ++x)
      missing += test::count_near(img, QRect(x, y - 1, 1, 3), QColor(0xFF, 0x80, 0x00), 2 * kTolerance) == 0;
    // The missing columns come back as a whole percent of the columns between 60 and 300 Hz.
    return missing * 100 / (x1 - x0 + 1);
  };
  // Dashes leave more than 8 % of the columns empty, while the solid line may miss fewer than 2 %.
  EXPECT_GT(gaps(6.0), 8) << "measurement";
  EXPECT_LT(gaps(-6.0), 2) << "correction";
}

// The legend lists the channels with a visible curve, by name, inside the control.
TEST(UIEqualizerAc, LegendNamesChannelsWithVisibleCurves) {
  struct Case {
    std::vector<int> eq;
    std::vector<int> spectrum;
    std::vector<int> listed;
  };
  // A channel is listed if either curve set is visible, once even when both are; all eight
  // channels are listed in order.
  const Case cases[] = {{{}, {}, {}},
                        {{0, 3}, {}, {0, 3}},
                        {{1}, {1, 7}, {1, 7}},
                        {{0, 1, 2, 3, 4, 5, 6, 7}, {}, {0, 1, 2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    UIEqualizerAc ac;
    ac.resize(600, 300);
    // Long names check that the legend still fits inside the control, even with eight entries.
    for (int ch = 0; ch < 8; ++ch) ac.setChannelName(ch, QStringLiteral("CH%1 Front Left Tweeter").arg(ch + 1));
    ac.setLegendLabels(QStringLiteral("Correction"), QStringLiteral("Measured"));
    for (int ch : c.eq) ac.setEqVisible(ch, true);
    for (int ch : c.spectrum) ac.setSpectrumVisible(ch, true);
    EXPECT_EQ(ac.legendChannels(), c.listed);
    const QRect legend = ac.legendRect();
    // With no channel listed, the legend rect is null.
    EXPECT_EQ(legend.isNull(), c.listed.empty());
    if (!legend.isNull()) { EXPECT_TRUE(ac.rect().contains(legend)) << c.listed.size(); }
  }
  UIEqualizerAc unnamed;
  // A channel with no name set defaults to "CH" followed by its one-based number.
  EXPECT_EQ(unnamed.channelName(4), QStringLiteral("CH5"));
}

}  // namespace
}  // namespace rm::ui
