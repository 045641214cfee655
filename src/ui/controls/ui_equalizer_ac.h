#pragma once
// "CurveAc": the curve display of the calibration window. It draws, on the same grid and with the
// same mapping as the EQ curve control, two curve sets per output: the correction EQ the device
// computed (the summed response of its bands) and the measured spectrum (121 points of frequency
// and level). It offers no editing; the window decides which channels of each set are visible.
//
// Both curves of a channel share its hue: the correction solid and in front, the measurement
// lighter and dashed behind it. The grid carries the frequency and level labels of the main curve
// control, and a legend in the top right-hand corner names every channel that has a visible curve.
#include <QWidget>
#include <array>
#include <span>
#include <vector>

#include "ui/controls/curve_path.h"
#include "ui/controls/plot_frame.h"

namespace rm::ui {

struct SpectrumPoint {
  double freq = 0.0;   // Hz
  double level = 0.0;  // dB
};

class UIEqualizerAc : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString curvecolor READ curveColorList WRITE setCurveColorList)
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  static constexpr int kChannels = 10;
  static inline const QColor kDefaultColor = QColor::fromRgba(0xFF00C000);

  explicit UIEqualizerAc(QWidget* parent = nullptr);

  // A channel's correction EQ: frequency and magnitude (dB) per grid point.
  void setEqCurve(int channel, std::span<const double> freq, std::span<const double> magnitude_db);
  // A channel's measured spectrum, drawn through its points in the given order.
  void setSpectrum(int channel, std::span<const SpectrumPoint> points);
  void setEqVisible(int channel, bool visible);
  void setSpectrumVisible(int channel, bool visible);
  bool eqVisible(int channel) const;
  bool spectrumVisible(int channel) const;
  void setCurveColors(std::vector<QColor> colors);
  void setCurveColorList(const QString& list);
  QString curveColorList() const;
  // The name the legend gives a channel ("CH1 Front Left Tweeter"); "${key}" parts are translated
  // when painted.
  void setChannelName(int channel, const QString& name);
  QString channelName(int channel) const;
  // The legend's words for the two line styles ("${key}" translated when painted).
  void setLegendLabels(const QString& correction, const QString& measured);
  // Channels the legend lists: those with a visible curve, in order.
  std::vector<int> legendChannels() const;
  // Where the legend is drawn (empty when no channel has a visible curve).
  QRect legendRect() const;
  void setText(const QString& text) { text_ = text; }
  QString text() const { return text_; }

  int scale() const;
  PlotFrame plotFrame() const;
  // Pixel points of a channel's curves as drawn.
  std::vector<QPoint> eqCurvePoints(int channel) const;
  std::vector<QPoint> spectrumPoints(int channel) const;

  QSize sizeHint() const override { return {600, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct ChannelCurves {
    std::vector<double> freq;
    std::vector<double> magnitude;
    std::vector<SpectrumPoint> spectrum;
    bool eq_visible = false;
    bool spectrum_visible = false;
    bool dirty = true;
    QPainterPath eq_path;
    QPainterPath spectrum_path;
  };

  void invalidateGeometry();
  void rebuildPaths();
  QColor colorOf(int channel) const;
  void paintLegend(QPainter& p, const PlotFrame& area) const;
  QFont legendFont(const PlotFrame& area) const;

  std::array<ChannelCurves, kChannels> channels_;
  std::array<QString, kChannels> names_;
  QString correction_label_;
  QString measured_label_;
  std::vector<QColor> colors_;
  QString text_;
  int cached_scale_ = 0;
  QPixmap grid_cache_;
};

// The pixel points of a spectrum: points outside 10 ... 20 100 Hz are left out.
std::vector<QPoint> spectrum_points(const PlotFrame& area, std::span<const SpectrumPoint> points);

}  // namespace rm::ui
