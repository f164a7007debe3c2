// Busy animation: steps through a strip of 24 frames of a turning clock hand, the next frame
// every 100 ms while it is active. Inactive it rests on the first frame.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

class TAnimateBmp : public QWidget {
    Q_OBJECT

public:
    static constexpr int FrameCount = 24;
    static constexpr int FrameSize = 25; // pixels, square
    static constexpr int IntervalMs = 100;

    explicit TAnimateBmp(QWidget *parent = nullptr);

    bool Active() const;
    void SetActive(bool active);
    int Frame() const;

    // One frame of the strip.
    QImage FrameImage(int frame) const;

    QSize sizeHint() const override;

public slots:
    // Shows the next frame, after the last the first; the timer calls it.
    void NextFrame();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QImage strip;
    QBasicTimer timer;
    int frame = 0;
};
