/*
 * Paints a round progress ring: a full-circle track and a bar arc whose start and span come from
 * startAngle() and spanAngle(), with the percentage in the middle unless busy. In busy mode a
 * widget timer advances a phase in fixed degree steps while the widget is visible; showEvent
 * starts it and hideEvent stops it.
 */
#include "ui/controls/circle_progress.h"

#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

namespace rm::ui {

CircleProgress::CircleProgress(QWidget* parent) : QWidget(parent) {}

void CircleProgress::setValue(int percent) {
  // Out-of-range input is clamped, and an unchanged value skips the repaint.
  const int clamped = std::clamp(percent, kMinimum, kMaximum);
  if (clamped == value_) return;
  value_ = clamped;
  update();
}

QString CircleProgress::valueText() const { return QString::asprintf("%d%%", value_); }

void CircleProgress::setTrackColor(const QColor& c) {
  track_ = c;
  update();
}

void CircleProgress::setBarColor(const QColor& c) {
  bar_ = c;
  update();
}

void CircleProgress::setTextVisible(bool on) {
  text_visible_ = on;
  update();
}

void CircleProgress::setBusy(bool on) {
  busy_ = on;
  busy_phase_ = 0;
  // A hidden widget gets no timer yet; showEvent starts it once shown.
  if (busy_ && isVisible()) busy_timer_.start(kBusyTickMs, this);
  else busy_timer_.stop();
  update();
}

void CircleProgress::advance() {
  // The modulo keeps the phase between 0 and 359 degrees.
  busy_phase_ = (busy_phase_ + kBusyStepDegrees) % 360;
  update();
}

void CircleProgress::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (busy_) busy_timer_.start(kBusyTickMs, this);
}

void CircleProgress::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  busy_timer_.stop();
}

void CircleProgress::timerEvent(QTimerEvent* event) {
  if (event->timerId() == busy_timer_.timerId()) advance();
  else QWidget::timerEvent(event);
}

void CircleProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const int side = std::min(width(), height());
  // The ring is a tenth of the shorter side, at least 3 px; the circle is inset by half of it, so
  // a 60 × 60 widget gets a 6 px pen on rectangle (3, 3, 54, 54).
  const qreal ring = std::max(3.0, side / 10.0);
  const QRectF circle((width() - side) / 2.0 + ring / 2, (height() - side) / 2.0 + ring / 2, side - ring, side - ring);

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(track_, ring, Qt::SolidLine, Qt::FlatCap));
  p.drawEllipse(circle);
  if (spanAngle() != 0) {
    const bool full = !busy_ && value_ == kMaximum;
    // A full ring uses flat caps; partial arcs get rounded ends.
    p.setPen(QPen(bar_, ring, Qt::SolidLine, full ? Qt::FlatCap : Qt::RoundCap));
    p.drawArc(circle, startAngle(), spanAngle());
  }
  if (text_visible_ && !busy_) {
    QFont f = font();
    f.setPixelSize(std::max(8, side / 4));
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, valueText());
  }
}

}  // namespace rm::ui
