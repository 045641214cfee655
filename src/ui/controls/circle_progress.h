#pragma once
// "CircleProgress": a circular progress indicator. A ring whose arc grows clockwise from twelve
// o'clock with the percentage, and the percentage written in its middle. In busy mode (for waits of
// unknown length, such as the loading window) a quarter arc turns around the ring while the control
// is visible, and no text is shown.
#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace rm::ui {

class CircleProgress : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor)
  Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor)
  Q_PROPERTY(bool textVisible READ textVisible WRITE setTextVisible)
  Q_PROPERTY(bool busy READ busy WRITE setBusy)

 public:
  static constexpr int kMinimum = 0;
  static constexpr int kMaximum = 100;

  explicit CircleProgress(QWidget* parent = nullptr);

  // Percent, clamped to 0 ... 100.
  void setValue(int percent);
  int value() const { return value_; }
  // The percentage as shown ("%d%%").
  QString valueText() const;

  QColor trackColor() const { return track_; }
  void setTrackColor(const QColor& c);
  QColor barColor() const { return bar_; }
  void setBarColor(const QColor& c);
  bool textVisible() const { return text_visible_; }
  void setTextVisible(bool on);

  bool busy() const { return busy_; }
  void setBusy(bool on);
  // One animation step of busy mode: the arc turns by kBusyStepDegrees clockwise.
  void advance();

  // Where the arc starts and how far it spans, in 1/16 degree as QPainter counts (0 = three
  // o'clock, counter-clockwise positive, so negative spans run clockwise).
  int startAngle() const { return busy_ ? (90 - busy_phase_) * 16 : 90 * 16; }
  int spanAngle() const { return busy_ ? -90 * 16 : -value_ * 360 * 16 / kMaximum; }

  static constexpr int kBusyStepDegrees = 15;
  static constexpr int kBusyTickMs = 40;

  QSize sizeHint() const override { return {96, 96}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int value_ = 0;
  QColor track_{0x2c, 0x31, 0x38};
  QColor bar_{0x2d, 0x9c, 0xdb};
  bool text_visible_ = true;
  bool busy_ = false;
  int busy_phase_ = 0;  // degrees turned clockwise, 0 ... 359
  QBasicTimer busy_timer_;
};

}  // namespace rm::ui
