// A paint device that records what one draw of a picture-list item writes: its text, font and
// pen colour, so tests can tell bold and red items without reading pixels.
#pragma once

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include "ui/mainForm.h"

namespace mainwindow_test {

class RecordingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            pen = state.pen();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        text += item.text();
        font = item.font();
        colour = pen.color();
    }
    Type type() const override { return User; }

    QPen pen;
    QString text;
    QFont font;
    QColor colour;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 300;
        case PdmHeight:
            return 20;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 1;
        }
    }
    mutable RecordingEngine engine;
};

struct Drawn {
    QString text;
    bool bold;
    QColor colour;
};

// Draws item index of the window's picture list with a plain black font, as the list would.
inline Drawn DrawListItem(TfrmMain &window, int index)
{
    RecordingDevice device;
    QPainter canvas(&device);
    QFont plain = window.pictureList->font();
    plain.setBold(false);
    canvas.setFont(plain);
    canvas.setPen(Qt::black);
    window.pictureListDrawItem(index, canvas, QRect(0, 0, 300, 16), QStyle::State_Enabled);
    EXPECT_EQ(canvas.font(), plain) << "font restored";
    EXPECT_EQ(canvas.pen().color(), QColor(Qt::black)) << "pen restored";
    return {device.engine.text, device.engine.font.bold(), device.engine.colour};
}

} // namespace mainwindow_test
