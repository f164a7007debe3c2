/*
 * Draws the whole strip of clock faces once, at construction, and paints one square slice of it at
 * a time. SetActive starts or stops a QBasicTimer whose ticks reach timerEvent, which calls
 * NextFrame to advance the frame index and repaint. Stopping resets the index to 0, so an inactive
 * widget shows the first face. The paint event and FrameImage both pick a slice at x = frame ×
 * FrameSize.
 */
#include "platform/widgets/animate_bmp.h"

#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

namespace {

// The strip, frames side by side: a clock face whose hand turns once in 24 frames.
QImage DrawStrip()
{
    const int size = TAnimateBmp::FrameSize;
    QImage strip(size * TAnimateBmp::FrameCount, size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5-pixel margin keeps the 1.5-pixel outline inside the 25-pixel cell: 25 / 2 − 1.5 = 11
    // pixels of radius.
    const double radius = size / 2.0 - 1.5;
    for (int i = 0; i < TAnimateBmp::FrameCount; ++i) {
        const QPointF centre(i * size + size / 2.0, size / 2.0);
        painter.setPen(QPen(QColor(64, 64, 64), 1.5));
        painter.setBrush(QColor(255, 255, 240));
        painter.drawEllipse(centre, radius, radius);
        for (int tick = 0; tick < 12; ++tick) {
            const double a = qDegreesToRadians(tick * 30.0);
            const QPointF direction(std::sin(a), -std::cos(a));
            painter.drawLine(centre + direction * (radius - 2.5), centre + direction * radius);
        }
        // Each frame turns the hand 360 / 24 = 15 degrees. With (sin, −cos) and y growing
        // downward, 0 points up, so frame 6 (90 degrees) points to three o'clock.
        const double angle = qDegreesToRadians(i * 360.0 / TAnimateBmp::FrameCount);
        painter.setPen(QPen(QColor(160, 0, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, centre + QPointF(std::sin(angle), -std::cos(angle)) * (radius - 3.0));
    }
    return strip;
}

} // namespace

TAnimateBmp::TAnimateBmp(QWidget *parent) : QWidget(parent), strip(DrawStrip())
{
    setFixedSize(FrameSize, FrameSize);
}

bool TAnimateBmp::Active() const { return timer.isActive(); }

void TAnimateBmp::SetActive(bool active)
{
    // Returning early keeps a repeated start from restarting the interval and a repeated stop from
    // forcing a repaint.
    if (active == Active())
        return;
    if (active) {
        timer.start(IntervalMs, this);
        return;
    }
    timer.stop();
    frame = 0;
    update();
}

int TAnimateBmp::Frame() const { return frame; }

QImage TAnimateBmp::FrameImage(int index) const
{
    // The index selects the slice at x = index × 25; index 3, for example, copies from x 75.
    return strip.copy(index * FrameSize, 0, FrameSize, FrameSize);
}

QSize TAnimateBmp::sizeHint() const { return {FrameSize, FrameSize}; }

void TAnimateBmp::NextFrame()
{
    // The modulo wraps the index, so frame 23 is followed by frame 0.
    frame = (frame + 1) % FrameCount;
    update();
}

void TAnimateBmp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), strip, QRect(frame * FrameSize, 0, FrameSize, FrameSize));
}

void TAnimateBmp::timerEvent(QTimerEvent *event)
{
    // Only this widget's own timer advances the animation. Any other timer id goes on to the base
    // class.
    if (event->timerId() == timer.timerId())
        NextFrame();
    else
        QWidget::timerEvent(event);
}
