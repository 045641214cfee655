#include "ui/controls/ui_equalizer_ac.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "ui/controls/curve_colors.h"
#include "ui/controls/plot_painter.h"
#include "ui/display_scale.h"

namespace rm::ui {

namespace {

bool valid_channel(int channel) { return channel >= 0 && channel < UIEqualizerAc::kChannels; }

// Spectra are drawn thinner and translucent so that the correction curves stay in front.
constexpr int kSpectrumAlpha = 150;

}  // namespace

std::vector<QPoint> spectrum_points(const PlotFrame& area, std::span<const SpectrumPoint> points) {
    std::vector<QPoint> out;
    out.reserve(points.size());
    for (const SpectrumPoint& sp : points) {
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

void UIEqualizerAc::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    invalidateGeometry();
}

void UIEqualizerAc::invalidateGeometry() {
    grid_cache_ = QPixmap();
    for (ChannelCurves& c : channels_) c.dirty = true;
    update();
}

void UIEqualizerAc::rebuildPaths() {
    for (int ch = 0; ch < kChannels; ++ch) {
        ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
        if (!c.dirty) continue;
        c.eq_path = bezier_path(eqCurvePoints(ch));
        c.spectrum_path = bezier_path(spectrumPoints(ch));
        c.dirty = false;
    }
}

void UIEqualizerAc::paintEvent(QPaintEvent*) {
    if (scale() != cached_scale_) {
        cached_scale_ = scale();
        invalidateGeometry();
    }
    const PlotFrame area = plotFrame();
    const qreal dpr = devicePixelRatioF();
    if (grid_cache_.isNull() || grid_cache_.devicePixelRatio() != dpr) grid_cache_ = render_plot_grid(area, dpr);
    rebuildPaths();

    QPainter p(this);
    p.drawPixmap(0, 0, grid_cache_);
    p.setClipRect(rect());
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal width = 2.0 * area.scale / 100.0;
    for (int ch = 0; ch < kChannels; ++ch) {
        const ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
        if (!c.spectrum_visible) continue;
        QColor color = colorOf(ch);
        color.setAlpha(kSpectrumAlpha);
        stroke_curve(p, c.spectrum_path, color, width * 0.75, false);
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        const ChannelCurves& c = channels_[static_cast<std::size_t>(ch)];
        if (c.eq_visible) stroke_curve(p, c.eq_path, colorOf(ch), width, false);
    }
}

}  // namespace rm::ui
