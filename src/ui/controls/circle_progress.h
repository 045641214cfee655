#pragma once
// "CircleProgress": a circular progress indicator. A ring whose arc grows clockwise from twelve
// o'clock with the percentage, and the percentage written in its middle.
#include <QColor>
#include <QWidget>

namespace rm::ui {

class CircleProgress : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor)
    Q_PROPERTY(bool textVisible READ textVisible WRITE setTextVisible)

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

    // The angle the arc spans, in 1/16 degree as QPainter counts (negative = clockwise).
    int spanAngle() const { return -value_ * 360 * 16 / kMaximum; }

    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_ = 0;
    QColor track_{0x2c, 0x31, 0x38};
    QColor bar_{0x2d, 0x9c, 0xdb};
    bool text_visible_ = true;
};

}  // namespace rm::ui
