// A paint device that records, in order, the text a paint hands to its painter: where each piece
// goes (in device coordinates), its font and pen colour, so tests need not read pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <vector>

class RecordingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            pen_ = state.pen();
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        texts.push_back({transform_.map(p).toPoint(), item.text(), item.font(), pen_.color()});
    }
    Type type() const override { return User; }

    struct Text {
        QPoint at;
        QString text;
        QFont font;
        QColor colour;
    };
    std::vector<Text> texts;

private:
    QPen pen_;
    QTransform transform_;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 1;
        }
    }
    mutable RecordingEngine engine;

private:
    QSize size_;
};
