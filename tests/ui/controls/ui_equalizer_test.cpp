// The EQ curve control paints what it is handed: curves in their colours at the mapped points,
// band numbers, the value label, the corner handles and the all-bypass text.
#include <gtest/gtest.h>

#include <functional>

#include "render_util.h"
#include "sample_curves.h"
#include "ui/controls/plot_painter.h"
#include "ui/controls/ui_equalizer.h"

namespace rm::ui {
namespace {

using test::around;
using test::count_differences;
using test::count_near;
using test::nearest_color_distance;
using test::peaking_curve;
using test::render;

// How far an anti-aliased, 2-pixel curve may be from its colour at the pixel nearest its path.
constexpr int kCurveTolerance = 90;
// Looser than kCurveTolerance and used only in the corner-handle checks, where pixels are counted
// with count_near against Qt::white inside each handle's rect and across the whole widget.
constexpr int kWhiteTolerance = 150;

// Each test builds a fresh control at 600×300, so frame() must be read after the resize: the
// freq/dB-to-pixel mapping it returns depends on the size.
struct Fixture {
  UIEqualizer eq;
  Fixture() { eq.resize(600, 300); }
  PlotFrame frame() const { return eq.plotFrame(); }
};

// colors is a space-separated list of #AARRGGBB entries handed to the "curvecolor" property,
// current is both the channel that gets the curve and the current channel, and expected is the
// ARGB colour the drawn curve must come close to.
struct ColorCase {
  const char* what;
  const char* colors;
  int current;
  QRgb expected;
};

// The last two cases fall back to 0xFF00C000: an empty table has no entries, and a one-entry table
// has nothing for channel 2, so the curve takes the same colour as in the "default colour" case.
TEST(UIEqualizer, CurrentCurveIsDrawnAtTheMappedPeakInItsColour) {
  const ColorCase cases[] = {
      {"default colour", "", 0, 0xFF00C000},
      {"colour table entry 0", "#FFFF00FF", 0, 0xFFFF00FF},
      {"colour table entry 3", "#FF111111 #FF222222 #FF333333 #FF20A0FF", 3, 0xFF20A0FF},
      {"no entry for the channel", "#FFFF00FF", 2, 0xFF00C000},
  };
  // One sample curve serves every case; only the colour table and the channel change between
  // cases.
  const auto curve = peaking_curve(1000, 6.0, 1.0);
  for (const ColorCase& c : cases) {
    Fixture f;
    // The colour table goes in through the "curvecolor" property here, while the other tests call
    // setCurveColorList.
    f.eq.setProperty("curvecolor", QString::fromLatin1(c.colors));
    f.eq.setChannelCurve(c.current, curve.freq, curve.db, curve.phase);
    // The curve is set on the channel first and that channel is then made current, so the probed
    // curve is drawn in the current channel's colour.
    f.eq.setCurrentChannel(c.current);
    const QImage img = render(f.eq);
    const QPoint peak(f.frame().x_of_freq(1000), f.frame().y_of_db(6.0));
    // nearest_color_distance gives the smallest distance from any pixel in the 5×5 box around the
    // peak to the expected colour, so one close pixel is enough for a pass.
    EXPECT_LE(nearest_color_distance(img, around(peak, 2), QColor::fromRgba(c.expected)), kCurveTolerance) << c.what;
    // Far from the band the response is flat: the curve lies on the 0 dB line.
    const QPoint flat(f.frame().x_of_freq(50), f.frame().zero_y());
    EXPECT_LE(nearest_color_distance(img, around(flat, 2), QColor::fromRgba(c.expected)), kCurveTolerance) << c.what;
    // Nothing of the curve colour where the curve is not (+6 dB at 50 Hz).
    const QPoint empty(f.frame().x_of_freq(50), f.frame().y_of_db(6.0));
    EXPECT_GT(nearest_color_distance(img, around(empty, 3), QColor::fromRgba(c.expected)), kCurveTolerance) << c.what;
  }
}

// Only the point count of channel 0's stored curve is checked, for this sample curve; where the
// points land on screen is covered by the paint tests.
TEST(UIEqualizer, StandardGridGives385BezierPoints) {
  Fixture f;
  const auto curve = peaking_curve(1000, 6.0, 1.0);
  f.eq.setChannelCurve(0, curve.freq, curve.db, curve.phase);
  EXPECT_EQ(f.eq.curvePoints(0).size(), 385u);
}

// shown is the value passed to setChannelShown for channel 5, drawn whether its colour must appear
// at the dip.
struct OtherChannelCase {
  const char* what;
  bool shown;
  bool drawn;
};

// Channel 5 is the only one probed: its -9 dB dip at 100 Hz lies where channel 0's curve is flat.
TEST(UIEqualizer, OtherChannelsAreDrawnOnlyWhenShown) {
  const OtherChannelCase cases[] = {{"shown", true, true}, {"hidden", false, false}};
  const auto current = peaking_curve(1000, 6.0, 1.0);
  const auto other = peaking_curve(100, -9.0, 2.0);
  const QColor other_color = QColor::fromRgba(0xFFFFA000);
  for (const OtherChannelCase& c : cases) {
    Fixture f;
    // Entries 0 to 4 are green and entry 5 is orange, so any orange pixel at the dip can only come
    // from channel 5.
    f.eq.setCurveColorList("#FF00C000 #FF00C000 #FF00C000 #FF00C000 #FF00C000 #FFFFA000");
    f.eq.setChannelCurve(0, current.freq, current.db, current.phase);
    f.eq.setChannelCurve(5, other.freq, other.db, other.phase);
    f.eq.setChannelShown(5, c.shown);
    const QImage img = render(f.eq);
    const QPoint dip(f.frame().x_of_freq(100), f.frame().y_of_db(-9.0));
    const int distance = nearest_color_distance(img, around(dip, 2), other_color);
    if (c.drawn) {
      EXPECT_LE(distance, kCurveTolerance) << c.what;
    } else {
      EXPECT_GT(distance, kCurveTolerance) << c.what;
    }
  }
}

// Each change after a first paint must show in the next paint, whichever cached layer it touches.
struct RepaintCase {
  // Names the case in failure output.
  const char* what;
  // Runs between the two renders, after the cached layers have been filled.
  std::function<void(UIEqualizer&)> change;
  // Maps the plot frame to the pixel to probe; it is called after the change, so the probe uses
  // the frame of the fixture's final state.
  QPoint (*probe)(const PlotFrame&);
  // Whether orange must be found near the probe in the second render.
  bool drawn_after;
};

// Where channel 5's dip lies before any change.
QPoint other_dip(const PlotFrame& f) { return {f.x_of_freq(100), f.y_of_db(-9.0)}; }
// Where channel 5's dip lies after its data is replaced by the 5 kHz curve.
QPoint moved_dip(const PlotFrame& f) { return {f.x_of_freq(5000), f.y_of_db(-9.0)}; }

// Every case starts from the same state (channel 0 current, channel 5 shown in orange) and differs
// only in the change. For "colour table changed" the one-entry list gives channel 5 no entry, so
// it falls back to green and no orange remains at the dip.
TEST(UIEqualizer, RepaintFollowsEveryChangeAfterAFirstPaint) {
  const auto current = peaking_curve(1000, 6.0, 1.0);
  const auto other = peaking_curve(100, -9.0, 2.0);
  const auto moved = peaking_curve(5000, -9.0, 2.0);
  const QColor other_color = QColor::fromRgba(0xFFFFA000);
  const RepaintCase cases[] = {
      {"other channel hidden", [](UIEqualizer& e) { e.setChannelShown(5, false); }, other_dip, false},
      {"other channel's data moved away",
       [&](UIEqualizer& e) { e.setChannelCurve(5, moved.freq, moved.db, moved.phase); }, other_dip, false},
      {"other channel's data moved here",
       [&](UIEqualizer& e) { e.setChannelCurve(5, moved.freq, moved.db, moved.phase); }, moved_dip, true},
      {"same data handed again", [&](UIEqualizer& e) { e.setChannelCurve(5, other.freq, other.db, other.phase); },
       other_dip, true},
      {"colour table changed", [](UIEqualizer& e) { e.setCurveColorList("#FF00C000"); }, other_dip, false},
      {"other channel became current", [](UIEqualizer& e) { e.setCurrentChannel(5); }, other_dip, true},
  };
  for (const RepaintCase& c : cases) {
    Fixture f;
    f.eq.setCurveColorList("#FF00C000 #FF00C000 #FF00C000 #FF00C000 #FF00C000 #FFFFA000");
    f.eq.setChannelCurve(0, current.freq, current.db, current.phase);
    f.eq.setChannelCurve(5, other.freq, other.db, other.phase);
    f.eq.setChannelShown(5, true);
    // The first image is discarded; this render only fills the caches that the change must then
    // invalidate.
    render(f.eq);
    c.change(f.eq);
    const QImage img = render(f.eq);
    // The probe is taken from the same 600×300 frame used for painting, so it lands on the curve's
    // pixels.
    const int distance = nearest_color_distance(img, around(c.probe(f.frame()), 2), other_color);
    if (c.drawn_after) {
      EXPECT_LE(distance, kCurveTolerance) << c.what;
    } else {
      EXPECT_GT(distance, kCurveTolerance) << c.what;
    }
  }
}

// The same fixture is rendered twice and only the phase flag differs, so more than 100 changed
// pixels across the whole widget can come only from the phase display.
TEST(UIEqualizer, PhaseCurveAppearsOnlyWithPhaseDisplay) {
  Fixture f;
  const auto curve = peaking_curve(1000, 9.0, 0.7);
  f.eq.setChannelCurve(0, curve.freq, curve.db, curve.phase);
  const QImage without = render(f.eq);
  f.eq.setPhaseShown(true);
  const QImage with = render(f.eq);
  EXPECT_GT(count_differences(without, with, f.eq.rect()), 100);
}

// The two band sets differ only in the 3 dB gain of the first band, so any difference in the
// centre strip is the all-bypass text.
TEST(UIEqualizer, AllBypassTextOnlyWhenEveryGainIsZero) {
  const std::vector<EqualizerBand> flat{{50, 0.0f, 1.0f, 1, 0}, {16000, 0.0f, 1.0f, 1, 0}};
  const std::vector<EqualizerBand> boosted{{50, 3.0f, 1.0f, 1, 0}, {16000, 0.0f, 1.0f, 1, 0}};
  Fixture a;
  a.eq.setBands(flat, 2, -1);
  Fixture b;
  b.eq.setBands(boosted, 2, -1);
  EXPECT_TRUE(a.eq.allGainsZero());
  EXPECT_FALSE(b.eq.allGainsZero());
  const QImage with_text = render(a.eq);
  const QImage without_text = render(b.eq);
  // Between the 0 dB line and the -5 dB line, where the text is centred.
  const QRect centre(150, 132, 300, 34);
  EXPECT_GT(count_differences(with_text, without_text, centre), 100);
  // The text is grey (0x77777777 over the dark background), never a curve or band colour.
  const QColor bg = PlotColors{}.background;
  // Worked blend: alpha is 119/255 ≈ 0.467, so a background channel of 32 gives 32 × 0.533 + 119 ×
  // 0.467 ≈ 72.6, and the static_cast truncates it to 72.
  const double alpha = 0x77 / 255.0;
  const auto mix = [alpha](int under) { return static_cast<int>(under * (1 - alpha) + 0x77 * alpha); };
  const QColor blended(mix(bg.red()), mix(bg.green()), mix(bg.blue()));
  // Tolerance 12 is tight enough that only the blended text grey counts; the boosted render must
  // have none of it in the strip.
  EXPECT_GT(count_near(with_text, centre, blended, 12), 20);
  EXPECT_EQ(count_near(without_text, centre, blended, 12), 0);
}

// Neither fixture sets bands; the ASSERT confirms that such a control counts as all-bypass, so
// without a logo the text would be drawn.
TEST(UIEqualizer, CurveLogoReplacesTheAllBypassText) {
  Fixture plain;
  Fixture with_logo;
  with_logo.eq.setProperty("curvelogo", QStringLiteral("images/logo.svg"));
  ASSERT_TRUE(with_logo.eq.allGainsZero());
  const QImage a = render(plain.eq);
  const QImage b = render(with_logo.eq);
  const QRect centre(150, 132, 300, 34);
  const QColor bg = PlotColors{}.background;
  const double alpha = 0x77 / 255.0;
  const auto mix = [alpha](int under) { return static_cast<int>(under * (1 - alpha) + 0x77 * alpha); };
  const QColor grey(mix(bg.red()), mix(bg.green()), mix(bg.blue()));
  // The plain render is the baseline; the logo render may keep under a quarter of its grey pixels.
  const int text_pixels = count_near(a, centre, grey, 12);
  EXPECT_GT(text_pixels, 20);
  // Only stray anti-aliased edges of the logo may come near the text's grey.
  EXPECT_LT(count_near(b, centre, grey, 12), text_pixels / 4) << "no all-bypass text under a logo";
  // The wordmark's accent-blue "QPRO" is drawn around the centre.
  EXPECT_GT(count_near(b, QRect(200, 100, 200, 100), QColor(0x2d, 0x9c, 0xdb), 40), 20);
}

// Band 1 is made current through the third argument of setBands. Each hit rect must equal
// band_hit_rect at the band's mapped point, which ties the marker layout to that free function.
TEST(UIEqualizer, BandNumbersRedForCurrentWhiteForOthers) {
  Fixture f;
  const std::vector<EqualizerBand> bands{{100, 3.0f, 1.0f, 1, 0}, {1000, -4.0f, 1.0f, 1, 0}, {8000, 5.0f, 1.0f, 1, 0}};
  f.eq.setBands(bands, 3, 1);
  const QImage img = render(f.eq);
  const QColor red(0xFF, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const QRect hit = f.eq.bandMarker(i).hit;
    EXPECT_EQ(hit,
              band_hit_rect(f.frame(), QPoint(f.frame().x_of_freq(bands[i].freq), f.frame().y_of_db(bands[i].gain))));
    // Tolerance 60 separates pure red from white, so each hit rect is expected to hold only one of
    // the two colours.
    const int reds = count_near(img, hit, red, 60);
    const int whites = count_near(img, hit, Qt::white, 60);
    if (i == 1) {
      EXPECT_GT(reds, 3) << "band " << i;
      EXPECT_EQ(whites, 0) << "band " << i;
    } else {
      EXPECT_GT(whites, 3) << "band " << i;
      EXPECT_EQ(reds, 0) << "band " << i;
    }
  }
  // The current band's label "-4.0 dB" is drawn in red below its point.
  const CurrentBandDecor d = current_band_decor(f.frame(), bands[1], f.eq.bandMarker(1).point, false);
  EXPECT_GT(count_near(img, d.label, red, 60), 10);
}

TEST(UIEqualizer, QHandlesOutlinedOnlyInFreeDragMode) {
  Fixture f;
  const std::vector<EqualizerBand> bands{{1000, 4.0f, 2.0f, 1, 0}};
  f.eq.setBands(bands, 1, 0);
  // The decor is computed once with true and used for both renders, so the same q_right rect is
  // probed before and after setDragAllDirection(true).
  const CurrentBandDecor d = current_band_decor(f.frame(), bands[0], f.eq.bandMarker(0).point, true);
  const QColor red(0xFF, 0, 0);
  EXPECT_EQ(count_near(render(f.eq), d.q_right, red, 60), 0);
  f.eq.setDragAllDirection(true);
  EXPECT_GT(count_near(render(f.eq), d.q_right, red, 60), 10);
}

// hp and lp are the values passed to setCurEqHpLp; the shown flags say which corners keep their
// frequency, since a hidden corner reads back as -1.
struct HandleCase {
  int hp;
  int lp;
  bool hp_shown;
  bool lp_shown;
};

TEST(UIEqualizer, CornerHandlesDrawnAtTheirMappedPositions) {
  const HandleCase cases[] = {
      {100, 5000, true, true}, {25000, 5000, false, true}, {80, 10, true, false}, {0, 30000, false, false}};
  for (const HandleCase& c : cases) {
    Fixture f;
    f.eq.setCurEqHpLp(c.hp, c.lp);
    EXPECT_EQ(f.eq.hpFreq(), c.hp_shown ? c.hp : -1);
    EXPECT_EQ(f.eq.lpFreq(), c.lp_shown ? c.lp : -1);
    const QImage img = render(f.eq);
    // The free functions are called even for hidden corners, and the control's rects must still
    // equal them for the same frequencies.
    const QRect hp = hp_handle_rect(f.frame(), c.hp);
    const QRect lp = lp_handle_rect(f.frame(), c.lp);
    EXPECT_EQ(f.eq.hpHandleRect(), hp);
    EXPECT_EQ(f.eq.lpHandleRect(), lp);
    if (c.hp_shown) {
      // In this 600×300 frame the H rect starts 7 px left of the line of its frequency.
      EXPECT_EQ(hp.left() + 7, f.frame().x_of_freq(c.hp)) << c.hp;
      EXPECT_GT(count_near(img, hp, Qt::white, kWhiteTolerance), 3) << "H at " << c.hp;
    }
    if (c.lp_shown) { EXPECT_GT(count_near(img, lp, Qt::white, kWhiteTolerance), 3) << "L at " << c.lp; }
  }
  // Where no handle is shown nothing white is painted.
  Fixture hidden;
  // Both corners are hidden here (25000 Hz and 10 Hz, as in the cases above) and no bands are set,
  // so the whole widget is scanned and must have no white pixel at tolerance 150.
  hidden.eq.setCurEqHpLp(25000, 10);
  EXPECT_EQ(count_near(render(hidden.eq), hidden.eq.rect(), Qt::white, kWhiteTolerance), 0);
}

// Each gain becomes a 1 kHz band with Q 1; count and current are passed to setBands as given, next
// to the values expected back.
struct BandsCase {
  const char* what;
  std::vector<float> gains;
  int count;
  int current;
  int expected_count;
  int expected_current;
  bool all_zero;
};

// The count is clamped to the list size and to 31. A current outside the clamped count becomes -1
// (35 ≥ 31 in the last case), and allGainsZero looks only at bands inside the count, so the 3 dB
// gain past count 1 is ignored.
TEST(UIEqualizer, SetBandsClampsCountAndCurrentAndTracksZeroGains) {
  const BandsCase cases[] = {
      {"all zero", {0, 0}, 2, 1, 2, 1, true},
      {"gain outside the count ignored", {0, 3}, 1, 0, 1, 0, true},
      {"one gain", {0, -0.5f}, 2, -1, 2, -1, false},
      {"count above the list", {1, 2}, 5, 1, 2, 1, false},
      {"current outside the count", {0, 0, 0}, 3, 7, 3, -1, true},
      {"negative count", {1}, -3, 0, 0, -1, true},
      {"more than 31 bands", std::vector<float>(40, 1.0f), 40, 35, 31, -1, false},
  };
  for (const BandsCase& c : cases) {
    UIEqualizer eq;
    std::vector<EqualizerBand> bands;
    for (float g : c.gains) bands.push_back({1000, g, 1.0f, 1, 0});
    eq.setBands(bands, c.count, c.current);
    EXPECT_EQ(eq.bandCount(), c.expected_count) << c.what;
    EXPECT_EQ(eq.currentBand(), c.expected_current) << c.what;
    EXPECT_EQ(eq.allGainsZero(), c.all_zero) << c.what;
    // When a band is current, the control's text is that index in decimal.
    if (c.expected_current >= 0) { EXPECT_EQ(eq.text(), QString::number(c.expected_current)) << c.what; }
  }
}

// With current -1 the frequency getter returns 0 instead of reading a band.
TEST(UIEqualizer, GettersReadTheCurrentBand) {
  UIEqualizer eq;
  const std::vector<EqualizerBand> bands{{63, 1.5f, 2.5f, 1, 0}, {4000, -3.0f, 0.7f, 1, 1}};
  eq.setBands(bands, 2, 1);
  EXPECT_EQ(eq.currentBandFreq(), 4000);
  EXPECT_FLOAT_EQ(eq.currentBandGain(), -3.0f);
  EXPECT_FLOAT_EQ(eq.currentBandQ(), 0.7f);
  eq.setBands(bands, 2, -1);
  EXPECT_EQ(eq.currentBandFreq(), 0);
}

// Channel indexes 10, -1, 12 and -4 all leave the state unchanged: the current channel stays 0,
// channel -4 reads as hidden, channel 10 has no points, and the control still paints after a
// resize.
TEST(UIEqualizer, BadChannelIndexesAreIgnored) {
  UIEqualizer eq;
  const auto curve = peaking_curve(1000, 6.0, 1.0);
  eq.setChannelCurve(10, curve.freq, curve.db, curve.phase);
  eq.setChannelCurve(-1, curve.freq, curve.db, curve.phase);
  eq.setCurrentChannel(12);
  eq.setChannelShown(-4, true);
  EXPECT_EQ(eq.currentChannel(), 0);
  EXPECT_FALSE(eq.channelShown(-4));
  EXPECT_TRUE(eq.curvePoints(10).empty());
  eq.resize(300, 150);
  EXPECT_FALSE(render(eq).isNull());
}

}  // namespace
}  // namespace rm::ui
