/*
 * Stores a correction curve, a measured spectrum, visibility flags and a name for each channel,
 * and paints them over a cached grid pixmap with a legend on top. The setters copy the data, mark
 * the channel dirty and schedule a repaint. paintEvent re-renders the grid pixmap when the scale,
 * size, font or device pixel ratio has changed, and rebuildPaths turns dirty channels into bezier
 * paths. It then strokes every visible spectrum, then every visible correction curve, and the
 * legend last. Pixel positions come from the PlotFrame of the current rect and scale percentage,
 * so any change to either invalidates both the pixmap and the cached paths.
 */
#include "ui/controls/ui_equalizer_ac.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "ui/controls/curve_colors.h"
#include "ui/controls/plot_painter.h"
#include "ui/display_scale.h"
#include "ui/text_manager.h"

namespace rm::ui {

namespace {

// Every per-channel setter and getter checks this first, so an out-of-range channel is ignored on
// write and reads back as hidden or empty.
bool valid_channel(int channel) { return channel >= 0 && channel < UIEqualizerAc::kChannels; }

// Spectra are drawn lighter and dashed behind the correction curves of the same hue.
constexpr int kSpectrumAlpha = 210;
const QColor kLegendBackground = QColor::fromRgba(0xD0161A1F);
const QColor kLegendBorder = QColor::fromRgba(0xFF3A4048);
const QColor kLegendText = QColor::fromRgba(0xFFD7DCE2);

// The spectrum hue is the channel colour made 15 % lighter, with its alpha set to kSpectrumAlpha;
// the plot and the legend both use it, so the two match.
QColor lighter_of(QColor c) {
  c = c.lighter(115);
  c.setAlpha(kSpectrumAlpha);
  return c;
}

}  // namespace

std::vector<QPoint> spectrum_points(const PlotFrame& area, std::span<const SpectrumPoint> points) {
  std::vector<QPoint> out;
  out.reserve(points.size());
  for (const SpectrumPoint& sp : points) {
    // The negated range test also drops a NaN frequency, since every comparison with NaN is false;
    // points whose level is not finite are dropped as well.
    if (!(sp.freq >= 10.0 && sp.freq <= 20100.0) || !std::isfinite(sp.level)) continue;
    out.emplace_back(area.x_of_freq(sp.freq), area.y_of_db(sp.level));
  }
  return out;
}

UIEqualizerAc::UIEqualizerAc(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void UIEqualizerAc::setEqCurve(int channel, std::span<const double> freq, std::span<const double> magnitude_db) {
  if (!valid_channel(channel)) return;
  ChannelCurves& c = channels_[static_cast<std::size_t>(channel)];
  c.freq.assign(freq.begin(), freq.end());
  c.magnitude.assign(magnitude_db.begin(), magnitude_db.end());
  c.dirty = true;
  update();
}

void UIEqualizerAc::setSpectrum(int channel, std::span<const SpectrumPoint> points) {
  if (!valid_channel(channel)) return;
  ChannelCurves& c = channels_[static_cast<std::size_t>(channel)];
  c.spectrum.assign(points.begin(), points.end());
  c.dirty = true;
  update();
}

// Only visibility changes here, so the cached paths stay valid and dirty is left alone.
void UIEqualizerAc::setEqVisible(int channel, bool visible) {
  if (!valid_channel(channel)) return;
  channels_[static_cast<std::size_t>(channel)].eq_visible = visible;
  update();
}

void UIEqualizerAc::setSpectrumVisible(int channel, bool visible) {
  if (!valid_channel(channel)) return;
  channels_[static_cast<std::size_t>(channel)].spectrum_visible = visible;
  update();
}

bool UIEqualizerAc::eqVisible(int channel) const {
  return valid_channel(channel) && channels_[static_cast<std::size_t>(channel)].eq_visible;
}

bool UIEqualizerAc::spectrumVisible(int channel) const {
  return valid_channel(channel) && channels_[static_cast<std::size_t>(channel)].spectrum_visible;
}

void UIEqualizerAc::setCurveColors(std::vector<QColor> colors) {
  colors_ = std::move(colors);
  update();
}

void UIEqualizerAc::setCurveColorList(const QString& list) { setCurveColors(parse_curve_colors(list)); }

QString UIEqualizerAc::curveColorList() const { return format_curve_colors(colors_); }

// The global scale as a whole percentage: 120 DPI gives a scale of 1.25 and so 125; paintEvent
// compares this against cached_scale_.
int UIEqualizerAc::scale() const { return static_cast<int>(std::lround(rm::ui::scale() * 100.0)); }

PlotFrame UIEqualizerAc::plotFrame() const { return PlotFrame::from_rect(rect(), scale()); }

std::vector<QPoint> UIEqualizerAc::eqCurvePoints(int channel) const {
  if (!valid_channel(channel)) return {};
  const ChannelCurves& c = channels_[static_cast<std::size_t>(channel)];
  // The correction curve has no phase; the magnitude stands in so the point walk stays one routine.
  return response_paths(plotFrame(), c.freq, c.magnitude, c.magnitude).magnitude_points;
}

std::vector<QPoint> UIEqualizerAc::spectrumPoints(int channel) const {
  if (!valid_channel(channel)) return {};
  return spectrum_points(plotFrame(), channels_[static_cast<std::size_t>(channel)].spectrum);
}

QColor UIEqualizerAc::colorOf(int channel) const { return curve_color_or(colors_, channel, kDefaultColor); }

void UIEqualizerAc::setChannelName(int channel, const QString& name) {
  if (!valid_channel(channel)) return;
  names_[static_cast<std::size_t>(channel)] = name;
  update();
}

QString UIEqualizerAc::channelName(int channel) const {
  if (!valid_channel(channel)) return {};
  const QString& name = names_[static_cast<std::size_t>(channel)];
  // An unnamed channel falls back to a 1-based label, so channel 0 shows as CH1; a set name goes
  // through tr_key.
  return name.isEmpty() ? QStringLiteral("CH%1").arg(channel + 1) : tr_key(name);
}

void UIEqualizerAc::setLegendLabels(const QString& correction, const QString& measured) {
  correction_label_ = correction;
  measured_label_ = measured;
  update();
}

std::vector<int> UIEqualizerAc::legendChannels() const {
  std::vector<int> out;
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
    if (c.eq_visible || c.spectrum_visible) out.push_back(ch);
  }
  return out;
}

QFont UIEqualizerAc::legendFont(const PlotFrame& area) const { return pixel_font(font(), area.px(11), false); }

QRect UIEqualizerAc::legendRect() const {
  const std::vector<int> shown = legendChannels();
  if (shown.empty()) return {};
  const PlotFrame area = plotFrame();
  const QFontMetrics fm(legendFont(area));
  const int swatch = area.px(36);
  const int pad = area.px(6);
  // The text column must fit the widest of the two style labels and every listed channel name.
  int text_width =
      std::max(fm.horizontalAdvance(tr_key(correction_label_)), fm.horizontalAdvance(tr_key(measured_label_)));
  for (int ch : shown) text_width = std::max(text_width, fm.horizontalAdvance(channelName(ch)));
  // Two rows are added for the style labels; three listed channels give five rows, so height =
  // 2·pad + 5·line height.
  const int rows = static_cast<int>(shown.size()) + 2;
  const int width = pad + swatch + pad + text_width + pad;
  const int height = pad + rows * fm.height() + pad;
  // Below the "+12 dB" corner label, clear of the right-hand border.
  return QRect(area.right - width - area.px(8), area.top + fm.height() + area.px(6), width, height);
}

// The box comes from legendRect so painting and the public rect agree; a null box means no channel
// is listed, and nothing is drawn.
void UIEqualizerAc::paintLegend(QPainter& p, const PlotFrame& area) const {
  const QRect box = legendRect();
  if (box.isNull()) return;
  const QFont font = legendFont(area);
  const QFontMetrics fm(font);
  const int pad = area.px(6);
  const int swatch = area.px(36);
  // Same stroke width as the plot curves: 2 px at 100 %, 2.5 px at 125 %.
  const qreal width = 2.0 * area.scale / 100.0;
  p.setPen(QPen(kLegendBorder, 1));
  p.setBrush(kLegendBackground);
  // Shrinking the rect by one pixel keeps the 1 px border inside the box.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.setFont(font);
  int y = box.top() + pad;
  // Draws one row and advances y by a line height. The solid sample sits 2 px above the row's
  // middle and the dashed one 3 px below. A sample is skipped when its colour is invalid, and the
  // text goes right of the swatch.
  auto row = [&](const QColor& solid, const QColor& dashed, const QString& text) {
    const qreal mid = y + fm.height() / 2.0;
    const qreal x0 = box.left() + pad;
    if (solid.isValid())
      stroke_polyline(p, QPolygonF({QPointF(x0, mid - 2), QPointF(x0 + swatch, mid - 2)}), solid, width, false);
    if (dashed.isValid())
      stroke_polyline(p, QPolygonF({QPointF(x0, mid + 3), QPointF(x0 + swatch, mid + 3)}), dashed, width, true);
    p.setPen(kLegendText);
    p.drawText(QRect(box.left() + pad + swatch + pad, y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text);
    y += fm.height();
  };
  const QColor neutral = kLegendText;
  // The two style rows use the neutral text colour: the first shows only a solid line, the second
  // only a lighter dashed one.
  row(neutral, QColor(), tr_key(correction_label_));
  row(QColor(), lighter_of(neutral), tr_key(measured_label_));
  for (int ch : legendChannels()) {
    const ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
    // A channel with only one visible curve shows only that sample in its row.
    row(c.eq_visible ? colorOf(ch) : QColor(), c.spectrum_visible ? lighter_of(colorOf(ch)) : QColor(),
        channelName(ch));
  }
}

void UIEqualizerAc::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The axis labels are drawn in the control's font.
  if (event->type() == QEvent::FontChange) invalidateGeometry();
}

void UIEqualizerAc::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new size changes the pixel mapping, so the grid and the paths must be rebuilt.
  invalidateGeometry();
}

// Dropping the pixmap makes the next paintEvent re-render the grid and labels; marking every
// channel dirty forces every path to be recomputed against the new frame.
void UIEqualizerAc::invalidateGeometry() {
  grid_cache_ = QPixmap();
  for (ChannelCurves& c : channels_) c.dirty = true;
  update();
}

void UIEqualizerAc::rebuildPaths() {
  for (int ch = 0; ch < kChannels; ++ch) {
    ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
    if (!c.dirty) continue;
    // Paths are built from pixel points, so they hold only for the frame they were built against.
    c.eq_path = bezier_path(eqCurvePoints(ch));
    c.spectrum_path = bezier_path(spectrumPoints(ch));
    c.dirty = false;
  }
}

void UIEqualizerAc::paintEvent(QPaintEvent*) {
  // The display scale is global and can change without a resize event, so it is checked on every
  // paint. cached_scale_ starts at 0, so the first paint always takes this branch.
  if (scale() != cached_scale_) {
    cached_scale_ = scale();
    invalidateGeometry();
  }
  const PlotFrame area = plotFrame();
  const qreal dpr = devicePixelRatioF();
  // A device pixel ratio change, such as moving the window to another screen, also re-renders the
  // grid; the axis labels are baked into the same pixmap.
  if (grid_cache_.isNull() || grid_cache_.devicePixelRatio() != dpr) {
    grid_cache_ = render_plot_grid(area, dpr);
    QPainter g(&grid_cache_);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    paint_axis_labels(g, area, font());
  }
  rebuildPaths();

  QPainter p(this);
  p.drawPixmap(0, 0, grid_cache_);
  p.setClipRect(rect());
  p.setRenderHint(QPainter::Antialiasing, true);
  const qreal width = 2.0 * area.scale / 100.0;
  // All spectra are drawn first and then all correction curves, so each correction curve lies on
  // top of every dashed spectrum, not only its own.
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
    if (!c.spectrum_visible) continue;
    stroke_curve(p, c.spectrum_path, lighter_of(colorOf(ch)), width, true);
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
    if (c.eq_visible) stroke_curve(p, c.eq_path, colorOf(ch), width, false);
  }
  p.setRenderHint(QPainter::TextAntialiasing, true);
  paintLegend(p, area);
}

}  // namespace rm::ui
