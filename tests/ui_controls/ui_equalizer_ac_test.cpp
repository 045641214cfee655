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

// Largest colour distance at which a pixel counts as the curve colour; the translucent spectrum is
// allowed twice this.
constexpr int kTolerance = 90;

// 121 points from 20 Hz to 20 kHz, level rising 1 dB per 10 points from -6 dB.
std::vector<SpectrumPoint> sloped_spectrum() {
    std::vector<SpectrumPoint> pts;
    // Frequency is 20 × 1000^(i/120): i = 0 gives 20 Hz, i = 60 about 632 Hz at 0 dB, and i = 120
    // gives 20 kHz.
    for (int i = 0; i <= 120; ++i) pts.push_back({20.0 * std::pow(1000.0, i / 120.0), -6.0 + i / 10.0});
    return pts;
}

struct VisibilityCase {
    const char* what;
    bool eq;
    bool spectrum;
};

TEST(UIEqualizerAc, DrawsEachCurveSetOnlyForVisibleChannels) {
    const VisibilityCase cases[] = {{"both", true, true}, {"eq only", true, false}, {"spectrum only", false, true}, {"none", false, false}};
    const auto eq_curve = test::peaking_curve(1000, -8.0, 1.0);
    const auto spectrum = sloped_spectrum();
    const QColor color = QColor::fromRgba(0xFFFF8000);
    for (const VisibilityCase& c : cases) {
        UIEqualizerAc ac;
        ac.resize(600, 300);
        // Channel 2 takes the third entry, the colour both checks look for.
        ac.setProperty("curvecolor", QStringLiteral("#FF00C000 #FF00C000 #FFFF8000"));
        ac.setEqCurve(2, eq_curve.freq, eq_curve.db);
        ac.setSpectrum(2, spectrum);
        ac.setEqVisible(2, c.eq);
        ac.setSpectrumVisible(2, c.spectrum);
        const QImage img = render(ac);
        const PlotFrame f = ac.plotFrame();
        // The curve's lowest point, 8 dB down at 1000 Hz, mapped through the same plot frame the
        // widget draws with.
        const QPoint dip(f.x_of_freq(1000), f.y_of_db(-8.0));
        // Smallest distance from the colour among the pixels near the dip, so a line slightly off
        // the exact point still counts.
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
    const std::vector<SpectrumPoint> pts{{5, 0}, {20, 0}, {1000, 3}, {20000, -3}, {30000, 0}, {500, NAN}};
    // Of the six points, 5 Hz and 30 kHz fall outside 20 Hz to 20 kHz and the NaN level is
    // dropped; the band ends stay and the order is kept, so out[1] is the 1000 Hz point.
    const std::vector<QPoint> out = spectrum_points(f, pts);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], QPoint(f.x_of_freq(1000), f.y_of_db(3)));
}

TEST(UIEqualizerAc, BadChannelIndexesAreIgnored) {
    UIEqualizerAc ac;
    const auto spectrum = sloped_spectrum();
    // Channels -1 and 10 lie outside the range and must change nothing: channel 11 can't be made
    // visible and channel 10 has no points.
    ac.setSpectrum(-1, spectrum);
    ac.setSpectrum(10, spectrum);
    ac.setEqVisible(11, true);
    EXPECT_FALSE(ac.eqVisible(11));
    EXPECT_TRUE(ac.spectrumPoints(10).empty());
}

}  // namespace
}  // namespace rm::ui
