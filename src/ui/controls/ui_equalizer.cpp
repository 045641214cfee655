#include "ui/controls/ui_equalizer.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "ui/controls/curve_colors.h"
#include "ui/controls/plot_painter.h"
#include "ui/display_scale.h"
#include "ui/image.h"
#include "ui/text_manager.h"

namespace rm::ui {

namespace {

bool valid_channel(int channel) { return channel >= 0 && channel < UIEqualizer::kChannels; }

QFont pixel_font(const QFont& base, int pixel_size, bool bold) {
    QFont f(base);
    f.setPixelSize(std::max(6, pixel_size));
    f.setBold(bold);
    return f;
}

}  // namespace

UIEqualizer::UIEqualizer(QWidget* parent) : QWidget(parent), bypass_text_(QStringLiteral("${all_bypass}")) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UIEqualizer::setBands(std::span<const EqualizerBand> bands, int count, int current) {
    const std::size_t kept = std::min<std::size_t>(bands.size(), kMaxEqualizerBands);
    bands_.assign(bands.begin(), bands.begin() + static_cast<std::ptrdiff_t>(kept));
    band_count_ = std::clamp(count, 0, static_cast<int>(bands_.size()));
    const bool all_zero = std::all_of(bands_.begin(), bands_.begin() + band_count_,
                                      [](const EqualizerBand& b) { return b.gain == 0.0f; });
    if (all_zero != all_gains_zero_) invalidateLayer();
    all_gains_zero_ = all_zero;
    current_band_ = (current >= 0 && current < band_count_) ? current : -1;
    if (current_band_ >= 0) text_ = QString::asprintf("%d", current_band_);
    update();
}

void UIEqualizer::setCurEqHpLp(int hp_freq, int lp_freq) {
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
    if (channel != current_channel_ && c.shown) invalidateLayer();
    update();
}

void UIEqualizer::setCurrentChannel(int channel) {
    if (!valid_channel(channel) || channel == current_channel_) return;
    current_channel_ = channel;
    invalidateLayer();
}

void UIEqualizer::setChannelShown(int channel, bool shown) {
    if (!valid_channel(channel)) return;
    ChannelCurve& c = channels_[static_cast<std::size_t>(channel)];
    if (c.shown == shown) return;
    c.shown = shown;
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

int UIEqualizer::scale() const { return static_cast<int>(std::lround(rm::ui::scale() * 100.0)); }

void UIEqualizer::invalidateOnScaleChange() {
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
    logo_ = path.isEmpty() ? QPixmap() : load_image(path);
    invalidateLayer();
}

void UIEqualizer::setBypassText(const QString& text) {
    bypass_text_ = text;
    invalidateLayer();
}

int UIEqualizer::currentBandFreq() const {
    return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].freq : 0;
}

float UIEqualizer::currentBandGain() const {
    return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].gain : 0.0f;
}

float UIEqualizer::currentBandQ() const {
    return current_band_ >= 0 ? bands_[static_cast<std::size_t>(current_band_)].q : 0.0f;
}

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
    return response_paths(plotFrame(), c.freq, c.magnitude, c.phase).magnitude_points;
}

void UIEqualizer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    invalidateGeometry();
}

void UIEqualizer::invalidateGeometry() {
    for (ChannelCurve& c : channels_) c.dirty = true;
    invalidateLayer();
}

void UIEqualizer::invalidateLayer() {
    layer_dirty_ = true;
    update();
}

void UIEqualizer::rebuildPaths() {
    const PlotFrame area = plotFrame();
    for (ChannelCurve& c : channels_) {
        if (!c.dirty) continue;
        c.paths = response_paths(area, c.freq, c.magnitude, c.phase);
        c.dirty = false;
    }
}

void UIEqualizer::paintEvent(QPaintEvent*) {
    invalidateOnScaleChange();
    const PlotFrame area = plotFrame();
    const qreal dpr = devicePixelRatioF();
    rebuildPaths();
    const QString bypass_text = tr_key(bypass_text_);
    if (layer_dirty_ || layer_cache_.devicePixelRatio() != dpr || bypass_text != layer_bypass_text_) {
        rebuildLayer(area, dpr, bypass_text);
    }

    QPainter p(this);
    p.drawPixmap(0, 0, layer_cache_);
    p.setClipRect(rect());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintCurrentCurve(p);
    paintBands(p, area);
    paintCornerHandles(p, area);
}

void UIEqualizer::rebuildLayer(const PlotFrame& area, qreal device_pixel_ratio, const QString& bypass_text) {
    layer_cache_ = render_plot_grid(area, device_pixel_ratio);
    QPainter p(&layer_cache_);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintBypassOrLogo(p, area, bypass_text);
    paintOtherCurves(p);
    layer_bypass_text_ = bypass_text;
    layer_dirty_ = false;
}

void UIEqualizer::paintBypassOrLogo(QPainter& p, const PlotFrame& area, const QString& bypass_text) {
    const QRect plot(area.left, area.top, area.width(), area.bottom - area.top);
    if (!logo_.isNull()) {
        const QSize size = logo_.deviceIndependentSize().toSize().boundedTo(plot.size());
        const QRect target(plot.center() - QPoint(size.width() / 2, size.height() / 2), size);
        p.drawPixmap(target, logo_);
        return;
    }
    if (!all_gains_zero_) return;
    p.setFont(bypass_font_set_ ? bypass_font_ : pixel_font(font(), area.px(26), true));
    p.setPen(kBypassTextColor);
    p.drawText(plot, Qt::AlignCenter, bypass_text);
}

void UIEqualizer::paintOtherCurves(QPainter& p) {
    const bool current_has_color = current_channel_ < static_cast<int>(colors_.size());
    const qreal width = (current_has_color ? 2 : 3) * scale() / 100.0;
    for (int ch = 0; ch < kChannels; ++ch) {
        const ChannelCurve& c = channels_[static_cast<std::size_t>(ch)];
        if (ch == current_channel_ || !c.shown) continue;
        stroke_curve(p, c.paths.magnitude, curve_color_or(colors_, ch, kDefaultOtherColor), width, false);
    }
}

void UIEqualizer::paintCurrentCurve(QPainter& p) {
    const ChannelCurve& cur = channels_[static_cast<std::size_t>(current_channel_)];
    const QColor color = curve_color_or(colors_, current_channel_, kDefaultCurrentColor);
    const qreal width = 2 * scale() / 100.0;
    stroke_curve(p, cur.paths.magnitude, color, width, false);
    if (phase_shown_) stroke_curve(p, cur.paths.phase, color, width, true);
}

void UIEqualizer::paintBands(QPainter& p, const PlotFrame& area) {
    p.setFont(pixel_font(font(), area.px(10), true));
    for (int i = 0; i < band_count_; ++i) {
        const BandMarker m = band_marker(area, bands_[static_cast<std::size_t>(i)]);
        p.setPen(i == current_band_ ? kCurrentBandColor : kBandColor);
        p.drawText(m.hit, Qt::AlignCenter, QString::asprintf("%d", i + 1));
    }
    if (current_band_ < 0) return;
    const EqualizerBand& band = bands_[static_cast<std::size_t>(current_band_)];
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
    p.setPen(kBandColor);
    const QRect hp = hp_handle_rect(area, hp_freq_);
    if (!hp.isNull()) p.drawText(hp, Qt::AlignCenter, QStringLiteral("H"));
    const QRect lp = lp_handle_rect(area, lp_freq_);
    if (!lp.isNull()) p.drawText(lp, Qt::AlignCenter, QStringLiteral("L"));
}

}  // namespace rm::ui
