/*
 * Draws the EQ plot: the current channel's response, the other shown channels, a sum curve,
 * overlays, numbered band markers and HP/LP handles, and lets the mouse move bands, their Q and
 * the corner frequencies. Setters copy the data and mark cached paths dirty; paintEvent rebuilds
 * dirty paths, rebuilds a layer pixmap (grid, labels, bypass text or logo, other channels) when
 * needed, and draws the live parts over it. A press picks what to drag, each move changes it and
 * notifies the owner, and the release applies the last position and sends a release event.
 */
#include "ui/controls/ui_equalizer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/log.h"
#include "ui/controls/curve_colors.h"
#include "ui/controls/plot_painter.h"
#include "ui/controls/view_grid.h"
#include "ui/display_scale.h"
#include "ui/image.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"
#include "ui/window.h"

namespace rm::ui {

namespace {

// Channel indices run 0 ... kChannels - 1; every per-channel setter and query checks this first.
bool valid_channel(int channel) { return channel >= 0 && channel < UIEqualizer::kChannels; }

// A phase curve wraps where neighbours differ by more than half a turn (12 display units).
constexpr double kPhaseWrapJump = 12.0;

// A view's curve is drawn straight through its grid points: they lie a pixel or two apart.
QPolygonF line_through(const std::vector<rm::CurvePoint>& run) {
  QPolygonF line;
  line.reserve(static_cast<qsizetype>(run.size()));
  // Each run's y pixel is read from the yMagnitude field.
  for (const rm::CurvePoint& p : run) line.append(QPointF(p.x, p.yMagnitude));
  return line;
}

// The point kept inside the plot, so that a drag beyond its edges stops at them.
QPoint inside(const PlotFrame& area, QPoint p) {
  // right and bottom are exclusive, so the last pixel inside is one less.
  return {std::clamp(p.x(), area.left, area.right - 1), std::clamp(p.y(), area.top, area.bottom - 1)};
}

}  // namespace

UIEqualizer::UIEqualizer(QWidget* parent) : QWidget(parent), bypass_text_(QStringLiteral("${all_bypass}")) {
  // The layer pixmap covers the whole widget, so Qt need not clear the background first; mouse
  // tracking lets hover select bands with no button held.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void UIEqualizer::setBands(std::span<const EqualizerBand> bands, int count, int current) {
  // At most kMaxEqualizerBands (31) bands are stored; band_count_ then limits how many are shown
  // and hit-tested.
  const std::size_t kept = std::min<std::size_t>(bands.size(), kMaxEqualizerBands);
  bands_.assign(bands.begin(), bands.begin() + static_cast<std::ptrdiff_t>(kept));
  band_count_ = std::clamp(count, 0, static_cast<int>(bands_.size()));
  // Only the counted bands decide the bypass state; an empty set counts as all zero.
  const bool all_zero =
      std::all_of(bands_.begin(), bands_.begin() + band_count_, [](const EqualizerBand& b) { return b.gain == 0.0f; });
  // The bypass text is painted into the layer, so the layer is rebuilt only when the all-zero
  // state flips.
  if (all_zero != all_gains_zero_) invalidateLayer();
  all_gains_zero_ = all_zero;
  // An out-of-range current index clears the selection (-1), which hides the label and Q handles.
  current_band_ = (current >= 0 && current < band_count_) ? current : -1;
  // text_ holds the zero-based index, while the markers show it one-based.
  if (current_band_ >= 0) text_ = QString::asprintf("%d", current_band_);
  update();
}

void UIEqualizer::setCurEqHpLp(int hp_freq, int lp_freq) {
  // Frequencies outside 20 ... 20 000 Hz become -1, which hides the handle and lifts its bound on
  // the other corner during drags.
  hp_freq_ = visible_corner_freq(hp_freq);
  lp_freq_ = visible_corner_freq(lp_freq);
  rm::logf("setCurEqHpLp mHpFreq(%d)\n", hp_freq_);
  rm::logf("setCurEqHpLp mLpFreq(%d)\n", lp_freq_);
  update();
}

void UIEqualizer::setChannelCurve(int channel, std::span<const double> freq, std::span<const double> magnitude_db,
                                  std::span<const double> phase) {
  if (!valid_channel(channel)) return;
  ChannelCurve& c = channels_[static_cast<std::size_t>(channel)];
  // The owner hands every channel's curve after each edit; unchanged ones cost no rebuild.
  if (std::ranges::equal(c.freq, freq) && std::ranges::equal(c.magnitude, magnitude_db) &&
      std::ranges::equal(c.phase, phase)) {
    return;
  }
  c.freq.assign(freq.begin(), freq.end());
  c.magnitude.assign(magnitude_db.begin(), magnitude_db.end());
  c.phase.assign(phase.begin(), phase.end());
  c.dirty = true;
  // The current channel is painted live on every paint, so only another shown channel needs the
  // layer rebuilt; update() alone redraws the current one.
  if (channel != current_channel_ && c.shown) invalidateLayer();
  update();
}

void UIEqualizer::setChannelViews(int channel, std::span<const double> phase, std::span<const double> group_delay_ms) {
  if (!valid_channel(channel)) return;
  ChannelCurve& c = channels_[static_cast<std::size_t>(channel)];
  if (std::ranges::equal(c.view_phase, phase) && std::ranges::equal(c.view_delay, group_delay_ms)) return;
  c.view_phase.assign(phase.begin(), phase.end());
  c.view_delay.assign(group_delay_ms.begin(), group_delay_ms.end());
  c.view_dirty = true;
  // Views are not drawn in magnitude view, so a change there needs no layer rebuild until the mode
  // changes.
  if (view_mode_ != kMagnitudeView && channel != current_channel_ && c.shown) invalidateLayer();
  // A longer delay may widen the group delay axis, which rebuilds the grid and all view lines.
  updateViewAxis();
  update();
}

void UIEqualizer::setSumCurve(std::span<const double> freq, std::span<const double> magnitude_db,
                              std::span<const double> phase, std::span<const double> group_delay_ms,
                              const QString& label) {
  // The label is compared too, since it is painted with the curve.
  if (std::ranges::equal(sum_.freq, freq) && std::ranges::equal(sum_.magnitude, magnitude_db) &&
      std::ranges::equal(sum_.phase, phase) && std::ranges::equal(sum_.delay, group_delay_ms) && sum_.label == label) {
    return;
  }
  sum_.freq.assign(freq.begin(), freq.end());
  sum_.magnitude.assign(magnitude_db.begin(), magnitude_db.end());
  sum_.phase.assign(phase.begin(), phase.end());
  sum_.delay.assign(group_delay_ms.begin(), group_delay_ms.end());
  sum_.label = label;
  sum_.dirty = true;
  updateViewAxis();
  update();
}

void UIEqualizer::setOverlays(std::vector<Overlay> overlays) {
  overlays_ = std::move(overlays);
  update();
}

void UIEqualizer::setViewMode(int mode) {
  // Modes outside the known range, and the mode already set, are ignored.
  if (mode < kMagnitudeView || mode > kGroupDelayView || mode == view_mode_) return;
  view_mode_ = mode;
  for (ChannelCurve& c : channels_) c.view_dirty = true;
  sum_.dirty = true;
  // The grid differs between views, so the geometry reset also drops the cached grid.
  invalidateGeometry();
  updateViewAxis();
}

// Phase uses the fixed kPhaseAxis; the delay axis follows the data.
rm::ValueAxis UIEqualizer::viewAxis() const { return view_mode_ == kGroupDelayView ? delay_axis_ : rm::kPhaseAxis; }

std::span<const double> UIEqualizer::viewValues(const std::vector<double>& phase,
                                                const std::vector<double>& delay) const {
  return view_mode_ == kGroupDelayView ? std::span<const double>(delay) : std::span<const double>(phase);
}

std::vector<QPolygonF> UIEqualizer::viewLinesOf(const PlotFrame& area, const std::vector<double>& freq,
                                                std::span<const double> values) const {
  std::vector<QPolygonF> lines;
  // Only the phase view passes a wrap threshold to ValueCurveRuns; the delay view passes 0.
  const double jump = view_mode_ == kPhaseView ? kPhaseWrapJump : 0.0;
  for (const auto& run : rm::ValueCurveRuns(area.mapping(), viewAxis(), freq, values, jump)) {
    lines.push_back(line_through(run));
  }
  return lines;
}

std::vector<QPolygonF> UIEqualizer::viewLines(int channel) const {
  // Computed afresh from the stored values, not from the cached view lines; empty in magnitude
  // view.
  if (!valid_channel(channel) || view_mode_ == kMagnitudeView) return {};
  const ChannelCurve& c = channels_[static_cast<std::size_t>(channel)];
  return viewLinesOf(plotFrame(), c.freq, viewValues(c.view_phase, c.view_delay));
}

void UIEqualizer::updateViewAxis() {
  if (view_mode_ != kGroupDelayView) return;
  // The axis reaches the longest delay of the shown curves, so that the grid is rebuilt only when
  // a curve crosses one of its round figures.
  double longest = 0.0;
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelCurve& c = channels_[static_cast<std::size_t>(ch)];
    // The current channel counts even when hidden, since it is always drawn.
    if (ch == current_channel_ || c.shown) longest = std::max(longest, rm::LargestPlottedValue(c.freq, c.view_delay));
  }
  longest = std::max(longest, rm::LargestPlottedValue(sum_.freq, sum_.delay));
  const rm::ValueAxis axis = rm::GroupDelayAxis(longest);
  // When the axis comes out the same nothing is rebuilt, so small delay changes keep the grid.
  if (axis == delay_axis_) return;
  delay_axis_ = axis;
  for (ChannelCurve& c : channels_) c.view_dirty = true;
  sum_.dirty = true;
  // The view grid and its labels depend on the axis, so the grid cache is dropped as well.
  grid_cache_ = QPixmap();
  invalidateLayer();
}

void UIEqualizer::setCurrentChannel(int channel) {
  if (!valid_channel(channel) || channel == current_channel_) return;
  current_channel_ = channel;
  // The old current channel moves into the layer and the new one out of it, so the layer is
  // rebuilt.
  invalidateLayer();
}

void UIEqualizer::setChannelShown(int channel, bool shown) {
  if (!valid_channel(channel)) return;
  ChannelCurve& c = channels_[static_cast<std::size_t>(channel)];
  if (c.shown == shown) return;
  c.shown = shown;
  // The current channel is drawn regardless of its shown flag, so only other channels affect the
  // layer.
  if (channel != current_channel_) invalidateLayer();
}

bool UIEqualizer::channelShown(int channel) const {
  return valid_channel(channel) && channels_[static_cast<std::size_t>(channel)].shown;
}

void UIEqualizer::setPhaseShown(bool shown) {
  phase_shown_ = shown;
  update();
}

void UIEqualizer::setDragAllDirection(bool on) {
  drag_all_direction_ = on;
  update();
}

// The display scale as an integer percent: 1.25 gives 125.
int UIEqualizer::scale() const { return static_cast<int>(std::lround(rm::ui::scale() * 100.0)); }

void UIEqualizer::invalidateOnScaleChange() {
  // Called at the start of each paint; a changed scale resizes every decoration and line width, so
  // all geometry is rebuilt.
  if (scale() == cached_scale_) return;
  cached_scale_ = scale();
  invalidateGeometry();
}

void UIEqualizer::setCurveColors(std::vector<QColor> colors) {
  colors_ = std::move(colors);
  invalidateLayer();
}

void UIEqualizer::setCurveColorList(const QString& list) { setCurveColors(parse_curve_colors(list)); }

QString UIEqualizer::curveColorList() const { return format_curve_colors(colors_); }

void UIEqualizer::setBypassFont(const QFont& font) {
  bypass_font_ = font;
  bypass_font_set_ = true;
  invalidateLayer();
}

void UIEqualizer::setCurveLogoPath(const QString& path) {
  logo_path_ = path;
  // An empty path clears the logo, which brings back the bypass text.
  logo_ = path.isEmpty() ? QPixmap() : load_image(path);
  invalidateLayer();
}

void UIEqualizer::setBypassText(const QString& text) {
  bypass_text_ = text;
  invalidateLayer();
}

int UIEqualizer::currentBandFreq() const {
  // Without a current band the current-band getters return 0.
  return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].freq : 0;
}

float UIEqualizer::currentBandGain() const {
  return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].gain : 0.0f;
}

int UIEqualizer::currentBandType() const {
  return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].type : 0;
}

float UIEqualizer::currentBandQ() const {
  return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].q : 0.0f;
}

// The plot fills the whole widget rectangle at the current display scale.
PlotFrame UIEqualizer::plotFrame() const { return PlotFrame::from_rect(rect(), scale()); }

BandMarker UIEqualizer::bandMarker(int band) const {
  if (band < 0 || band >= band_count_) return {};
  return band_marker(plotFrame(), bands_[static_cast<std::size_t>(band)]);
}

QRect UIEqualizer::hpHandleRect() const { return hp_handle_rect(plotFrame(), hp_freq_); }

QRect UIEqualizer::lpHandleRect() const { return lp_handle_rect(plotFrame(), lp_freq_); }

std::vector<QPoint> UIEqualizer::curvePoints(int channel) const {
  if (!valid_channel(channel)) return {};
  const ChannelCurve& c = channels_[static_cast<std::size_t>(channel)];
  // Recomputed from the stored data, independent of the cached paths.
  return response_paths(plotFrame(), c.freq, c.magnitude, c.phase).magnitude_points;
}

void UIEqualizer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  invalidateGeometry();
}

void UIEqualizer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The axis labels are drawn in the control's font.
  if (event->type() == QEvent::FontChange) invalidateGeometry();
}

void UIEqualizer::invalidateGeometry() {
  // Drops every cached curve and the grid; used when size, scale, font or view mode changes.
  for (ChannelCurve& c : channels_) c.dirty = c.view_dirty = true;
  sum_.dirty = true;
  grid_cache_ = QPixmap();
  invalidateLayer();
}

void UIEqualizer::invalidateLayer() {
  layer_dirty_ = true;
  update();
}

void UIEqualizer::rebuildPaths() {
  const PlotFrame area = plotFrame();
  // updateViewAxis runs first because a changed axis marks view lines dirty, and they must then be
  // rebuilt in this same pass.
  updateViewAxis();
  for (ChannelCurve& c : channels_) {
    if (c.dirty) {
      c.paths = response_paths(area, c.freq, c.magnitude, c.phase);
      c.dirty = false;
    }
    // In magnitude view the view lines stay dirty and are built once a view mode is chosen.
    if (c.view_dirty && view_mode_ != kMagnitudeView) {
      c.view_lines = viewLinesOf(area, c.freq, viewValues(c.view_phase, c.view_delay));
      c.view_dirty = false;
    }
  }
  if (sum_.dirty) {
    sum_.paths = response_paths(area, sum_.freq, sum_.magnitude, sum_.phase);
    sum_.view_lines = view_mode_ == kMagnitudeView ? std::vector<QPolygonF>{}
                                                   : viewLinesOf(area, sum_.freq, viewValues(sum_.phase, sum_.delay));
    sum_.dirty = false;
  }
}

void UIEqualizer::paintEvent(QPaintEvent*) {
  // The scale check may invalidate geometry, so it comes before the frame is taken and the paths
  // and layer are rebuilt from it.
  invalidateOnScaleChange();
  const PlotFrame area = plotFrame();
  const qreal dpr = devicePixelRatioF();
  rebuildPaths();
  const QString bypass_text = tr_key(bypass_text_);
  // Also rebuilt when the device pixel ratio changes, such as on a move to another screen, or when
  // the translated bypass text changes.
  if (layer_dirty_ || layer_cache_.devicePixelRatio() != dpr || bypass_text != layer_bypass_text_) {
    rebuildLayer(area, dpr, bypass_text);
  }

  QPainter p(this);
  // The layer already holds grid, bypass text or logo and the other channels; the live parts
  // follow, each drawn over the previous one.
  p.drawPixmap(0, 0, layer_cache_);
  p.setClipRect(rect());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  paintCurrentCurve(p);
  paintOverlays(p, area);
  paintSum(p, area);
  paintBands(p, area);
  paintCornerHandles(p, area);
}

void UIEqualizer::rebuildLayer(const PlotFrame& area, qreal device_pixel_ratio, const QString& bypass_text) {
  // The grid and its labels change only with the size and the scale.
  if (grid_cache_.isNull() || grid_cache_.devicePixelRatio() != device_pixel_ratio) {
    if (view_mode_ == kMagnitudeView) {
      grid_cache_ = render_plot_grid(area, device_pixel_ratio);
      QPainter g(&grid_cache_);
      g.setRenderHint(QPainter::TextAntialiasing, true);
      paint_axis_labels(g, area, font());
    } else {
      const bool phase = view_mode_ == kPhaseView;
      const std::vector<double> levels = view_levels(viewAxis(), phase);
      grid_cache_ = render_view_grid(area, device_pixel_ratio, viewAxis(), levels);
      QPainter g(&grid_cache_);
      g.setRenderHint(QPainter::TextAntialiasing, true);
      paint_view_labels(g, area, font(), viewAxis(), levels, phase,
                        tr_key(phase ? QStringLiteral("${curve_unit_phase}") : QStringLiteral("${curve_unit_delay}")));
    }
  }
  // QPixmap copies are implicitly shared, so painting on the layer detaches it and leaves the grid
  // cache untouched.
  layer_cache_ = grid_cache_;
  QPainter p(&layer_cache_);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  paintBypassOrLogo(p, area, bypass_text);
  paintOtherCurves(p);
  // Kept so that paintEvent can detect a change of the translated text.
  layer_bypass_text_ = bypass_text;
  layer_dirty_ = false;
}

void UIEqualizer::paintBypassOrLogo(QPainter& p, const PlotFrame& area, const QString& bypass_text) {
  const QRect plot(area.left, area.top, area.width(), area.bottom - area.top);
  // A logo takes the place of the bypass text; it is centred and limited to the plot's size.
  if (!logo_.isNull()) {
    const QSize size = logo_.deviceIndependentSize().toSize().boundedTo(plot.size());
    const QRect target(plot.center() - QPoint(size.width() / 2, size.height() / 2), size);
    p.drawPixmap(target, logo_);
    return;
  }
  // The bypass text shows only while all counted bands have zero gain.
  if (!all_gains_zero_) return;
  p.setFont(bypass_font_set_ ? bypass_font_ : pixel_font(font(), area.px(26), true));
  p.setPen(kBypassTextColor);
  p.drawText(plot, Qt::AlignCenter, bypass_text);
}

void UIEqualizer::paintOtherCurves(QPainter& p) {
  const bool current_has_color = current_channel_ < static_cast<int>(colors_.size());
  // Width 2 when the current channel has its own colour entry, else 3, scaled; at 125 % that is
  // 2.5 or 3.75 px.
  const qreal width = (current_has_color ? 2 : 3) * scale() / 100.0;
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelCurve& c = channels_[static_cast<std::size_t>(ch)];
    // The current channel is skipped here because paintCurrentCurve draws it live.
    if (ch == current_channel_ || !c.shown) continue;
    const QColor color = curve_color_or(colors_, ch, kDefaultOtherColor);
    if (view_mode_ != kMagnitudeView) {
      for (const QPolygonF& line : c.view_lines) stroke_polyline(p, line, color, width, false);
      continue;
    }
    stroke_polyline(p, c.paths.magnitude_line, color, width, false);
  }
}

void UIEqualizer::paintCurrentCurve(QPainter& p) {
  const ChannelCurve& cur = channels_[static_cast<std::size_t>(current_channel_)];
  const QColor color = curve_color_or(colors_, current_channel_, kDefaultCurrentColor);
  const qreal width = 2 * scale() / 100.0;
  if (view_mode_ != kMagnitudeView) {
    for (const QPolygonF& line : cur.view_lines) stroke_polyline(p, line, color, width, false);
    return;
  }
  stroke_polyline(p, cur.paths.magnitude_line, color, width, false);
  // The dashed phase curve appears only in magnitude view and only when phase display is on.
  if (phase_shown_) stroke_polyline(p, cur.paths.phase_line, color, width, true);
}

void UIEqualizer::paintSum(QPainter& p, const PlotFrame& area) {
  // No sum data means neither a sum curve nor its label.
  if (sum_.freq.empty()) return;
  const qreal width = 3 * scale() / 100.0;
  if (view_mode_ == kMagnitudeView) {
    stroke_polyline(p, sum_.paths.magnitude_line, kSumColor, width, false);
  } else {
    for (const QPolygonF& line : sum_.view_lines) stroke_polyline(p, line, kSumColor, width, false);
  }
  // The name of the sum sits below the top edge, clear of the level labels on the left.
  p.setFont(pixel_font(font(), area.px(11), true));
  p.setPen(kSumColor);
  p.drawText(QRect(area.left + area.px(40), area.top + area.px(3), area.width() / 2, area.px(16)),
             Qt::AlignLeft | Qt::AlignTop, sum_.label);
}

void UIEqualizer::paintOverlays(QPainter& p, const PlotFrame& area) {
  if (overlays_.empty() || view_mode_ != kMagnitudeView) return;
  // Levels are kept within a span the pixel mapping handles; the plot's clip cuts the rest.
  constexpr double kFarDb = 100.0;
  p.save();
  p.setClipRect(QRect(area.left, area.top, area.width(), area.bottom - area.top));
  const qreal width = 2 * scale() / 100.0;
  for (const Overlay& o : overlays_) {
    QPolygonF line;
    // Points are paired up to the shorter of the two lists.
    const std::size_t n = std::min(o.freq.size(), o.db.size());
    for (std::size_t i = 0; i < n; ++i) {
      line.append(QPointF(area.x_of_freq(o.freq[i]), area.y_of_db(std::clamp(o.db[i], -kFarDb, kFarDb))));
    }
    stroke_polyline(p, line, o.color, width, o.dashed);
  }
  // Restoring drops the plot clip before the legend is drawn.
  p.restore();
  // The legend stands in the top right-hand corner, below the level range's label.
  p.setFont(pixel_font(font(), area.px(11), true));
  int row = 0;
  for (const Overlay& o : overlays_) {
    // Only labelled overlays take a legend row, so rows leave no gaps: the second labelled overlay
    // sits 16 + 14 px below the top at 100 %.
    if (o.label.isEmpty()) continue;
    p.setPen(o.color);
    p.drawText(QRect(area.left + area.width() / 2, area.top + area.px(16) + row * area.px(14),
                     area.width() / 2 - area.px(8), area.px(14)),
               Qt::AlignRight | Qt::AlignVCenter, o.label);
    ++row;
  }
}

void UIEqualizer::paintBands(QPainter& p, const PlotFrame& area) {
  p.setFont(pixel_font(font(), area.px(10), true));
  for (int i = 0; i < band_count_; ++i) {
    const BandMarker m = band_marker(area, bands_[static_cast<std::size_t>(i)]);
    p.setPen(i == current_band_ ? kCurrentBandColor : kBandColor);
    // Markers show one-based numbers.
    p.drawText(m.hit, Qt::AlignCenter, QString::asprintf("%d", i + 1));
  }
  if (current_band_ < 0) return;
  const EqualizerBand& band = bands_[static_cast<std::size_t>(current_band_)];
  // The decor is placed at the band's own point, not at its hit box pushed inside the plot.
  const CurrentBandDecor d = current_band_decor(area, band, band_marker(area, band).point, drag_all_direction_);
  p.setPen(kCurrentBandColor);
  p.setFont(pixel_font(font(), area.px(11), false));
  p.drawText(d.label, Qt::AlignCenter, d.text);
  if (d.has_q_handles) {
    p.setBrush(Qt::NoBrush);
    // Half-pixel offsets keep the 1-pixel outlines crisp under anti-aliasing.
    p.drawRect(QRectF(d.q_left).adjusted(0.5, 0.5, -0.5, -0.5));
    p.drawRect(QRectF(d.q_right).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void UIEqualizer::paintCornerHandles(QPainter& p, const PlotFrame& area) {
  p.setFont(pixel_font(font(), area.px(11), true));
  // The handle being dragged is red, like the current band.
  const QRect hp = hp_handle_rect(area, hp_freq_);
  p.setPen(capture_ == kHpCaptured ? kCurrentBandColor : kBandColor);
  // A hidden corner has a null rectangle and gets no letter.
  if (!hp.isNull()) p.drawText(hp, Qt::AlignCenter, QStringLiteral("H"));
  const QRect lp = lp_handle_rect(area, lp_freq_);
  p.setPen(capture_ == kLpCaptured ? kCurrentBandColor : kBandColor);
  if (!lp.isNull()) p.drawText(lp, Qt::AlignCenter, QStringLiteral("L"));
}

void UIEqualizer::send(const char* event) {
  // The same name goes both to the owner through notify_owner and out through the notified signal.
  const QString name = QLatin1String(event);
  notify_owner(this, name);
  Q_EMIT notified(name);
}

int UIEqualizer::bandAt(QPoint p) const {
  const PlotFrame area = plotFrame();
  // The first box containing the point wins, so a lower-numbered band takes precedence where boxes
  // overlap.
  for (int i = 0; i < band_count_; ++i) {
    if (band_marker(area, bands_[static_cast<std::size_t>(i)]).hit.contains(p)) return i;
  }
  return -1;
}

bool UIEqualizer::onQHandle(QPoint p) const {
  // Q handles exist only in free-drag mode with a current band.
  if (!drag_all_direction_ || current_band_ < 0) return false;
  const PlotFrame area = plotFrame();
  const EqualizerBand& band = bands_[static_cast<std::size_t>(current_band_)];
  const CurrentBandDecor d = current_band_decor(area, band, band_marker(area, band).point, true);
  return d.q_left.contains(p) || d.q_right.contains(p);
}

void UIEqualizer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Precedence: Q handles, then band markers, then the HP handle, then the LP handle.
  if (onQHandle(p)) {
    setCursor(Qt::SizeHorCursor);
    capture_ = kFactorCaptured;
    return;
  }
  if (const int band = bandAt(p); band >= 0) {
    // The press itself sends nothing; it selects the band and starts the drag.
    current_band_ = band;
    text_ = QString::asprintf("%d", band);
    setCursor(drag_all_direction_ ? Qt::SizeAllCursor : Qt::SizeVerCursor);
    capture_ = kIndexCaptured;
    update();
    return;
  }
  if (hpHandleRect().contains(p)) {
    setCursor(Qt::SizeHorCursor);
    // Taking a corner clears the band selection, so the band label and Q handles disappear while
    // it moves.
    current_band_ = -1;
    capture_ = kHpCaptured;
    update();
  } else if (lpHandleRect().contains(p)) {
    setCursor(Qt::SizeHorCursor);
    current_band_ = -1;
    capture_ = kLpCaptured;
    update();
  }
}

bool UIEqualizer::dragBand(QPoint p) {
  const PlotFrame area = plotFrame();
  EqualizerBand& band = bands_[static_cast<std::size_t>(current_band_)];
  const QPoint at = inside(area, p);
  const QPoint now = band_marker(area, band).point;
  // A value changes only when the mouse leaves the pixel that shows it: a click on a band, or a
  // vertical drag, must not move it by the rounding of pixels to values.
  float gain = band.gain;
  // Example: a row at -3.46 dB stores -3.5; the range -18 ... 12 dB is the plot's full height.
  if (at.y() != now.y()) {
    // The device holds tenths of a dB; finer steps would only send the same value again.
    gain = std::clamp(static_cast<float>(std::round(area.db_of_y(at.y()) * 10.0) / 10.0), -18.0f, 12.0f);
  }
  int freq = band.freq;
  // The frequency follows the mouse only in free-drag mode, held to 20 ... 20 000 Hz.
  if (drag_all_direction_ && at.x() != now.x()) freq = std::clamp(area.freq_of_x(at.x()), 20, 20000);
  rm::logf("freq (%d) gain(%.2f) \n", freq, static_cast<double>(gain));
  rm::logf("INDEX_CAPTURED move x(%d) y(%d) \n", p.x(), p.y());
  const bool freq_changed = freq != band.freq;
  // Float noise below 0.001 dB does not count as a change.
  const bool gain_changed = std::fabs(gain - band.gain) > 0.001f;
  band.freq = freq;
  if (gain_changed) band.gain = gain;
  // A gain moving off zero ends the bypass state, so the layer holding the bypass text is rebuilt.
  if (gain_changed && gain != 0.0f && all_gains_zero_) {
    all_gains_zero_ = false;
    invalidateLayer();
  }
  // True when the owner must be told; a frequency change is reported only in free-drag mode.
  return (drag_all_direction_ && freq_changed) || gain_changed;
}

bool UIEqualizer::dragQ(QPoint p) {
  const PlotFrame area = plotFrame();
  EqualizerBand& band = bands_[static_cast<std::size_t>(current_band_)];
  const int x = band_marker(area, band).point.x();
  // The pointer's horizontal distance from the point, kept to 3 ... 162 px scaled.
  const int len = std::clamp(std::abs(p.x() - x), area.px(3), area.px(162));
  rm::logf("len (%d) \n", std::abs(p.x() - x));
  rm::logf("abs len (%d) \n", len);
  // The inverse of q_handle_distance: at 100 % a distance of 81 px gives Q 1, 162 px gives 0.5, 9
  // px gives 9.
  const float q = std::clamp(static_cast<float>(area.scale * 81 / 100) / static_cast<float>(len), 0.5f, 9.0f);
  rm::logf("FACTOR_CAPTURED index %d move x(%d) y(%d) \n", current_band_, p.x(), p.y());
  // Changes below 0.01 are dropped so the owner is not sent the same Q again.
  if (std::fabs(q - band.q) < 0.01f) return false;
  band.q = q;
  return true;
}

bool UIEqualizer::dragCorner(QPoint p) {
  const PlotFrame area = plotFrame();
  // The pointer is first kept inside the plot, then the frequency is held to 20 ... 20 000 Hz.
  const int f = std::clamp(area.freq_of_x(inside(area, p).x()), 20, 20000);
  // A handle stops just short of the other corner, so that a fast drag beyond it still ends
  // there; a hidden corner does not bound the other one.
  if (capture_ == kHpCaptured) {
    rm::logf("HP_CAPTURED move x(%d) y(%d) mCurrentControlIndex(%d) mHpFreq(%d)\n", p.x(), p.y(), current_band_,
             hp_freq_);
    // Example: LP at 5 000 Hz and the pointer at 8 000 Hz gives HP 4 999.
    const int hp = lp_freq_ > 0 ? std::min(f, lp_freq_ - 1) : f;
    if (hp == hp_freq_) return false;
    hp_freq_ = hp;
    return true;
  }
  rm::logf("LP_CAPTURED move x(%d) y(%d) mCurrentControlIndex(%d) mHpFreq(%d)\n", p.x(), p.y(), current_band_,
           hp_freq_);
  // Likewise LP stays at least 1 Hz above a visible HP.
  const int lp = hp_freq_ > 0 ? std::max(f, hp_freq_ + 1) : f;
  if (lp == lp_freq_) return false;
  lp_freq_ = lp;
  return true;
}

void UIEqualizer::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  switch (capture_) {
    // Without a capture a move only hovers: it sets the cursor and may change the current band.
    case kNone: {
      const int band = bandAt(p);
      if (band >= 0) {
        setCursor(Qt::PointingHandCursor);
        if (band != current_band_) {
          current_band_ = band;
          text_ = QString::asprintf("%d", band);
          // Hovering onto another band makes it current and tells the owner.
          send(event::kEqualizerEq);
          update();
        }
      } else if (onQHandle(p) || hpHandleRect().contains(p) || lpHandleRect().contains(p)) {
        setCursor(Qt::SizeHorCursor);
      } else {
        setCursor(Qt::ArrowCursor);
      }
      return;
    }
    case kIndexCaptured:
      if (dragBand(p)) send(event::kEqualizerEq);
      break;
    case kFactorCaptured:
      if (dragQ(p)) send(event::kEqualizerEq);
      break;
    case kHpCaptured:
      if (dragCorner(p)) send(event::kEqualizerHp);
      break;
    case kLpCaptured:
      if (dragCorner(p)) send(event::kEqualizerLp);
      break;
  }
  // Repaints after every captured move, even when nothing changed.
  update();
}

void UIEqualizer::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release ends a drag.
  if (event->button() != Qt::LeftButton || capture_ == kNone) return;
  const QPoint p = event->position().toPoint();
  const Capture was = capture_;
  // capture_ is set back around each final drag call because dragCorner reads it to tell HP from
  // LP, and cleared again before the release event goes out.
  capture_ = kNone;
  switch (was) {
    case kIndexCaptured:
      capture_ = kIndexCaptured;  // the final position is taken as a move
      dragBand(p);
      capture_ = kNone;
      setCursor(Qt::PointingHandCursor);
      // The release event follows the final position without a separate change event.
      send(event::kEqualizerEqRelease);
      break;
    case kFactorCaptured:
      capture_ = kFactorCaptured;
      dragQ(p);
      capture_ = kNone;
      setCursor(Qt::ArrowCursor);
      send(event::kEqualizerEqRelease);
      break;
    case kHpCaptured:
    case kLpCaptured:
      capture_ = was;
      dragCorner(p);
      capture_ = kNone;
      setCursor(Qt::ArrowCursor);
      send(was == kHpCaptured ? event::kEqualizerHpRelease : event::kEqualizerLpRelease);
      break;
    case kNone: break;
  }
  update();
}

}  // namespace rm::ui
