#pragma once
// "Curve": the EQ curve control of the main screen. It shows the response curves of the outputs on
// a logarithmic frequency grid, the current output's band points with their numbers, the current
// band's value label and the high-pass ("H") and low-pass ("L") corner handles, and lets the mouse
// drag a band point (gain, and its frequency in free-drag mode), a Q handle and the corner handles.
// It never talks to the amplifier: each edit is stored here and announced to the owner with one of
// the notifications below; the owner reads the getters, changes the model and feeds the control
// again.
//   "equalizer_eq"          hover selects another band; a dragged band or Q handle changed
//   "equalizer_eq_release"  the button is released after dragging a band point or a Q handle
//   "equalizer_hp", "equalizer_hp_release", "equalizer_lp", "equalizer_lp_release"
//                           a corner handle moved to a new frequency / was released
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <span>
#include <vector>

#include "curve/view_axis.h"
#include "ui/controls/curve_path.h"
#include "ui/controls/eq_layout.h"
#include "ui/controls/plot_frame.h"

namespace rm::ui {

class UIEqualizer : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString curvecolor READ curveColorList WRITE setCurveColorList)
  Q_PROPERTY(QFont bypassfont READ bypassFont WRITE setBypassFont)
  Q_PROPERTY(QString curvelogo READ curveLogoPath WRITE setCurveLogoPath)
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  static constexpr int kChannels = 10;
  // What the mouse holds.
  enum Capture { kNone = 0, kIndexCaptured = 1, kFactorCaptured = 2, kHpCaptured = 3, kLpCaptured = 4 };
  static inline const QColor kDefaultCurrentColor = QColor::fromRgba(0xFF00C000);
  static inline const QColor kDefaultOtherColor = QColor::fromRgba(0xFF646464);
  static inline const QColor kBypassTextColor = QColor::fromRgba(0x77777777);
  static inline const QColor kCurrentBandColor = QColor::fromRgba(0xFFFF0000);
  static inline const QColor kBandColor = QColor::fromRgba(0xFFFFFFFF);
  static inline const QColor kSumColor = QColor::fromRgba(0xFFFFFFFF);
  // What the plot shows of each output: its magnitude (today's view, with the band points and
  // handles on its dB scale), its phase with its polarity and delay (+-180 degrees), or its group
  // delay in ms. Band points and handles stay in every view, so a drag works in each.
  enum ViewMode { kMagnitudeView = 0, kPhaseView = 1, kGroupDelayView = 2 };

  explicit UIEqualizer(QWidget* parent = nullptr);

  // Band list of the current output (at most 31 are kept), the count in use and the selected band
  // (-1 none). Recomputes the all-gains-zero flag; the control's text becomes the index.
  void setBands(std::span<const EqualizerBand> bands, int count, int current);
  // Corner frequencies; one outside 20 ... 20 000 Hz hides its handle.
  void setCurEqHpLp(int hp_freq, int lp_freq);
  // One output's response: frequency, magnitude (dB) and phase (display units) per grid point.
  void setChannelCurve(int channel, std::span<const double> freq, std::span<const double> magnitude_db,
                       std::span<const double> phase);
  // One output's phase (display units, with its polarity and delay) and group delay (ms) per grid
  // point, for the phase and group-delay views; the grid is that of setChannelCurve.
  void setChannelViews(int channel, std::span<const double> phase, std::span<const double> group_delay_ms);
  // The summed response of several outputs, drawn over every curve in each view and named by
  // `label` in the plot's top left-hand corner; an empty freq hides it.
  void setSumCurve(std::span<const double> freq, std::span<const double> magnitude_db, std::span<const double> phase,
                   std::span<const double> group_delay_ms, const QString& label);
  // Curves drawn over the responses in the magnitude view (a measurement, a target, a prediction),
  // plain dB per frequency; a non-empty label names the curve in its colour in the plot's legend.
  struct Overlay {
    std::vector<double> freq;
    std::vector<double> db;
    QColor color;
    bool dashed = false;
    QString label;
  };
  void setOverlays(std::vector<Overlay> overlays);
  const std::vector<Overlay>& overlays() const { return overlays_; }
  void setViewMode(int mode);
  void setCurrentChannel(int channel);
  void setChannelShown(int channel, bool shown);
  void setPhaseShown(bool shown);
  void setDragAllDirection(bool on);
  void setCurveColors(std::vector<QColor> colors);
  void setCurveColorList(const QString& list);
  void setBypassFont(const QFont& font);
  // Image drawn in the plot instead of the all-bypass text; an empty path removes it.
  void setCurveLogoPath(const QString& path);
  // The all-bypass text; a "${key}" is translated by the text manager when painted.
  void setBypassText(const QString& text);
  void setText(const QString& text) { text_ = text; }

  int currentBand() const { return current_band_; }
  int currentBandFreq() const;
  float currentBandGain() const;
  float currentBandQ() const;
  int currentBandType() const;
  int capture() const { return capture_; }
  int hpFreq() const { return hp_freq_; }
  int lpFreq() const { return lp_freq_; }
  int bandCount() const { return band_count_; }
  bool allGainsZero() const { return all_gains_zero_; }
  int currentChannel() const { return current_channel_; }
  bool channelShown(int channel) const;
  bool phaseShown() const { return phase_shown_; }
  int viewMode() const { return view_mode_; }
  bool sumShown() const { return !sum_.freq.empty(); }
  QString sumLabel() const { return sum_.label; }
  // The vertical axis of the phase or group-delay view (the group-delay top follows the longest
  // delay shown).
  rm::ValueAxis viewAxis() const;
  // The lines a channel's curve is drawn as in the current phase or group-delay view.
  std::vector<QPolygonF> viewLines(int channel) const;
  bool dragAllDirection() const { return drag_all_direction_; }
  // The toolkit's display scale in percent; decorations and line widths follow it.
  int scale() const;
  QString curveColorList() const;
  QFont bypassFont() const { return bypass_font_; }
  QString curveLogoPath() const { return logo_path_; }
  QString bypassText() const { return bypass_text_; }
  QString text() const { return text_; }

  // Geometry the painting uses, for the owner's hit tests and for tests.
  PlotFrame plotFrame() const;
  BandMarker bandMarker(int band) const;
  QRect hpHandleRect() const;
  QRect lpHandleRect() const;
  // The points a channel's magnitude curve is drawn through (the Bezier input).
  std::vector<QPoint> curvePoints(int channel) const;

  QSize sizeHint() const override { return {600, 240}; }

 Q_SIGNALS:
  // Every notification, also when the control sits in no window (its owner may listen here).
  void notified(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct ChannelCurve {
    std::vector<double> freq;
    std::vector<double> magnitude;
    std::vector<double> phase;
    bool shown = false;
    bool dirty = true;
    ResponsePaths paths;
    std::vector<double> view_phase;  // with polarity and delay
    std::vector<double> view_delay;  // ms
    bool view_dirty = true;
    std::vector<QPolygonF> view_lines;  // of the current view
  };
  struct SumCurve {
    std::vector<double> freq, magnitude, phase, delay;
    QString label;
    ResponsePaths paths;
    std::vector<QPolygonF> view_lines;
    bool dirty = true;
  };

  // Tells the owner window, with one of the curve control's events (ui/notifications.h).
  void send(const char* event);
  // Index of the first band whose hit box holds p, or -1.
  int bandAt(QPoint p) const;
  bool onQHandle(QPoint p) const;
  // The captured band follows the mouse; true when the owner must hear of it.
  bool dragBand(QPoint p);
  bool dragQ(QPoint p);
  bool dragCorner(QPoint p);
  void invalidateGeometry();
  void invalidateOnScaleChange();
  void invalidateLayer();
  void rebuildPaths();
  void rebuildLayer(const PlotFrame& area, qreal device_pixel_ratio, const QString& bypass_text);
  void paintBypassOrLogo(QPainter& p, const PlotFrame& area, const QString& bypass_text);
  void paintOtherCurves(QPainter& p);
  void paintCurrentCurve(QPainter& p);
  void paintSum(QPainter& p, const PlotFrame& area);
  void paintOverlays(QPainter& p, const PlotFrame& area);
  // The values of the current view for a channel's or the sum's data.
  std::span<const double> viewValues(const std::vector<double>& phase, const std::vector<double>& delay) const;
  std::vector<QPolygonF> viewLinesOf(const PlotFrame& area, const std::vector<double>& freq,
                                     std::span<const double> values) const;
  void updateViewAxis();
  void paintBands(QPainter& p, const PlotFrame& area);
  void paintCornerHandles(QPainter& p, const PlotFrame& area);

  std::array<ChannelCurve, kChannels> channels_;
  int current_channel_ = 0;
  bool phase_shown_ = false;
  bool drag_all_direction_ = false;
  int view_mode_ = kMagnitudeView;
  rm::ValueAxis delay_axis_ = rm::GroupDelayAxis(0.0);
  SumCurve sum_;
  std::vector<Overlay> overlays_;

  std::vector<EqualizerBand> bands_;
  int band_count_ = 0;
  int current_band_ = -1;
  bool all_gains_zero_ = true;
  int hp_freq_ = -1;
  int lp_freq_ = -1;
  Capture capture_ = kNone;

  int cached_scale_ = 0;  // scale the grid and paths were built for
  std::vector<QColor> colors_;
  QFont bypass_font_;
  bool bypass_font_set_ = false;  // otherwise a bold font scaled with the display
  QString logo_path_;
  QPixmap logo_;
  QString bypass_text_;
  QString text_;

  // Everything below the current channel's curve (background, grid, logo or all-bypass text and
  // the other shown channels) changes rarely; it is kept in one pixmap so that a repaint while
  // the current channel is edited strokes a single curve.
  QPixmap layer_cache_;
  QPixmap grid_cache_;  // background, grid and axis labels, the base of the layer
  bool layer_dirty_ = true;
  QString layer_bypass_text_;  // the translated text the layer was drawn with
};

}  // namespace rm::ui
